/*
 * Lets the user tick which parts of one price list are printed and opens the report preview with
 * them. The check list has three rows that btnPreviewClick reads by position, so their order and
 * the order of teilBaender must agree. Each tick acts twice: it switches the part's bands in the
 * template and decides whether its dataset gets rows or an empty list. The rows come from a local
 * copy of the price data, bound to the datasets of the shared TdmReportData before the report is
 * shown.
 */
#include "Gui/Verwaltung/Preisliste/frm_DruckPreisliste.h"

#include "DataModules/dm_Report.h"
#include "DataModules/dm_ReportData.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Platform/Widgets/ItemRows.h"

#include <QListWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int PreislisteRID = 12200;

/// The bands of the template that show each part, in the order of the check list.
const QStringList teilBaender[] = {
    { u"Grundbetraege"_s, u"Ausnahmen"_s },
    { u"Fahrstunden"_s },
    { u"Pruefungen"_s },
};

// The result borrows the entries, so they must live as long as a dataset reads them.
QList<QObject *> items(const TPerObjList &list)
{
    QList<QObject *> result;
    for (int i = 0; i < list.Count(); ++i)
        result << list.Items(i);
    return result;
}

} // namespace

TfrmDruckPreisliste::TfrmDruckPreisliste(QWidget *owner)
    : TfrmCustomDialog(owner)
    , clbPreisauswahl(new QListWidget(ClientArea()))
    , btnPreview(AddStripButton(u"btnPreview"_s, u"&Vorschau..."_s, [this] { btnPreviewClick(); }))
{
    ShowWholeGlyphRows(clbPreisauswahl);
    setWindowTitle(u"Preisliste drucken"_s);
    clbPreisauswahl->setObjectName(u"clbPreisauswahl"_s);
    // Row 0 is the basic fee, row 1 the lessons, row 2 the exams; a new row needs its bands in
    // teilBaender and a larger teil[] in btnPreviewClick. All start ticked, so an untouched dialog
    // prints everything.
    for (const QString &text : { u"Preise Grundbetrag"_s, u"Preise Fahrstunden"_s, u"Preise Prüfungen"_s }) {
        auto *item = new QListWidgetItem(text, clbPreisauswahl);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    clbPreisauswahl->setMinimumSize(260, 70);
    btnCancel->setText(u"&Abbruch"_s);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(7, 7, 7, 5);
    layout->addWidget(clbPreisauswahl);
}

void TfrmDruckPreisliste::FormCreate()
{
    StorePlacementIn(u"DruckPreisliste"_s);
}

void TfrmDruckPreisliste::Execute(TPreisliste *preisliste)
{
    RunModal(Create<TfrmDruckPreisliste>(nullptr), preisliste, false);
}

void TfrmDruckPreisliste::btnPreviewClick()
{
    const auto *preisliste = qobject_cast<const TPreisliste *>(DataObject());
    TdmReport *report = TdmReport::Instance();
    TdmReportData *data = TdmReportData::Instance();
    // The report is prepared last, and only when the price list and both data modules are there.
    if (!preisliste || !report || !data || !report->PrepareReportByRID(PreislisteRID, nullptr))
        return;
    bool teil[3];
    for (int i = 0; i < 3; ++i) {
        teil[i] = clbPreisauswahl->item(i)->checkState() == Qt::Checked;
        // The basic fee has two bands, so its one tick switches "Grundbetraege" and "Ausnahmen"
        // together. A band the template lacks is passed over.
        for (const QString &band : teilBaender[i])
            if (TReportObject *object = report->Report().FindObject(band))
                object->Visible = teil[i];
    }
    // Copies: the preview may outlive nothing of the edited list.
    TPreisDaten kopie;
    kopie.Assign(preisliste->PreisDaten());
    TGrundbetragPreis &grundbetrag = kopie.GrundbetragPreis();
    // An unticked part is bound to an empty list instead of being left alone, so the shared
    // dataset keeps no rows bound earlier.
    data->xdsMain()->BindList(teil[0] ? QList<QObject *> { &grundbetrag } : QList<QObject *> {});
    data->xdsSub1()->BindList(teil[0] ? items(grundbetrag.Ausnahmen()) : QList<QObject *> {},
        [](const TObjectListDataset &dataset, const QString &field) {
            const auto *ausnahme = qobject_cast<const TAusnahmePreis *>(dataset.CurrentItem());
            // Klassen is a bit mask and would print as a bare number, so it is turned into class
            // names; other fields take the standard way.
            if (ausnahme && field.compare(u"Klassen"_s, Qt::CaseInsensitive) == 0)
                return TReportValue::FromText(KlassenManager().GetKlassenText(ausnahme->Klassen()));
            return TdmReportData::StandardValue(dataset, field);
        });
    data->xdsSub2()->BindList(teil[1] ? items(kopie.FahrstundePreise()) : QList<QObject *> {});
    data->xdsSub3()->BindList(teil[2] ? items(kopie.PruefungPreise()) : QList<QObject *> {});
    // Name and remark are not part of the copied TPreisDaten and are read from the price list
    // itself.
    report->SetStringVariable(u"Name"_s, preisliste->Name());
    report->SetStringVariable(u"Bemerkung"_s, preisliste->Bemerkung());
    report->ShowPreparedReport(false);
}
