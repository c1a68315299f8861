/*
 * Shows how many entries each instructor has on one day and leads from a row to the print of the
 * daily record. The constructor makes one row for each cached instructor; the rows stay as long as
 * the form does, and SetDatum only renews their counts. FList->Datum is the day that both the
 * counts and the print go by, so a date typed into edtDatum takes effect only through SetDatum.
 */
#include "Gui/Planung/frm_TagesnachweisList.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Planung/frm_Tagesnachweis.h"
#include "Gui/Planung/u_PlanFahrstundeSpalten.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_ViewPlanFahrlehrerEinteilungen.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

TfrmTagesnachweisList::TfrmTagesnachweisList(QWidget *owner)
    : TfrmCustomSimpleListDialog(owner)
    , lblHeader(NewHeaderLabel(u"Tagesnachweis Fahrlehrer drucken..."_s, pnlHeaderArea))
    , edtDatum(new TcxDateEdit(pnlHeaderArea))
    , FList(std::make_unique<TViewPlanFahrlehrerEinteilungenList>())
{
    setWindowTitle(u"Tagesnachweis"_s);
    edtDatum->setObjectName(u"edtDatum"_s);
    auto *header = new QHBoxLayout(pnlHeaderArea);
    header->setContentsMargins(4, 2, 4, 2);
    header->addWidget(lblHeader);
    header->addStretch();
    auto *lblDatum = new QLabel(u"Datum:"_s, pnlHeaderArea);
    lblDatum->setBuddy(edtDatum);
    header->addWidget(lblDatum);
    header->addWidget(edtDatum);
    edtDatum->setMinimumWidth(110);
    vlvList->SetCheckBoxes(false);
    vlvList->AddColumn(u"Fahrlehrer"_s, u"Caption"_s, 200);
    const int colAnzahl = vlvList->AddColumn(u"Einteilungen"_s, u"Anzahl"_s, 90);
    vlvList->SetAutoSizeColumn(0);
    // The flag of the style is set only in the count column and only for a count above zero, so
    // days with entries stand out. QColor() is an invalid colour, which means that none is chosen.
    vlvList->Model()->CellStyle = [colAnzahl](int column, const TPerObjAbs *obj) {
        const auto *row = qobject_cast<const TViewPlanFahrlehrerEinteilungen *>(obj);
        return TCellStyle { column == colAnzahl && row && row->Anzahl() > 0, QColor() };
    };
    MakeCloseButton(btnCancel);

    // Without the data module the list simply stays empty.
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        TFahrlehrerList *fahrlehrer = dm->Cached<TFahrlehrerList>();
        EnsureRead(fahrlehrer);
        for (int i = 0; fahrlehrer && i < fahrlehrer->Count(); ++i) {
            auto *row = new TViewPlanFahrlehrerEinteilungen;
            row->SetFahrlehrer(fahrlehrer->Items(i));
            FList->Add(row);
        }
    }
    vlvList->SetData(FList.get());
    ConnectDateEntered(edtDatum, this, [this] {
        if (IsUpdating())
            return;
        if (edtDatum->Date() == NoDate) {
            // the counts and the print stay with the day the field shows again
            BeginUpdate();
            edtDatum->SetDate(FList->Datum);
            EndUpdate();
            // after the move of the focus that ended the entry
            QMetaObject::invokeMethod(
                edtDatum, [this] { edtDatum->setFocus(); }, Qt::QueuedConnection);
            ShowMessageDlg(Format(QString::fromUtf16(MsgFieldEmpty), { u"Datum"_s }), mtError, mbOK);
            return;
        }
        SetDatum(edtDatum->Date());
    });
    // The update makes the handler above ignore this change, and the call of SetDatum below then
    // loads today's counts.
    BeginUpdate();
    edtDatum->SetDate(Today());
    EndUpdate();
    SetDatum(Today());
    resize(380, 420);
}

TfrmTagesnachweisList::~TfrmTagesnachweisList() = default;

void TfrmTagesnachweisList::FormCreate()
{
    StorePlacementIn(u"TagesnachweisList"_s);
}

void TfrmTagesnachweisList::SetDatum(TDateTime datum)
{
    // An empty day is refused before anything is changed, so the counts on screen keep matching
    // FList->Datum.
    if (IsZeroDateTime(datum) || datum == NoDate)
        throw Exception(Format(QString::fromUtf16(MsgFieldEmpty), { u"Datum"_s }));
    // Drops the time of day, so that 45000.75 becomes 45000.
    FList->Datum = DateOf(datum);
    // The counts are read into a list of their own and copied over. The rows the view shows stay
    // the same objects, and an instructor the read does not return gets 0 instead of the count of
    // the day before.
    TViewPlanFahrlehrerEinteilungenList counts;
    counts.Datum = FList->Datum;
    ExecuteVisitorGroup(u"ViewPlanFahrlehrerEinteilungen_Read"_s, &counts);
    for (int i = 0; i < FList->Count(); ++i) {
        TViewPlanFahrlehrerEinteilungen *row = FList->GetItems(i);
        const TCustomViewPlanFahrlehrer *count = counts.FindByFahrlehrerOID(row->FahrlehrerOID());
        row->SetAnzahl(count ? count->Anzahl() : 0);
    }
    vlvList->Refresh();
}

void TfrmTagesnachweisList::ItemDblClick(TPerObjAbs *node)
{
    Drucken(node);
}

// A null row or one of another type is ignored.
void TfrmTagesnachweisList::Drucken(TPerObjAbs *row)
{
    const auto *einteilung = qobject_cast<const TViewPlanFahrlehrerEinteilungen *>(row);
    if (!einteilung)
        return;
    // Declared before the dialog, so it is destroyed after it: the dialog works on this object
    // through a pointer until it is gone.
    TTagesnachweisData data;
    data.SetDatum(FList->Datum);
    data.SetFahrlehrerOID(einteilung->FahrlehrerOID());
    std::unique_ptr<TfrmTagesnachweis> dialog(TfrmCustomDialog::Create<TfrmTagesnachweis>(this));
    dialog->SetDataObject(&data);
    dialog->SetReadOnly(ReadOnly());
    ShowModal(*dialog);
}
