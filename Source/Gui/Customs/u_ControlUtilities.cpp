/*
 * Helpers that forms call to switch, fill and read their controls. The class boxes share one path:
 * the catalogue's active rules are filtered by a bit set, each item carries its class ordinal, and
 * the getters turn chosen or checked items back into an ordinal or a bit set. The lookup setups
 * attach a list and an event filter that refreshes the cached lists before the box opens. The
 * filter and watch objects made here have a QObject parent, so nobody keeps a pointer to them. The
 * node helpers at the end map rows and tree nodes to business objects.
 */
#include "Gui/Customs/u_ControlUtilities.h"

#include "Core/u_Options.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "DataModules/dm_ReportData.h"
#include "Models/u_KlassenManager.h"
#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/Glyphs.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/PublishedProperties.h"
#include "Platform/Widgets/tiDataSet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidgetItem>

using namespace Qt::StringLiterals;

namespace {

// Value 4. SetActionAvailable and IsActionAvailable must agree on it, since the tag's other low
// bits are kept for their own use.
constexpr int ActionAvailableFlag = 1 << 2;
// SetNodeDataObject writes and GetNodeDataObject reads under this role; a node filled under
// another role would look empty.
constexpr int NodeObjectRole = Qt::UserRole + 7;

// Walks the widget tree depth first, parent before children. The callback returns true to go on
// into the widget's children and false to leave them alone. Child windows and embedded
// TfmCustomModule frames are skipped with everything inside them.
template <class F> void forOwnedWidgets(QWidget *owner, F &&f)
{
    for (QObject *child : owner->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isWindow() || w->inherits("TfmCustomModule"))
            continue;
        if (f(w))
            forOwnedWidgets(w, f);
    }
}

// With a maximum of 20, rows 0 gives 20, 30 gives 20 and 8 stays 8.
int effectiveRows(int rows)
{
    const int max = GetOptions().MaxDropDownRows;
    return rows == 0 || rows > max ? max : rows;
}

// The range check comes first because shifting a 32-bit int by a negative count or by 32 and more
// is undefined. For set 6 (bits 1 and 2), ordinal 2 is in and ordinal 0 is not.
bool inSet(int set, int ordinal)
{
    return ordinal >= 0 && ordinal < 32 && (set & (1 << ordinal)) != 0;
}

// The active classes of the catalogue that are in klassen: ordinal and name.
template <class F> void forCatalogueClasses(const TPerObjList *catalogue, int klassen, F &&f)
{
    // Without a catalogue the callback never runs, so a box its caller has just cleared stays
    // empty.
    if (!catalogue)
        return;
    for (const TPerObjAbs *rule : catalogue->ItemList()) {
        const int ordinal = GetPropValue(rule, u"KlasseTyp"_s, false).toInt();
        if (GetPropValue(rule, u"Aktiv"_s).toBool() && inSet(klassen, ordinal))
            f(ordinal, GetPropValue(rule, u"Name"_s).toString());
    }
}

// Before the list of a lookup box opens, the cached lists follow the database, so that it
// offers what other workstations stored; the box reads its entries as the list opens.
class TDropDownFollower : public QObject
{
public:
    using QObject::QObject;

protected:
    // An event filter runs before the combo box handles the event, so the lists are refreshed
    // before the popup reads them. The base call returns false, which lets the combo box go on and
    // open its list.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // the event first: view() makes the list on first use, which sends events itself
        auto *combo = qobject_cast<QComboBox *>(watched);
        // With the list already open the same click or key closes it or picks an entry, and the
        // lists are not exchanged underneath it.
        if (combo && opensList(*event) && !combo->view()->isVisible())
            if (TdmDataBase *dm = TdmDataBase::Instance())
                dm->RefreshCachedLists();
        return QObject::eventFilter(watched, event);
    }

private:
    // Tells from the event alone whether it would open the list. The type is tested before each
    // cast, as the cast itself checks nothing.
    static bool opensList(const QEvent &event)
    {
        if (event.type() == QEvent::MouseButtonPress)
            return static_cast<const QMouseEvent &>(event).button() == Qt::LeftButton;
        if (event.type() != QEvent::KeyPress)
            return false;
        const auto &key = static_cast<const QKeyEvent &>(event);
        const bool alt = key.modifiers() & Qt::AltModifier;
        // Up and Down count only together with Alt; on their own they step through the entries
        // without opening the list.
        return key.key() == Qt::Key_F4 || key.key() == Qt::Key_Space || key.key() == Qt::Key_Select
            || (alt && (key.key() == Qt::Key_Down || key.key() == Qt::Key_Up));
    }
};

} // namespace

// May be called repeatedly for one box, as the setup routines do when a form attaches a new list.
// The follower's object name marks a box that already has one, so a single opening does not
// refresh the lists twice. The follower is a child of the inner combo box and goes with it.
void FollowDatabaseOnDropDown(TcxLookupComboBox *combo)
{
    static const QString name = u"DropDownFollower"_s;
    if (!combo || combo->Combo()->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *follower = new TDropDownFollower(combo->Combo());
    follower->setObjectName(name);
    combo->Combo()->installEventFilter(follower);
}

// --- actions and read-only switching ----------------------------------------------------------

void SetActionAvailable(TAction *action, bool value)
{
    if (!action)
        return;
    // Bits above the lowest byte are dropped in both directions: tag 0x1F3 becomes 0xF7 when set,
    // and 0xF7 becomes 0xF3 when cleared.
    const int flags = action->Tag & 0xFF;
    action->Tag = value ? flags | ActionAvailableFlag : flags & ~ActionAvailableFlag;
}

bool IsActionAvailable(const TAction *action)
{
    return action && (action->Tag & ActionAvailableFlag) != 0;
}

void SetComponentsReadOnly(QWidget *owner, bool readOnly)
{
    if (!owner)
        return;
    // Editors and check-list boxes end the descent, because they pass the flag on to their inner
    // controls themselves; going further would treat those parts as separate controls.
    forOwnedWidgets(owner, [readOnly](QWidget *w) {
        if (auto *edit = qobject_cast<TcxCustomEdit *>(w)) {
            edit->SetReadOnly(readOnly);
            return false;
        }
        if (auto *list = qobject_cast<TcxCheckListBox *>(w)) {
            list->SetReadOnly(readOnly);
            return false;
        }
        // A radio button has no read-only state, so it is disabled instead. Switching back enables
        // each radio button reached, whatever its state was before.
        if (auto *radio = qobject_cast<QRadioButton *>(w))
            radio->setEnabled(!readOnly);
        return true;
    });
}

void SetListViewReadOnly(TtiVTListView *list, bool readOnly)
{
    if (list)
        list->SetTreeReadOnly(readOnly);
}

// --- keyboard -------------------------------------------------------------------------------

namespace {

// A toolbar makes the buttons of its actions without keyboard focus; each is given Tab focus
// when it is polished, before it shows.
class TToolBarTabStops : public QObject
{
public:
    // Handles the buttons that exist now directly; the filter takes care of those the toolbar adds
    // later. The toolbar owns the object.
    explicit TToolBarTabStops(QToolBar *toolbar)
        : QObject(toolbar)
    {
        toolbar->installEventFilter(this);
        for (QToolButton *button : toolbar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
            button->setFocusPolicy(Qt::TabFocus);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // ChildPolished is used instead of ChildAdded because a child may not be fully constructed
        // when it is added, and the cast to QToolButton would then fail.
        if (event->type() == QEvent::ChildPolished)
            if (auto *button = qobject_cast<QToolButton *>(static_cast<QChildEvent *>(event)->child()))
                button->setFocusPolicy(Qt::TabFocus);
        return false;
    }
};

} // namespace

void SetToolBarTabStops(QToolBar *toolbar)
{
    if (toolbar)
        new TToolBarTabStops(toolbar);
}

// --- date editors -----------------------------------------------------------------------------

namespace {

// Watches the editor's line edit and remembers the date last handed on.
class TDateEnteredWatch : public QObject
{
public:
    // The receiver is the parent, so the handler cannot run after the receiver is gone. The date
    // present now counts as already handed on; the handler first runs for a different one.
    TDateEnteredWatch(TcxDateEdit *edit, QObject *receiver, std::function<void()> handler)
        : QObject(receiver)
        , FEdit(edit)
        , FLine(edit->LineEdit())
        , FHandler(std::move(handler))
        , FLast(edit->Date())
    {
        edit->LineEdit()->installEventFilter(this);
        // While the user types in the line edit, partial texts are held back: "1.2.202" does not
        // pass, "1.2.2024" does. Without focus the change comes from the program or the calendar
        // and is handed on at once.
        connect(edit, &TcxCustomEdit::EditValueChanged, this, [this] {
            if (!FEdit->LineEdit()->hasFocus() || isWhole(FEdit->LineEdit()->text()))
                handOn();
        });
    }

protected:
    // The filter sees the focus loss before the line edit does, so handOn is queued to run after
    // the editor has finished its own handling. A popup taking the focus, such as a context menu,
    // does not count as leaving the editor.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // after the editor's own handling of the focus loss, which may correct the text; the
        // line edit loses the focus also while the editor is destroyed, so FEdit is not touched
        if (watched == FLine && event->type() == QEvent::FocusOut
            && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(
                this, [this] { handOn(); }, Qt::QueuedConnection);
        return false;
    }

private:
    // The pattern checks the shape and the conversion checks the calendar: "31.2.2024" has the
    // right shape but is no date. With ShowTime a date alone is not whole; "1.2.2024 8:30" is.
    bool isWhole(const QString &text) const
    {
        static const QRegularExpression date(u"^\\s*\\d{1,2}\\.\\d{1,2}\\.\\d{4}\\s*$"_s);
        static const QRegularExpression dateTime(
            u"^\\s*\\d{1,2}\\.\\d{1,2}\\.\\d{4}\\s+\\d{1,2}:\\d{2}(:\\d{2})?\\s*$"_s);
        TDateTime value = 0;
        return FEdit->ShowTime ? dateTime.match(text).hasMatch() && TryStrToDateTime(text.trimmed(), value)
                               : date.match(text).hasMatch() && TryStrToDate(text.trimmed(), value);
    }

    // Both triggers end here. A whole date typed and then left with Tab arrives twice, but the
    // second time it equals FLast and the handler runs once.
    void handOn()
    {
        // A queued call can arrive after the editor was destroyed while the receiver still lives;
        // the QPointer is null then.
        if (!FEdit)
            return;
        const TDateTime date = FEdit->Date();
        if (date == FLast)
            return;
        // Stored before the handler runs, so a change signal raised from inside the handler with
        // the same date ends at the comparison above.
        FLast = date;
        RunGuarded(FHandler);
    }

    QPointer<TcxDateEdit> FEdit;
    // Only compared with the watched object, never dereferenced, since the line edit may be gone
    // first.
    const QObject *FLine;
    std::function<void()> FHandler;
    TDateTime FLast;
};

} // namespace

void ConnectDateEntered(TcxDateEdit *edit, QObject *receiver, std::function<void()> handler)
{
    if (edit && receiver && handler)
        new TDateEnteredWatch(edit, receiver, std::move(handler));
}

// --- combo boxes ------------------------------------------------------------------------------

void SetComboDropDownRows(TcxCustomEdit *combo, int rows)
{
    if (!combo)
        return;
    if (auto *box = qobject_cast<QComboBox *>(combo->InnerControl()))
        SetComboListRows(box, effectiveRows(rows));
}

void SetCheckComboDropDownRows(TcxCheckComboBox *checkCombo, int rows)
{
    if (checkCombo)
        checkCombo->SetDropDownRows(effectiveRows(rows));
}

void FillKlassenComboBox(TcxImageComboBox *combo, int klassen, const TPerObjList *catalogue)
{
    if (!combo)
        return;
    combo->ClearItems();
    forCatalogueClasses(
        catalogue, klassen, [&](int ordinal, const QString &name) { combo->AddItem(name, -1, ordinal); });
}

// AllKlassen has bits 1 to 18 set, so a rule with ordinal 0 does not get an item.
void FillAllKlassenComboBox(TcxImageComboBox *combo, const TPerObjList *catalogue)
{
    FillKlassenComboBox(combo, AllKlassen, catalogue);
}

// Relies on the item values being ordinals, as FillKlassenComboBox stores them.
int GetSelectedKlasse(const TcxImageComboBox *combo)
{
    if (!combo || combo->ItemIndex() < 0)
        return 0;
    return combo->EditValue().toInt();
}

void FillKlassenCheckComboBox(
    TcxCheckComboBox *checkCombo, int klassen, int disabled, const TPerObjList *catalogue)
{
    // The empty set returns before ClearItems, so items from an earlier fill stay, whereas
    // FillKlassenComboBox with an empty set empties its box.
    if (!checkCombo || klassen == 0)
        return;
    checkCombo->ClearItems();
    // With klassen 14 and disabled 4, ordinals 1, 2 and 3 get items and the one for 2 is disabled.
    forCatalogueClasses(catalogue, klassen, [&](int ordinal, const QString &name) {
        checkCombo->AddItem(name, ordinal, !inSet(disabled, ordinal));
    });
}

void FillAllKlassenCheckComboBox(TcxCheckComboBox *checkCombo, const TPerObjList *catalogue)
{
    FillKlassenCheckComboBox(checkCombo, AllKlassen, 0, catalogue);
}

// This overload and the three after it ask KlassenManager for the catalogue at each call; a box
// has to be filled again to show later changes.
void FillKlassenComboBox(TcxImageComboBox *combo, int klassen)
{
    FillKlassenComboBox(combo, klassen, KlassenManager().Klassen());
}

void FillAllKlassenComboBox(TcxImageComboBox *combo)
{
    FillAllKlassenComboBox(combo, KlassenManager().Klassen());
}

void FillKlassenCheckComboBox(TcxCheckComboBox *checkCombo, int klassen, int disabled)
{
    FillKlassenCheckComboBox(checkCombo, klassen, disabled, KlassenManager().Klassen());
}

void FillAllKlassenCheckComboBox(TcxCheckComboBox *checkCombo)
{
    FillAllKlassenCheckComboBox(checkCombo, KlassenManager().Klassen());
}

// Expects the ordinals that FillKlassenCheckComboBox stores as tags. Checked items with ordinals 1
// and 3 give 2 + 8 = 10.
int GetCheckedKlassen(const TcxCheckComboBox *checkCombo, bool onlyEnabled)
{
    int klassen = 0;
    if (!checkCombo)
        return klassen;
    for (int i = 0; i < checkCombo->ItemCount(); ++i) {
        const int ordinal = checkCombo->ItemTag(i).toInt();
        if (checkCombo->ItemChecked(i) && ordinal >= 0 && ordinal < 24
            && (!onlyEnabled || checkCombo->ItemEnabled(i)))
            klassen |= 1 << ordinal;
    }
    return klassen;
}

void SetCheckedKlassen(TcxCheckComboBox *checkCombo, int klassen)
{
    if (!checkCombo)
        return;
    // The edit value is a list of item positions, not ordinals. With items tagged 2, 5 and 7 and
    // klassen 160 (bits 5 and 7) it becomes 1 and 2. The box must therefore be filled before this
    // call.
    QVariantList checked;
    for (int i = 0; i < checkCombo->ItemCount(); ++i)
        if (inSet(klassen, checkCombo->ItemTag(i).toInt()))
            checked.append(i);
    checkCombo->SetEditValue(checked);
}

// The tag holds the object as a QObject pointer and must be read back as that type. The box does
// not own the objects, so the list must outlive the use of the tags.
void FillCheckComboBoxFromList(TcxCheckComboBox *checkCombo, const TPerObjList *list, bool checkAll)
{
    if (!checkCombo)
        return;
    checkCombo->ClearItems();
    if (list)
        for (TPerObjAbs *obj : list->ItemList())
            if (obj)
                checkCombo->AddItem(obj->Caption(), QVariant::fromValue(static_cast<QObject *>(obj)));
    if (checkAll)
        checkCombo->SetAllChecked(true);
}

void FillMwStSatzImageComboBox(TcxImageComboBox *imageCombo, const TPerObjList *list)
{
    if (!imageCombo)
        return;
    // Suspends repainting while the items are exchanged, so the box does not flicker.
    imageCombo->setUpdatesEnabled(false);
    imageCombo->ClearItems();
    if (list)
        for (TPerObjAbs *rate : list->ItemList())
            imageCombo->AddItem(rate->Caption(), 0, GetPropValue(rate, u"MwStSatz"_s).toDouble());
    imageCombo->setUpdatesEnabled(true);
}

int AddMarkItemsButton(TcxCheckComboBox *checkCombo, std::function<void(int index)> onClick)
{
    if (!checkCombo)
        return -1;
    const int index = checkCombo->AddButton({}, QIcon(LoadResourceBitmap(u"IDS_MARK_ITEMS"_s)));
    QToolButton *button = checkCombo->Button(index);
    // The size hint is used because the box may not have been laid out yet and its actual height
    // would mean nothing.
    const int side = checkCombo->Combo()->sizeHint().height(); // as wide as it is high
    button->setFixedSize(side, side);
    // Replaces a handler set earlier. The handler receives a button index, so the caller compares
    // it with the one returned here.
    checkCombo->OnButtonClick = std::move(onClick);
    return index;
}

void CheckAllCheckComboItems(TcxCheckComboBox *checkCombo)
{
    if (checkCombo)
        checkCombo->SetAllChecked(true);
}

void UncheckAllCheckComboItems(TcxCheckComboBox *checkCombo)
{
    if (checkCombo)
        checkCombo->SetAllChecked(false);
}

// Disabled items count too when checked, unlike in GetCheckedKlassen with onlyEnabled.
int CountCheckedComboItems(const TcxCheckComboBox *checkCombo)
{
    int count = 0;
    if (checkCombo)
        for (int i = 0; i < checkCombo->ItemCount(); ++i)
            count += checkCombo->ItemChecked(i) ? 1 : 0;
    return count;
}

void PopupMenuBelowEdit(QWidget *edit, QMenu *menu)
{
    // popup returns at once without waiting for a choice, so the menu must outlive this call.
    if (edit && menu)
        menu->popup(edit->mapToGlobal(QPoint(0, edit->height())));
}

// --- lookup combo boxes -----------------------------------------------------------------------

void SetupLookupComboBoxFields(
    TcxLookupComboBox *combo, TPerObjList *source, const QString &listField, const QString &keyField)
{
    if (!combo)
        return;
    TcxLookupComboBoxProperties &p = combo->Properties();
    // Names already set on the form win over the arguments; they are settled before the list is
    // attached.
    if (p.ListFieldNames.isEmpty())
        p.ListFieldNames = listField;
    if (p.KeyFieldNames.isEmpty())
        p.KeyFieldNames = keyField;
    combo->SetListSource(source);
    FollowDatabaseOnDropDown(combo);
}

void SetupLookupComboBox(TcxLookupComboBox *combo, TPerObjList *source)
{
    SetupLookupComboBoxFields(combo, source, u"Caption"_s, u"OIDAsString"_s);
}

void SetupStaticLookupComboBox(TcxLookupComboBox *combo, TPerObjList *source)
{
    SetupLookupComboBoxFields(combo, source, u"Name"_s, u"InternalKey"_s);
}

void SetupRepositoryLookupComboBox(
    TcxLookupComboBox *combo, TPerObjList *source, TcxEditRepositoryLookupComboBoxItem *item)
{
    if (!combo || !source || !item)
        throw Exception(u"Assertion fehlges"_s);
    // These properties belong to the shared item, so other boxes using the same item get the new
    // list and key as well.
    item->Properties.ListSource = source;
    item->Properties.KeyFieldNames = u"OIDAsString"_s;
    combo->SetRepositoryItem(item);
    FollowDatabaseOnDropDown(combo);
}

void SetDBLookupComboValue(TcxLookupComboBox *combo, const QVariant &value)
{
    if (!combo)
        return;
    combo->SetEditValue(value);
    // Setting the value changes the editor; this step carries it into the bound record. An unbound
    // box just keeps the value.
    if (combo->DataBinding()->IsConnected())
        combo->DataBinding()->UpdateDataValue();
}

// --- list views and trees ---------------------------------------------------------------------

QString GetFocusedNodeOID(const TtiVTListView *tree)
{
    return tree ? tree->FocusedOID() : QString();
}

void SelectNodeByOID(TtiVTListView *list, const QString &oid, bool fallbackToFirst, bool)
{
    if (list)
        list->SelectByOID(oid, fallbackToFirst);
}

void SelectTopNode(TtiVTListView *list)
{
    if (!list)
        return;
    // The point just inside the viewport's corner finds the topmost row even when the list is
    // scrolled. If no row lies there, row 0 is tried; an empty list yields no object and nothing
    // changes.
    const QModelIndex top = list->Tree()->indexAt(QPoint(1, 1));
    if (TPerObjAbs *obj = list->ObjectAt(top.isValid() ? top.row() : 0)) {
        list->ClearFocus();
        list->SetFocusedObject(obj, true);
    }
}

TPerObjAbs *GetNodeDataObject(const TtiVTListView *tree, int row)
{
    return tree ? tree->ObjectAt(row) : nullptr;
}

QObject *GetNodeDataObject(const QTreeWidgetItem *node)
{
    return node ? node->data(0, NodeObjectRole).value<QObject *>() : nullptr;
}

// The node keeps a bare pointer and does not own the object, which must live as long as it can be
// read from the node.
void SetNodeDataObject(QTreeWidgetItem *node, QObject *obj)
{
    if (node)
        node->setData(0, NodeObjectRole, QVariant::fromValue(obj));
}

int CountCheckedNodes(const TtiVTListView *list)
{
    return list ? static_cast<int>(list->CheckedObjects().size()) : 0;
}

TtiDataSet *FindModuleDataSet(const QString &moduleName, const QString &dataSetName)
{
    // An Instance may be null; the name test below rejects it. The application's children are
    // added so that modules parented there are found as well.
    QList<QObject *> modules { TdmDataBase::Instance(), TdmReportData::Instance(), TdmReport::Instance() };
    if (QCoreApplication *app = QCoreApplication::instance())
        modules << app->children();
    const auto named = [](const QObject *object, const QString &name) {
        return object && object->objectName().compare(name, Qt::CaseInsensitive) == 0;
    };
    for (QObject *module : std::as_const(modules)) {
        if (!named(module, moduleName))
            continue;
        for (TtiDataSet *dataSet : module->findChildren<TtiDataSet *>(Qt::FindDirectChildrenOnly))
            if (named(dataSet, dataSetName))
                return dataSet;
        // The first module with the name decides; later ones of the same name are not searched.
        return nullptr;
    }
    return nullptr;
}
