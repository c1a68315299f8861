/*
 * Provides the lookup pages on a common base that handles insert, edit, sorting and read-only
 * state. A concrete page only adds its columns, names its item class and supplies the dialog to
 * run. The constructors must set these before InitModule, which applies the sort column, and
 * before the list view's callbacks use the dialog.
 */
#include "Gui/Verwaltung/fm_LkpLists.h"

#include "Core/u_ViewManager.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Verwaltung/frm_CustomDynamicItem.h"
#include "Gui/Verwaltung/frm_LkpPostleitzahl.h"
#include "Models/u_CustomObjects.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

TfmLkpCustomList::TfmLkpCustomList(QWidget *parent)
    : TfmCustomListFrame(parent)
{
    vlvList->OnItemInsert = [this](TtiVTListView *list) {
        TPerObjAbs *item = CreateItem();
        if (!item || !EntryDialog)
            return;
        if (EntryDialog(item, false)) {
            // From here the item belongs to the list's data; until the dialog is confirmed it is
            // held by this handler alone.
            list->AddObject(item);
            DoListChanged();
        } else {
            // The item was created without a parent, so a cancelled insert has to delete it here.
            delete item;
        }
    };
    // The dialog also opens on a read-only page, with the flag passed on; the list counts as
    // changed only when the dialog returns true.
    vlvList->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *item) {
        if (EntryDialog && EntryDialog(item, ReadOnly()))
            DoListChanged();
    };
}

void TfmLkpCustomList::InitModule()
{
    TfmCustomListFrame::InitModule();
    vlvList->Model()->SetSort(SortColumn, Qt::AscendingOrder);
    ViewManager().UseBandColors(vlvList);
}

void TfmLkpCustomList::SetReadOnly(bool value)
{
    TfmCustomListFrame::SetReadOnly(value);
    SetListViewReadOnly(vlvList, value);
}

// Tries the class named by the list first, then ItemClassName; the caller owns the result.
TPerObjAbs *TfmLkpCustomList::CreateItem() const
{
    TPerObjAbs *item = nullptr;
    const auto *list = qobject_cast<const TCustomDBObjectList *>(vlvList->Data());
    // newInstance needs an invokable constructor taking a QObject pointer and gives null without
    // one; then the class name below is tried.
    if (const QMetaObject *cls = list ? list->GetItemClass() : nullptr)
        item = qobject_cast<TPerObjAbs *>(cls->newInstance(Q_ARG(QObject *, nullptr)));
    if (!item && !ItemClassName.isEmpty())
        item = CreatePerObj(ItemClassName);
    // Marks the item as new, so that it is treated as an object still to be stored.
    if (item)
        item->SetObjectState(posCreate);
    return item;
}

void TfmLkpCustomList::focusInEvent(QFocusEvent *event)
{
    TfmCustomListFrame::focusInEvent(event);
    FocusFirstItem();
}

TfmLkpBeruf::TfmLkpBeruf(QWidget *parent)
    : TfmLkpCustomList(parent)
{
    vlvList->AddColumn(u"Beruf"_s, u"Name"_s, 477);
    ItemClassName = u"TLkpBeruf"_s;
    EntryDialog = [](QObject *item, bool readOnly) {
        return TfrmCustomDialog::Execute<TfrmLkpBeruf>(item, readOnly);
    };
}

TfmLkpPostleitzahlList::TfmLkpPostleitzahlList(QWidget *parent)
    : TfmLkpCustomList(parent)
{
    vlvList->AddColumn(u"Postleitzahl"_s, u"PLZ"_s, 100);
    vlvList->AddColumn(u"Ort"_s, u"Ort"_s, 377);
    // Sorts by town (column 1) instead of the default column 0, the postcode.
    SortColumn = 1;
    ItemClassName = u"TLkpPostleitzahl"_s;
    EntryDialog = [](QObject *item, bool readOnly) {
        return TfrmCustomDialog::Execute<TfrmLkpPostleitzahl>(item, readOnly);
    };
}

TfmLkpStaatsangehoerigkeit::TfmLkpStaatsangehoerigkeit(QWidget *parent)
    : TfmLkpCustomList(parent)
{
    vlvList->AddColumn(u"Staatsangehörigkeit"_s, u"Name"_s, 477);
    ItemClassName = u"TLkpStaatsangehoerigkeit"_s;
    EntryDialog = [](QObject *item, bool readOnly) {
        return TfrmCustomDialog::Execute<TfrmLkpStaatsangehoerigkeit>(item, readOnly);
    };
}
