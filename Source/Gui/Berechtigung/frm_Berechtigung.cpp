/*
 * Runs the rights administration as a modal dialog with three list pages over two lists, users and
 * rights profiles, both held by one data module. FormCreate creates that module before it
 * registers the pages, because each page entry carries a pointer to one of its lists. A page shows
 * its list without loading it; its insert and edit handlers open a modal editor and store the
 * confirmed object at once, so there is no common save on closing. Two pages share the user list,
 * and RefreshModule lets a page pick up what another one changed.
 */
#include "Gui/Berechtigung/frm_Berechtigung.h"

#include "Core/u_ViewManager.h"
#include "Gui/Berechtigung/dm_Berechtigung.h"
#include "Gui/Berechtigung/frm_Benutzer.h"
#include "Gui/Berechtigung/frm_Benutzerrecht.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QListWidget>

using namespace Qt::StringLiterals;

namespace {

// Used for the dialog's placement and for the column widths of the pages; the width prefixes
// "BBE", "BBR" and "BRU" keep the pages apart within it.
const QString WindowStateSection = u"Berechtigung"_s;

// The focused row as a T, or nullptr when no row is focused or its object is of another class, so
// callers have to test the result.
template <class T> T *focusedAs(const TtiVTListView *list)
{
    return qobject_cast<T *>(list->FocusedObject());
}

// A missing user and one without an OID yet count as not logged in; both are sorted out before the
// OIDs are compared as text.
bool isAngemeldet(const TBenutzer *benutzer)
{
    return benutzer && !benutzer->OID().IsNull() && benutzer->OIDAsString() == AngemeldeterBenutzerOID();
}

// A new object to be stored, or nullptr when the dialog was not confirmed.
template <class Obj, class Dialog> std::unique_ptr<Obj> insertWith()
{
    // The unique_ptr owns the new object until the caller releases it: a cancelled dialog or an
    // exception on the way frees it.
    auto obj = std::make_unique<Obj>();
    obj->SetObjectState(posCreate);
    if (!TfrmCustomDialog::Execute<Dialog>(obj.get(), false))
        return nullptr;
    return obj;
}

// A user's check value covers his OID: a new user gets it before the value is computed.
void saveBenutzer(TBenutzer *benutzer)
{
    if (benutzer->OID().IsNull())
        benutzer->OID().GetNextValue();
    // Computed after the dialog's changes and directly before Save, so that the stored check value
    // belongs to the stored field values. Both users of this helper that edit an existing user
    // keep his OID.
    benutzer->UpdatePruefsumme();
    benutzer->Save();
}

} // namespace

// --- pages ---------------------------------------------------------------------------------------

TfmBerechtigungCustomList::TfmBerechtigungCustomList(QWidget *parent, const QString &widthPrefix)
    : TfmCustomListFrame(parent)
    , FWidthPrefix(widthPrefix)
{
}

// The inherited setup comes first, then sorting, band colours and the stored column widths are
// applied to the list view it leaves.
void TfmBerechtigungCustomList::InitModule()
{
    TfmCustomListFrame::InitModule();
    vlvList->Model()->SetSort(0, Qt::AscendingOrder);
    ViewManager().UseBandColors(vlvList);
    ViewManager().ListView().LoadColumnWidths(vlvList, WindowStateSection, FWidthPrefix);
}

// The list view lets go of the shared list first, since that list belongs to the data module and
// not to the page. The widths are read from the view before the inherited teardown runs.
void TfmBerechtigungCustomList::DoneModule()
{
    vlvList->SetData(nullptr);
    ViewManager().ListView().SaveColumnWidths(vlvList, WindowStateSection, FWidthPrefix);
    TfmCustomListFrame::DoneModule();
}

void TfmBerechtigungCustomList::SetDataObject(QObject *value)
{
    // The rights module loads these lists; the list frame's loading must not save, clear or
    // read them.
    TfmCustomModule::SetDataObject(value); // NOLINT(bugprone-parent-virtual-call)
    vlvList->SetData(AsPerObjList(DataObject()));
    // The actions' enabled state depends on the list and its selection, so a new list needs a new
    // evaluation.
    ActionList->ScheduleUpdate();
}

void TfmBerechtigungCustomList::SetReadOnly(bool value)
{
    TfmCustomListFrame::SetReadOnly(value);
    SetListViewReadOnly(vlvList, value);
}

// The argument is ignored: the page keeps the list it got in SetDataObject and merely redraws it.
void TfmBerechtigungCustomList::RefreshModule(QObject *)
{
    vlvList->Refresh();
    ActionList->ScheduleUpdate();
}

TfmBerechtigungBenutzer::TfmBerechtigungBenutzer(QWidget *parent)
    : TfmBerechtigungCustomList(parent, u"BBE"_s)
{
    vlvList->AddColumn(u"Name"_s, u"Caption"_s, 220);
    vlvList->AddColumn(u"Anmeldename"_s, u"Anmeldename"_s, 252);
    vlvList->OnItemInsert = [](TtiVTListView *list) {
        if (auto benutzer = insertWith<TBenutzer, TfrmBenutzer>()) {
            saveBenutzer(benutzer.get()); // a failure raises: the list stays as it was
            // release() gives the pointer away only after the save has succeeded; until then a
            // raised exception still frees the new user.
            list->AddObject(benutzer.release());
        }
    };
    // A read-only page opens the same editor with its read-only flag; saving depends on the dialog
    // being confirmed.
    vlvList->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *item) {
        auto *benutzer = qobject_cast<TBenutzer *>(item);
        if (benutzer && TfrmCustomDialog::Execute<TfrmBenutzer>(benutzer, ReadOnly()))
            saveBenutzer(benutzer);
    };
    // Nobody deletes himself.
    actDeleteListItem->OnUpdate = [this] {
        actDeleteListItem->setEnabled(vlvList->IsEditable() && vlvList->SelectedCount() > 0
            && !isAngemeldet(focusedAs<TBenutzer>(vlvList)));
    };
}

TfmBerechtigungBenutzerrechte::TfmBerechtigungBenutzerrechte(QWidget *parent)
    : TfmBerechtigungCustomList(parent, u"BBR"_s)
{
    vlvList->AddColumn(u"Name"_s, u"Name"_s, 180);
    vlvList->AddColumn(u"Anmerkung"_s, u"Bemerkung"_s, 231);
    // Unlike a user, a profile has no check value to update here, so it is saved directly before
    // it joins the list.
    vlvList->OnItemInsert = [](TtiVTListView *list) {
        if (auto recht = insertWith<TBenutzerrecht, TfrmBenutzerrecht>()) {
            recht->Save();
            list->AddObject(recht.release());
        }
    };
    vlvList->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *item) {
        auto *recht = qobject_cast<TBenutzerrecht *>(item);
        if (!recht || !TfrmCustomDialog::Execute<TfrmBenutzerrecht>(recht, ReadOnly()))
            return;
        recht->Save();
        // Asked after the save, and only for the profile of the logged-in user: the running
        // program keeps working with the rights it already has.
        if (recht->OIDAsString() == AngemeldetesBenutzerrechtOID())
            ShowInfoMessage(u"Die Änderungen im aktiven Benutzerrecht werden erst\r\n"
                            u"nach dem nächsten Neustart des Programms aktiv!"_s);
    };
    // The administrator profile is built in; a profile in use stays.
    const auto isAdministrator = [this] {
        const auto *recht = focusedAs<TBenutzerrecht>(vlvList);
        return recht && IsAdministratorRechtOID(recht->OIDAsString());
    };
    // Installs an OnUpdate that enables the action when the list is editable, a row is selected
    // and refused() says no. The inner lambda copies action and refused, because it is called long
    // after this constructor and its locals are gone.
    const auto rowUpdate = [this](TAction *action, std::function<bool()> refused) {
        action->OnUpdate = [this, action, refused] {
            action->setEnabled(vlvList->IsEditable() && vlvList->SelectedCount() > 0 && !refused());
        };
    };
    rowUpdate(actEditListItem, isAdministrator);
    rowUpdate(actViewListItem, isAdministrator);
    // IsInUse is asked only when the focused profile is not the administrator's, as the first test
    // already settles that case.
    rowUpdate(actDeleteListItem, [this, isAdministrator] {
        const auto *recht = focusedAs<TBenutzerrecht>(vlvList);
        return isAdministrator() || (recht && dmBerechtigung && dmBerechtigung->IsInUse(recht));
    });
}

TfmBerechtigungRechteuebersicht::TfmBerechtigungRechteuebersicht(QWidget *parent)
    : TfmBerechtigungCustomList(parent, u"BRU"_s)
{
    vlvList->AddColumn(u"Benutzer (Name)"_s, u"Caption"_s, 220);
    TListColumn rechte;
    rechte.Caption = u"Benutzerrechte"_s;
    rechte.Width = 190;
    // The column has no property behind it: its text is worked out from the user through the data
    // module, and is empty when either is missing.
    rechte.Derive = [](const TPerObjAbs *obj) {
        const auto *benutzer = qobject_cast<const TBenutzer *>(obj);
        return benutzer && dmBerechtigung ? dmBerechtigung->BenutzerrechtText(benutzer) : QString();
    };
    vlvList->AddColumn(rechte);
    // Users are added and deleted on the user page; here both actions are hidden and also marked
    // unavailable.
    for (TAction *action : { actAddListItem, actDeleteListItem }) {
        action->setVisible(false);
        SetActionAvailable(action, false);
    }
    // The dialog changes the user's profile assignment, so the user is stored through
    // saveBenutzer, which renews his check value as well.
    vlvList->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *item) {
        auto *benutzer = qobject_cast<TBenutzer *>(item);
        if (benutzer && TfrmCustomDialog::Execute<TfrmBVLinkBenutzerrecht>(benutzer, ReadOnly()))
            saveBenutzer(benutzer);
    };
    // Nobody re-assigns himself.
    actEditListItem->OnUpdate = [this] {
        actEditListItem->setEnabled(vlvList->IsEditable() && vlvList->SelectedCount() > 0
            && !isAngemeldet(focusedAs<TBenutzer>(vlvList)));
    };
}

void TfmBerechtigungRechteuebersicht::SetReadOnly(bool value)
{
    TfmBerechtigungCustomList::SetReadOnly(value);
    // Done after the inherited call, so that whatever that call does to the action's visibility
    // does not last.
    actAddListItem->setVisible(false);
}

// --- dialog ---------------------------------------------------------------------------------------

TfrmBerechtigung::TfrmBerechtigung(QWidget *owner)
    : TfrmCustomOutBarDialog(owner)
{
    setWindowTitle(u"Rechteverwaltung"_s);
    resize(620, 420);
}

// The data module is created with the dialog as its owner and would go in a base destructor, after
// this body. Deleting the module manager here fixes the order, and the cleared pointer keeps the
// base destructors from meeting a deleted object.
TfrmBerechtigung::~TfrmBerechtigung()
{
    // The pages go before the lists they show.
    delete ModuleManager;
    ModuleManager = nullptr;
}

void TfrmBerechtigung::Execute(bool readOnly)
{
    TfrmCustomDialog::ExecuteModal<TfrmBerechtigung>(nullptr, readOnly);
}

void TfrmBerechtigung::FormCreate()
{
    StorePlacementIn(WindowStateSection);
    // Has to precede the table below, which copies the list pointers out of it.
    FData = new TdmBerechtigung(this);
    const int c = ModuleManager->AddCategory(u"Kategorie"_s, -1);
    const struct
    {
        const char16_t *Caption;
        TModuleFrameClass FrameClass;
        const char16_t *HeaderText;
        QObject *Data;
    } pages[] = {
        { u"Benutzer", FrameClassOf<TfmBerechtigungBenutzer>(),
            u"Benutzer hinzufügen, bearbeiten oder löschen...", FData->Benutzer },
        { u"Benutzerrechte", FrameClassOf<TfmBerechtigungBenutzerrechte>(),
            u"Benutzerrechte hinzufügen, bearbeiten oder löschen...", FData->Benutzerrechte },
        { u"Übersicht der Benutzerrechte", FrameClassOf<TfmBerechtigungRechteuebersicht>(),
            u"Benutzerrechte verwalten...", FData->Benutzer },
    };
    // The image index follows the position in the table (0, 1, 2), so reordering the pages also
    // reassigns their images.
    int image = 0;
    for (const auto &page : pages) {
        auto info = std::make_unique<TModuleInfo>(page.FrameClass, QString::fromUtf16(page.Caption), image++);
        info->HeaderText = QString::fromUtf16(page.HeaderText);
        info->DataObject = page.Data;
        ModuleManager->GetCategory(c)->AddModuleInfo(std::move(info));
    }
}

void TfrmBerechtigung::showEvent(QShowEvent *event)
{
    TfrmCustomOutBarDialog::showEvent(event);
    if (FShown)
        return;
    // A dialog can get several show events; only the first opens the first page. The flag is set
    // before the click, so that a show event during the click does not repeat it.
    FShown = true;
    RunGuarded([this] { ClickItem(ModuleManager->GetCategory(0)->GetModule(0)); });
}
