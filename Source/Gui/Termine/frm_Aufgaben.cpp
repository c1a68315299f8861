/*
 * Shows the tasks of the chosen period from a list cached in the database module, which this
 * module fills but does not own. RefreshAufgaben is the centre: it computes the period, reads the
 * list again only when needed, and lets the view's filter pick the rows. Adding and editing go
 * through the task dialog and EditAndSave, then update the view and notify the task subject.
 * Notifications that arrive while the module is hidden are only remembered, and ShowAgain turns
 * them into a forced read.
 */
#include "Gui/Termine/frm_Aufgaben.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_ViewManager.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Gui/Termine/frm_Aufgabe.h"
#include "Gui/Termine/u_AufgabenListe.h"
#include "Models/u_AufgabeBOM.h"
#include "Platform/Rtl/Format.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QTreeView>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Section and prefix are the key for both loading and saving the column widths; the two calls must
// use the same pair or the saved widths are not found again.
constexpr auto ColumnWidthSection = u"Aufgaben";
constexpr auto ColumnWidthPrefix = u"Base";
constexpr int ReportAufgaben = 16402;
// Index into the period box, counted from 0, so the second caption is preselected at the first
// showing.
constexpr int EntryAktuelle = 1;

} // namespace

TfrmAufgaben::TfrmAufgaben(QWidget *owner)
    : TfrmCustomZeitraumModule(TZeitraumArt::Aufgaben, EntryAktuelle, owner)
    , fmAufgaben(TfmCustomModule::Create<TfmCustomListFrame>(this))
    , Aufgaben(new TAufgabenListe(fmAufgaben->vlvList, true))
{
    setObjectName(u"frmAufgaben"_s);
    fmAufgaben->setObjectName(u"fmAufgaben"_s);
    TtiVTListView *list = fmAufgaben->vlvList;
    list->SetMultiSelect(true);
    // The cached list may hold tasks outside the period, and this filter hides them. It reads the
    // period at the time it runs, so a changed period takes effect only once the view is
    // refreshed.
    list->Model()->SetFilter([this](const TPerObjAbs *obj) {
        const auto *a = qobject_cast<const TAufgabe *>(obj);
        return a && FilterAufgabe(Zeitraum(), Startdatum(), Periode(), *a);
    });
    list->OnItemInsert = [this](TtiVTListView *) { fmAufgaben_vlvListItemInsert(); };
    list->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *item) {
        fmAufgaben_vlvListItemEdit(qobject_cast<TAufgabe *>(item));
    };
    fmAufgaben->actPrintPreview->setVisible(true);
    fmAufgaben->actPrintPreview->OnExecute = [this] { fmAufgaben_actPrintPreviewExecute(); };
    fmAufgaben->OnListChanged = [this](TfmCustomListFrame *) {
        UpdateActions();
        ObserverManager().SubjectAufgabe()->Notify();
    };
    connect(list, &TtiVTListView::ListChanged, this, &TfrmAufgaben::UpdateActions);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbZeitraum);
    layout->addWidget(fmAufgaben, 1);
    layout->addWidget(lblFooterText);
}

TfrmAufgaben::~TfrmAufgaben()
{
    // Detached first, so that no notification reaches a module being destroyed. The widths can
    // still be saved below because the child widgets are deleted only after this body has run.
    ObserverManager().SubjectAufgabe()->DetachMainModule(this);
    fmAufgaben->vlvList->SetData(nullptr);
    ViewManager().ListView().SaveColumnWidths(
        fmAufgaben->vlvList, QString::fromUtf16(ColumnWidthSection), QString::fromUtf16(ColumnWidthPrefix));
}

// Null without a database module; RefreshAufgaben then skips the reading and only updates the
// view.
TAufgabeList *TfrmAufgaben::aufgaben() const
{
    TdmDataBase *dm = TdmDataBase::Instance();
    return dm ? dm->Cached<TAufgabeList>() : nullptr;
}

void TfrmAufgaben::InitMainModule()
{
    TtiVTListView *list = fmAufgaben->vlvList;
    // Model and header are set separately and must name the same column and direction, otherwise
    // the arrow in the header contradicts the order of the rows.
    list->Model()->SetSort(1, Qt::AscendingOrder);
    list->Tree()->header()->setSortIndicator(1, Qt::AscendingOrder);
    // Needed before the data is set, because the filter asks for the period as soon as there are
    // rows to test.
    ComputeZeitraum();
    fmAufgaben->SetDataObject(aufgaben());
    ViewManager().ListView().LoadColumnWidths(
        list, QString::fromUtf16(ColumnWidthSection), QString::fromUtf16(ColumnWidthPrefix));
    ObserverManager().SubjectAufgabe()->AttachMainModule(this);
    UpdateActions();
}

void TfrmAufgaben::SetReadOnly(bool value)
{
    TfrmCustomZeitraumModule::SetReadOnly(value);
    fmAufgaben->SetReadOnly(value);
    SetListViewReadOnly(fmAufgaben->vlvList, value);
    Aufgaben->ReadOnly = value;
}

void TfrmAufgaben::ShowAgain()
{
    // Clears the flag while passing on its old value: one or more changes while hidden cause a
    // single forced read, and the next showing without a change passes false.
    RefreshAufgaben(std::exchange(FRefreshPending, false));
}

void TfrmAufgaben::SubjectChanged(TCustomSubject *subject)
{
    if (subject == ObserverManager().SubjectAufgabe() && !IsShownModule())
        FRefreshPending = true;
}

void TfrmAufgaben::RefreshAufgaben(bool force)
{
    TtiVTListView *view = fmAufgaben->vlvList;
    // Remembered by id, not by row, since a read empties the view and may replace the objects; the
    // row is selected again at the end.
    const QString focused = view->FocusedOID();
    TAufgabeList *list = aufgaben();
    // The start date the list was last read for, taken before it is overwritten below. A start of
    // 45000 against a new one of 45007 means reading again.
    const TDateTime vorher = list ? list->StartDatum : 0;
    ComputeZeitraum();
    // A period inside the one read (such as another length from the same start) shows the
    // tasks held; tasks of other workstations arrive through the cached list's refresh.
    if (list && (force || Periode().Von != vorher || list->ObjectState() == posEmpty)) {
        // The guard below holds the matching EndUpdate and runs however the block is left, so a
        // read that throws does not leave the view locked.
        view->BeginUpdate();
        // a failed read leaves the view on the (empty) list, and the next refresh reads it
        const auto showList = qScopeGuard([view, list] {
            view->SetData(list);
            view->EndUpdate();
        });
        list->StartDatum = Periode().Von;
        view->SetData(nullptr); // no row may point into the list while it is read
        ReadListKeepingUnsaved(list);
    }
    // Needed without a read as well: the filter depends on the period, which may have changed
    // while the list stayed the same.
    view->Refresh();
    Aufgaben->UpdateErledigtChecks();
    view->SelectByOID(focused, true);
    UpdateActions();
}

void TfrmAufgaben::UpdateActions()
{
    lblFooterText->setText(Format(u"Anzahl der Einträge: %d"_s, { fmAufgaben->vlvList->RowCount() }));
    fmAufgaben->UpdateActions();
}

void TfrmAufgaben::fmAufgaben_vlvListItemInsert()
{
    auto neu = std::make_unique<TAufgabe>();
    // The state also tells TfrmAufgabe that the task is new, so its ValidateInput sets no change
    // time.
    neu->SetObjectState(posCreate);
    // a refused save opens the dialog again with the input; only a stored one is listed
    if (!EditAndSave(
            neu.get(), [](TPerObjAbs *obj) { return TfrmCustomDialog::Execute<TfrmAufgabe>(obj, false); }))
        return;
    // Until this release the unique_ptr owns the task, and a cancelled dialog simply destroys it.
    fmAufgaben->vlvList->AddObject(neu.release()); // the list owns it from here
    Aufgaben->UpdateErledigtChecks();
    UpdateActions();
    ObserverManager().SubjectAufgabe()->NotifyChange(ChangeKind::Added);
}

void TfrmAufgaben::fmAufgaben_vlvListItemEdit(TAufgabe *aufgabe)
{
    // With a read-only module the dialog opens for viewing only. When EditAndSave returns false,
    // the view is left as it is and no one is notified.
    if (!aufgabe || !EditAndSave(aufgabe, [this](TPerObjAbs *obj) {
            return TfrmCustomDialog::Execute<TfrmAufgabe>(obj, ReadOnly());
        }))
        return;
    TtiVTListView *view = fmAufgaben->vlvList;
    view->Refresh();
    Aufgaben->UpdateErledigtChecks();
    // The edit may have moved the row in the sort order, so the task is found again by its id.
    view->SelectByOID(aufgabe->OIDAsString(), true);
    UpdateActions();
    ObserverManager().SubjectAufgabe()->NotifyChange(ChangeKind::Changed);
}

void TfrmAufgaben::fmAufgaben_actPrintPreviewExecute()
{
    PrintShownRows(ReportAufgaben, fmAufgaben->vlvList);
}
