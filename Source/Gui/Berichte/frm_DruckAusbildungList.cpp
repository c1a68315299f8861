/*
 * Prints the trainings of the checked training types as one list. SetDataObject loads the types,
 * learners and trainings into the cache and offers one item per type, with the address of the type
 * object stored on the item. Preview lets FillRows pick the trainings whose type has one of the
 * checked addresses, and passes the sorted rows to the report. SetDataObject therefore has to run
 * before Preview, and both must see the same cached type objects.
 */
#include "Gui/Berichte/frm_DruckAusbildungList.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOAusbildung.h"

#include <QApplication>
#include <QCollator>
#include <QScopeGuard>
#include <algorithm>

using namespace Qt::StringLiterals;

TfrmDruckAusbildungList::TfrmDruckAusbildungList(QWidget *owner)
    : TfrmCustomAuswahlDialog(owner)
{
    setWindowTitle(u"Ausbildungen drucken"_s);
    setMinimumSize(240, 200);
    pnlTopArea->hide();
    btnPreview = AddStripButton(u"btnPreview"_s, u"&Vorschau..."_s, Guarded([this] { Preview(); }), true);
    MakeCloseButton(btnCancel);
}

void TfrmDruckAusbildungList::FormCreate()
{
    StorePlacementIn(u"DruckAusbildungList"_s);
}

void TfrmDruckAusbildungList::SetDataObject(QObject *value)
{
    TfrmCustomAuswahlDialog::SetDataObject(value);
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!dm)
        return;
    auto *arten = dm->Cached<TAusbildungsartList>();
    EnsureRead(arten);
    // FillRows takes learners and trainings from the cache without reading them itself, so they
    // are requested here together with the types.
    EnsureRead(dm->Cached<TFahrschuelerList>());
    EnsureRead(dm->Cached<TAusbildungList>());
    clbAuswahl->clear();
    for (int i = 0; i < arten->Count(); ++i) {
        QListWidgetItem *item = clbAuswahl->AddItem(arten->Items(i)->Caption(), false);
        // The item is matched by object address and not by caption, so two types with the same
        // caption remain separate choices.
        item->setData(Qt::UserRole, QVariant::fromValue<QObject *>(arten->Items(i)));
    }
}

void TfrmDruckAusbildungList::FillRows(TPerObjList &list) const
{
    QList<const QObject *> checked;
    for (int i = 0; i < clbAuswahl->count(); ++i) {
        if (clbAuswahl->Checked(i))
            checked.append(clbAuswahl->item(i)->data(Qt::UserRole).value<QObject *>());
    }
    TdmDataBase *dm = TdmDataBase::Instance();
    const TAusbildungList *ausbildungen = dm ? dm->Cached<TAusbildungList>() : nullptr;
    QList<TRDOAusbildung *> rows;
    for (int i = 0; ausbildungen && i < ausbildungen->Count(); ++i) {
        const TAusbildung *a = ausbildungen->Items(i);
        const TFahrschueler *s = a->GetFahrschueler();
        if (!s || !checked.contains(a->GetAusbildungsart()))
            continue;
        auto *row = new TRDOAusbildung;
        row->SetSchuelerAnrede(s->Anrede());
        row->SetSchuelerCaption(s->Caption());
        row->SetSchuelerVorname(s->Vorname());
        row->SetSchuelerNachname(s->Nachname());
        row->SetSchuelerSpitzname(s->SpitzName());
        row->SetSchuelerGeburtsdatum(s->Geburtsdatum());
        row->SetSchuelerTelefon(s->Telefon1());
        row->SetSchuelerMobiltelefon(s->Mobiltelefon());
        row->SetKlassenBeantragt(a->KlassenBeantragt());
        row->SetAusbildungsart(a->GetAusbildungsartCaption());
        row->SetSehtest(a->Sehtest());
        row->SetLichtbild(a->Lichtbild());
        row->SetErsteHilfe(a->ErsteHilfe());
        row->SetSofortmassnahmen(a->Sofortmassnahmen());
        row->SetAugenarztZeugnis(a->AugenarztZeugnis());
        row->SetAnmeldedatum(a->Anmeldedatum());
        row->SetAbschlussdatum(a->Abschlussdatum());
        rows.append(row);
    }
    // German order whatever the machine's locale.
    QCollator german(QLocale(QLocale::German, QLocale::Germany));
    german.setCaseSensitivity(Qt::CaseInsensitive);
    // The type decides first and the surname only breaks ties, which keeps each type's rows
    // together for the grouping. B/Meier, A/Zander, B/adam becomes A/Zander, B/adam, B/Meier. Rows
    // equal in both keys stay in cache order.
    std::stable_sort(rows.begin(), rows.end(), [&](const TRDOAusbildung *x, const TRDOAusbildung *y) {
        const int art = german.compare(x->Ausbildungsart(), y->Ausbildungsart());
        return art != 0 ? art < 0 : german.compare(x->SchuelerNachname(), y->SchuelerNachname()) < 0;
    });
    for (TRDOAusbildung *row : rows)
        list.Add(row);
}

void TfrmDruckAusbildungList::Preview()
{
    TdmReport *report = TdmReport::Instance();
    if (!report)
        return;
    // The report is given the address of this list, so it has to live until the preview call below
    // has returned.
    TPerObjList rows;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard ends with the inner block, so the wait cursor is gone before the preview
        // opens, and also when FillRows throws.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        TfrmCustomDialog::UseCachedLists();
        FillRows(rows);
    }
    if (report->PrepareReportByRID(17130, &rows))
        report->ShowPreparedReport(false);
}
