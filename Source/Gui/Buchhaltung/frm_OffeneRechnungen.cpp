/*
 * Lists the invoices still waiting to be booked and lets the user book, ignore or print them.
 * collectRechnungen walks the cached trainings and puts their matching invoices into FRechnungen,
 * which the list shows through a row filter. Booking and ignoring change the invoice object
 * itself, so Refresh(false) afterwards only has to filter again. Refresh(true) gathers anew when
 * the data is set, the print option changes, the list is printed or a booking could not be saved.
 */
#include "Gui/Buchhaltung/frm_OffeneRechnungen.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Core/u_ViewManager.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Buchhaltung/frm_DialogBuchen.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_MainBOM.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Glyphs.h"
#include "Platform/Widgets/LayoutControl.h"

#include <QHeaderView>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The cast is unchecked and relies on the list holding nothing but TRechnung objects;
// collectRechnungen adds no other kind.
const TRechnung *offeneRechnung(const TPerObjAbs *obj)
{
    return static_cast<const TRechnung *>(obj);
}

} // namespace

TfrmOffeneRechnungen::TfrmOffeneRechnungen(QWidget *owner)
    : TfrmBaseListDialog(owner)
    , chkNurGedruckteRechnungen(new QCheckBox(u"Nur gedruckte Rechnungen anzeigen"_s, this))
    , FRechnungen(new TPerObjList(this))
{
    setWindowTitle(u"Offene Rechnungen"_s);
    setMinimumSize(400, 250);
    SetHeaderText(u"Offene Rechnungen zum Verbuchen..."_s);
    // The invoices belong to their trainings. An owning list would delete them at the Clear() in
    // collectRechnungen while the trainings still hold them.
    FRechnungen->SetOwnsObjects(false);
    vlvList->SetMultiSelect(false);
    vlvList->AddColumn(u"Rechn.Datum"_s, u"Rechnungsdatum"_s, 100, lckDate);
    vlvList->AddColumn(u"Rechn.Nummer"_s, u"Rechnungsnummer"_s, 110);
    // Shows the amount that CalcBetraege left on the invoice, which is why collectRechnungen
    // calculates before it adds a row.
    TListColumn betrag = DerivedColumn(u"Betrag"_s, 100, [](const TPerObjAbs *obj) {
        return Format(u"%m"_s, { QVariant::fromValue(offeneRechnung(obj)->Bruttobetrag()) });
    });
    betrag.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    vlvList->AddColumn(betrag);
    vlvList->AddColumn(u"Druckdatum"_s, u"Druckdatum"_s, 90, lckDate);
    vlvList->AddColumn(DerivedColumn(u"Ausbildung"_s, 220,
        [](const TPerObjAbs *obj) { return offeneRechnung(obj)->GetAusbildungCaption(); }));
    // Columns count from 0, so 4 is the training column, the last of the five.
    vlvList->SetAutoSizeColumn(4);
    // The same test as in collectRechnungen, repeated here so that an invoice booked or ignored in
    // this dialog drops out on Refresh(false), although FRechnungen still contains it.
    vlvList->Model()->SetFilter(
        [](const TPerObjAbs *obj) { return !offeneRechnung(obj)->IsGebuchtOderIgnoriert(); });
    vlvList->OnBeforeItemErase = [](TtiVTListView *tree, int row, const TPerObjAbs *obj) {
        return ViewManager().BeforeItemErase(tree, row, obj);
    };

    actVerbuchen = ActionList->Add(
        u"&Verbuchen..."_s, u"Eintrag verbuchen"_s, -1, [this] { Verbuchen(); },
        [this] { actVerbuchen->setEnabled(focused() != nullptr); });
    actVerbuchen->setObjectName(u"actVerbuchen"_s);
    actIgnorieren = ActionList->Add(
        u"&Ignorieren"_s, u"Eintrag ignorieren"_s, -1, [this] { Ignorieren(); },
        [this] { actIgnorieren->setEnabled(focused() != nullptr); });
    actIgnorieren->setObjectName(u"actIgnorieren"_s);
    actPrintPreview = ActionList->Add(
        u"Liste &drucken..."_s, u"Druckvorschau der Liste"_s, -1,
        [this] {
            if (TdmReport *report = TdmReport::Instance()) {
                // the invoices and their items as stored now, in the choice shown
                TfrmCustomDialog::UseCachedLists();
                try {
                    // A failed read ends the action after the message, so no report is shown from
                    // a partly collected list.
                    Refresh(true);
                } catch (const Exception &e) {
                    ShowMessageDlg(e.Message(), mtError, mbOK);
                    return;
                }
                // the shown invoices themselves: their amounts are computed, not stored
                TPerObjList rows;
                // A borrowed list again: it goes out of scope after the report, and the invoices
                // must outlive it.
                rows.SetOwnsObjects(false);
                for (int row = 0; row < vlvList->RowCount(); ++row)
                    rows.Add(vlvList->ObjectAt(row));
                report->ShowReportByRID(16302, &rows);
            }
        },
        [this] { actPrintPreview->setEnabled(vlvList->RowCount() > 0); });
    actPrintPreview->setObjectName(u"actPrintPreview"_s);
    actVerbuchen->setIcon(ThemeIcon(u"document-save"_s, QStyle::SP_DialogSaveButton, this));
    actIgnorieren->setIcon(ThemeIcon(u"edit-clear"_s, QStyle::SP_DialogDiscardButton, this));
    actPrintPreview->setIcon(ListWorkingImages().at(5));
    tbToolbar->addAction(actVerbuchen);
    tbToolbar->addAction(actIgnorieren);
    tbToolbar->addSeparator();
    tbToolbar->addAction(actPrintPreview);
    tbToolbar->addSeparator();
    tbToolbar->addWidget(chkNurGedruckteRechnungen);
    // the column of list and bar was laid out for the empty bar
    tbToolbar->setMinimumHeight(tbToolbar->sizeHint().height());
    if (auto *column = pnlWorkingArea->findChild<TdxLayoutControl *>({}, Qt::FindDirectChildrenOnly))
        column->Relayout();

    chkNurGedruckteRechnungen->setObjectName(u"chkNurGedruckteRechnungen"_s);
    connect(chkNurGedruckteRechnungen, &QCheckBox::toggled, this, [this](bool checked) {
        // SetDataObject sets the box between BeginUpdate and EndUpdate. Without this test, loading
        // the option would write it back and collect the invoices before the list has its data.
        if (IsUpdating())
            return;
        GetOptions().NurGedruckteRechnungen = checked;
        Refresh(true);
    });
    // Whether booking and ignoring are enabled depends on the focused row, so each move of the
    // focus asks for a new action update.
    connect(vlvList, &TtiVTListView::FocusChanged, this, [this] { RequestActionUpdate(); });
    resize(620, 340);
}

void TfrmOffeneRechnungen::Execute(const QString &mandantOID, bool readOnly)
{
    auto *dialog = Create<TfrmOffeneRechnungen>();
    // Has to be set before the dialog runs, since Verbuchen copies it into the booking it creates.
    dialog->MandantOID = mandantOID;
    RunModal(dialog, nullptr, readOnly);
}

void TfrmOffeneRechnungen::FormCreate()
{
    StorePlacementIn(u"OffeneRechnungen"_s);
}

void TfrmOffeneRechnungen::SetDataObject(QObject *value)
{
    // The passed object is ignored; the dialog gathers its rows from the cached lists of the
    // database module.
    Q_UNUSED(value)
    TfrmBaseListDialog::SetDataObject(nullptr);
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        EnsureRead(dm->Cached<TKontoList>());
        EnsureRead(dm->Cached<TAusbildungList>());
    }
    BeginUpdate();
    chkNurGedruckteRechnungen->setChecked(GetOptions().NurGedruckteRechnungen);
    EndUpdate();
    // The still unfilled list is attached first; Refresh then fills it inside the list's own
    // update bracket.
    vlvList->SetData(FRechnungen);
    Refresh(true);
}

void TfrmOffeneRechnungen::ItemDblClick(TPerObjAbs *node)
{
    if (node && !ReadOnly())
        actVerbuchen->Execute();
}

void TfrmOffeneRechnungen::SetReadOnly(bool value)
{
    TfrmBaseListDialog::SetReadOnly(value);
    // Visibility is only taken away here, so an action that was already hidden for another reason
    // does not appear through SetReadOnly(false).
    actVerbuchen->setVisible(actVerbuchen->isVisible() && !value);
    actIgnorieren->setVisible(actIgnorieren->isVisible() && !value);
}

TRechnung *TfrmOffeneRechnungen::focused() const
{
    // Null without a focused row; the actions use that to disable themselves.
    return qobject_cast<TRechnung *>(vlvList->FocusedObject());
}

void TfrmOffeneRechnungen::Refresh(bool collect)
{
    // Remembered by OID and not by pointer, because collecting empties FRechnungen and may leave
    // other objects for the same invoices.
    const QString oid = vlvList->FocusedOID();
    vlvList->BeginUpdate();
    if (collect)
        collectRechnungen();
    vlvList->EndUpdate();
    vlvList->Refresh();
    vlvList->SelectByOID(oid, true);
    RequestActionUpdate();
}

void TfrmOffeneRechnungen::collectRechnungen()
{
    // Emptied before the early return, so that without a database module the dialog shows no rows.
    // It also drops the borrowed pointers before RefreshDetails touches the trainings' details.
    FRechnungen->Clear();
    TdmDataBase *dm = TdmDataBase::Instance();
    TAusbildungList *ausbildungen = dm ? dm->Cached<TAusbildungList>() : nullptr;
    if (!ausbildungen)
        return;
    const bool nurGedruckte = chkNurGedruckteRechnungen->isChecked();
    // invoices and cost items stored at other workstations too
    const TAusbildung::TDetailVersions versions = TAusbildung::ReadDetailVersions();
    for (int i = 0; i < ausbildungen->Count(); ++i) {
        TAusbildung *a = ausbildungen->Items(i);
        // The versions were read once ahead of the loop and serve all trainings. Refreshing comes
        // before EnsureRead, so that a list it leaves unread is filled again in the next step.
        a->RefreshDetails(versions);
        EnsureRead(&a->Rechnungen());
        for (int r = 0; r < a->Rechnungen().Count(); ++r) {
            TRechnung *rechnung = a->Rechnungen().Items(r);
            if (rechnung->IsGebuchtOderIgnoriert() || (nurGedruckte && !rechnung->IsGedruckt()))
                continue;
            // Cost items are read ahead of the calculation, and only for trainings with at least
            // one invoice that passed the test above.
            EnsureRead(&a->Kostenposten());
            rechnung->CalcBetraege();
            FRechnungen->Add(rechnung);
        }
    }
}

// Fills a new booking from the focused invoice, has the user confirm it in the booking dialog and
// saves both together. The invoice is changed only after the confirmation and put back if saving
// fails, so a refused booking leaves it open.
void TfrmOffeneRechnungen::Verbuchen()
{
    TRechnung *r = focused();
    TAusbildung *a = r ? r->GetAusbildung() : nullptr;
    if (!a)
        return;
    auto buchung = std::make_unique<TBuchung>();
    buchung->SetObjectState(posCreate);
    buchung->SetMandantOID(MandantOID);
    buchung->SetRechnungOID(r->OIDAsString());
    // a learner account has its learner's OID
    if (const TKonto *konto = TdmDataBase::Instance()->FindKonto(a->FahrschuelerOID())) {
        // Counter account and tax rate come from the same account; if the learner has none, both
        // keep the values of a new booking.
        buchung->SetGegenkontoOID(konto->OIDAsString());
        buchung->SetSteuersatz(konto->Steuersatz());
    }
    buchung->SetAusbildungOID(a->OIDAsString());
    buchung->SetBuchungstext(
        Format(u"Rech. %s (%s)"_s, { r->Rechnungsnummer(), DateToStr(r->Rechnungsdatum()) }));
    // Net is copied beside gross and not derived from the rate, because an invoice may mix rates;
    // the journal recognises such bookings by comparing the two (JournalDifMwSt).
    buchung->SetBruttobetrag(r->Bruttobetrag());
    buchung->SetNettobetrag(r->Nettobetrag());
    buchung->SetBelegdatum(Today());
    // The locks are bit flags joined into one number. Counter account, text and amount stay fixed
    // so that the booking keeps matching the invoice it points to.
    const int alleSperren = TfrmDialogBuchen::spGegenkonto | TfrmDialogBuchen::spBuchungstext
        | TfrmDialogBuchen::spBetrag | TfrmDialogBuchen::spKeinNeu;
    if (TfrmDialogBuchen::Execute(buchung.get(), alleSperren, ReadOnly()) != mrOk)
        return;
    // Date and state are kept together for the way back: SetDirty changes the object state as
    // well, so restoring the date alone would leave the invoice marked as changed.
    const TDateTime buchdatumVorher = r->Buchdatum();
    const TPerObjectState stateVorher = r->ObjectState();
    // Read after the dialog, as the user may have replaced today's date there.
    r->SetBuchdatum(buchung->Belegdatum());
    r->SetDirty(true);
    // Carries the error out of the handler, so that the invoice is restored and the list collected
    // again before the caller sees the exception.
    std::exception_ptr refused;
    try {
        buchung->SaveWithRechnung(r);
    } catch (...) {
        r->SetBuchdatum(buchdatumVorher);
        r->SetObjectState(stateVorher);
        refused = std::current_exception();
    }
    if (refused) {
        // the list shows the invoices as they are stored now, a changed amount with them
        Refresh(true);
        std::rethrow_exception(refused);
    }
    // Observers hear of the booking only after it is stored. One of them may take it over during
    // the call, which then shows in its parent; without a parent it is deleted when this method
    // ends.
    TSubjectBuchung *subject = ObserverManager().SubjectBuchung();
    subject->SetChangedObject(buchung.get());
    subject->NotifyChange(ChangeKind::Added);
    // the journal took the stored booking into its list, which owns it from here
    if (buchung->parent())
        static_cast<void>(buchung.release());
    Refresh(false);
}

void TfrmOffeneRechnungen::Ignorieren()
{
    TRechnung *r = focused();
    if (!r
        || ShowMessageDlg(u"Wollen Sie die Rechnung in der Buchhaltung ignorieren?\r\n"
                          u"Wenn Sie mit JA antworten, wird die Rechnung aus der Liste entfernt.\r\n"
                          u"Sie können die Rechnung auch später noch manuell verbuchen, müssen\r\n"
                          u"aber alle Werte im Buchendialog von Hand eingeben."_s,
               mtConfirmation, mbYes | mbNo, mrNo)
            == mrNo
        || !r->GetAusbildung())
        return;
    // If ignoring fails, the earlier date is put back and the error passes on to the caller, so
    // the row stays in the list.
    const TDateTime buchdatumVorher = r->Buchdatum();
    try {
        r->Ignorieren();
    } catch (...) {
        r->SetBuchdatum(buchdatumVorher);
        throw;
    }
    Refresh(false);
}
