/*
 * Lets the user search learners by text and pick one of the hits. Search() hands the text, the
 * marked fields and the switch for former learners to FTreffer, has a visitor group fill it and
 * refreshes vlvList, which shows that list. SelectClick() copies the focused hit into the dialog's
 * data object and closes with mrOk. The marked fields travel as one bit mask between the check
 * combo, the search and the settings. FormCreate() registers the stored values, the first show
 * reads them, and hiding or destroying the dialog writes them once.
 */
#include "Gui/Uebersicht/frm_SucheFahrschueler.h"

#include "Core/u_Options.h"
#include "Core/u_ViewManager.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_ViewSucheFahrschueler.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Glyphs.h"
#include "Platform/Widgets/Labels.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr auto Section = u"Volltextsuche";
constexpr auto ValueSuchfelder = u"Suchfelder";
constexpr auto ValueMRUListe = u"MRUListe";
constexpr auto ColumnPrefix = u"LV";
constexpr auto MsgKeineSuchfelder
    = u"Es ist kein Suchfeld ausgewählt, daher wurde nichts gefunden.\r\n"
      u"Bitte markieren Sie unter \"Suchfelder:\" die Felder, in denen gesucht werden soll.";

// In the order of their bits.
const char16_t *const Suchfelder[] = { u"Vorname", u"Nachname", u"Geburtsname", u"Strasse", u"Strasse Zusatz",
    u"PLZ", u"Ort", u"Beruf", u"Telefon 1", u"Telefon 2", u"Mobiltelefon", u"Telefax", u"EMail" };
// There are 13 fields, so the mask with all of them marked is (1 << 13) - 1 = 8191, which fits the
// quint16 that carries it.
constexpr int SuchfeldCount = int(std::size(Suchfelder));

// A comma text as the string lists of the settings files write it: an item holding a
// blank, a comma or a quote is quoted, with its quotes doubled.
QString JoinCommaText(const QStringList &items)
{
    QStringList parts;
    // Each item is taken by value because replace() changes it in place. For example, Meier, "Max"
    // is written as "Meier, ""Max""".
    for (QString item : items) {
        if (item.contains(u' ') || item.contains(u',') || item.contains(u'"') || item.isEmpty())
            item = u'"' + item.replace(u"\""_s, u"\"\""_s) + u'"';
        parts << item;
    }
    return parts.join(u',');
}

// Reads the text in one pass with i as the cursor: a quoted item runs to its closing quote, an
// unquoted one to the next comma. Empty items are dropped, and without a closing quote the item
// takes the rest of the text. Meier,"Anna B" gives Meier and Anna B.
QStringList SplitCommaText(const QString &text)
{
    QStringList items;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    // A doubled quote stands for one quote inside the item; a quote followed by
                    // something else ends it.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Whatever stands between the closing quote and the next comma is skipped.
            while (i < n && text[i] != u',')
                ++i;
        } else {
            while (i < n && text[i] != u',')
                item += text[i++];
        }
        ++i; // the comma
        if (!item.isEmpty())
            items << item;
    }
    return items;
}

TcxCheckComboBox *fieldsCombo(QWidget *parent)
{
    auto *combo = new TcxCheckComboBox(parent);
    combo->setObjectName(u"ccbFields"_s);
    combo->Delimiter = u", "_s;
    combo->EmptyText = u"Keine Felder ausgewählt"_s;
    // The tag of an entry is its bit number, which MarkedFields() and MarkFields() read back, so
    // the mask does not depend on the row.
    for (int i = 0; i < SuchfeldCount; ++i)
        combo->AddItem(QString::fromUtf16(Suchfelder[i]), i);
    combo->SetDropDownRows(qMin(SuchfeldCount, GetOptions().MaxDropDownRows));
    combo->SetCheckGlyph(LoadResourceBitmap(u"IDS_FLATCHECK"_s), 3);
    return combo;
}

TtiVTListView *hitList(QWidget *parent)
{
    auto *list = new TtiVTListView(parent);
    list->setObjectName(u"vlvList"_s);
    list->AddColumn(TListColumn { u"Name"_s, {}, 200, lckAuto, {}, Qt::AlignLeft | Qt::AlignVCenter, true,
        [](const TPerObjAbs *obj) { return obj->Caption(); } });
    list->AddColumn(u"Straße"_s, u"Strasse"_s, 160);
    list->AddColumn(u"PLZ"_s, u"PLZ"_s, 60);
    list->AddColumn(u"Ort"_s, u"Ort"_s, 140);
    // Columns count from 0, so 3 is "Ort"; a column inserted before it shifts this index.
    list->SetAutoSizeColumn(3);
    list->SetMultiSelect(false);
    list->SetReadOnly(true);
    return list;
}

} // namespace

TfrmSucheFahrschueler::TfrmSucheFahrschueler(QWidget *owner)
    : TfrmCustomDialog(owner)
    , edtSearch(new TcxComboBox(this))
    , ccbFields(fieldsCombo(this))
    , btnMarkFields(new QToolButton(this))
    , pmFields(new QMenu(this))
    , chkEhemalige(new TcxCheckBox(u"Ehemalige Fahrschüler berücksichtigen"_s, this))
    , btnSearch(new TcxButton(u"S&uche starten"_s, this))
    , vlvList(hitList(this))
    , lblInfo(new TcxLabel(this))
    , FTreffer(new TTrefferList(this))
{
    setWindowTitle(u"Volltextsuche Fahrschüler"_s);
    edtSearch->setObjectName(u"edtSearch"_s);
    edtSearch->SetDropDownListStyle(lsEditList);
    edtSearch->SetMaxLength(MaxSuchtextLaenge);
    // the combo box takes the keys and hands them to its line edit
    edtSearch->Combo()->installEventFilter(this);
    edtSearch->Combo()->lineEdit()->installEventFilter(this);
    // a search text is taken as typed, never completed to a longer recent one
    edtSearch->Combo()->setCompleter(nullptr);
    chkEhemalige->setObjectName(u"chkEhemalige"_s);
    btnSearch->setObjectName(u"btnSearch"_s);
    btnSearch->OnClick = [this] { Search(); };
    lblInfo->setObjectName(u"lblInfo"_s);

    // The second function of each action sets its enabled state: marking all is offered unless the
    // mask is already 8191, unmarking unless it is 0.
    actMarkAll = ActionList->Add(
        u"Alle Einträge markieren"_s, {}, -1, [this] { ccbFields->SetAllChecked(true); },
        [this] { actMarkAll->setEnabled(MarkedFields() != (1u << SuchfeldCount) - 1); });
    actUnmarkAll = ActionList->Add(
        u"Markierung(en) aufheben"_s, {}, -1, [this] { ccbFields->SetAllChecked(false); },
        [this] { actUnmarkAll->setEnabled(MarkedFields() != 0); });
    pmFields->addAction(actMarkAll);
    pmFields->addAction(actUnmarkAll);
    // The enabled states are brought up to date just before the menu opens, so they fit the
    // current marks.
    connect(pmFields, &QMenu::aboutToShow, ActionList, &TActionList::UpdateActions);
    btnMarkFields->setObjectName(u"btnMarkFields"_s);
    btnMarkFields->setIcon(QIcon(LoadResourceBitmap(u"IDS_MARK_ITEMS"_s)));
    btnMarkFields->setMenu(pmFields);
    btnMarkFields->setPopupMode(QToolButton::InstantPopup);
    btnMarkFields->setFocusPolicy(Qt::NoFocus);

    auto *fieldsRow = new QWidget(this);
    auto *row = new QHBoxLayout(fieldsRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(ccbFields, 1);
    row->addWidget(btnMarkFields);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtSearch, u"Suchtext:"_s).ControlWidth(300);
    b->AddItem(fieldsRow, u"Suchfelder:"_s).ControlWidth(300);
    b->BeginRowGroup();
    b->AddItem(chkEhemalige, {});
    FitCheckBoxWidth(chkEhemalige);
    b->AddItem(btnSearch, {}).AlignHorz(ahRight).ControlWidth(110);
    b->EndGroup();
    b->AddItem(vlvList, {}).AlignVertClient().ControlHeight(220);
    b->AddItem(lblInfo, {});
    b->EndGroup();
    b->FormSizeable();
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());

    btnSelect = AddStripButton(
        u"btnSelect"_s, u"&Auswählen"_s, [this] { SelectClick(); }, true);
    btnCancel->setText(u"&Schließen"_s);
    ActionList->OnUpdate = [this] { btnSelect->setEnabled(vlvList->FocusedObject() != nullptr); };
    connect(vlvList, &TtiVTListView::FocusChanged, this, [this] { RequestActionUpdate(); });
    connect(ccbFields, &TcxCustomEdit::EditValueChanged, this, [this] { RequestActionUpdate(); });
    vlvList->OnDblClick = [this](TtiVTListView *list) {
        // RowAtMouse() is negative off the rows, and it must equal the focused row, so a double
        // click chooses just the hit under the mouse.
        if (list->RowAtMouse() >= 0 && list->RowAtMouse() == list->FocusedRow())
            SelectClick();
    };
    // Enter on a hit chooses it, also before the idle update has enabled "&Auswählen"
    vlvList->OnEnter = [this](TtiVTListView *) { SelectClick(); };
    // Hits that are not Aktiv() get their own colour, the others the shared rule of the view
    // manager. The cast relies on the view showing FTreffer, whose items are TTreffer objects.
    vlvList->OnBeforeItemErase = [](TtiVTListView *tree, int row, const TPerObjAbs *obj) {
        const auto *treffer = static_cast<const TTreffer *>(obj);
        if (!treffer->Aktiv())
            return ColorToQColor(GetOptions().Farben()->FarbeGelb());
        return ViewManager().BeforeItemErase(tree, row, obj);
    };
    vlvList->SetData(FTreffer);
    resize(640, 400);
}

// Covers a dialog that is destroyed without having been hidden; after a hide, FStateStored turns
// this call into a no-op.
TfrmSucheFahrschueler::~TfrmSucheFahrschueler()
{
    storeState();
}

// Has to run before the first show, since showEvent() reads these values. Qt calls the filter
// installed last first, so installEventFilter() must stay the last step.
void TfrmSucheFahrschueler::FormCreate()
{
    StorePlacementIn(QString::fromUtf16(Section));
    // With the default "0" no field is marked.
    FormStorage->AddStoredValue(QString::fromUtf16(ValueSuchfelder), u"0"_s);
    FormStorage->AddStoredValue(QString::fromUtf16(ValueMRUListe));
    // runs before the storage's own filter, which writes the values when the form hides
    installEventFilter(this);
}

// Sets the bit named by the tag of each checked entry: "Vorname" (0) and "Ort" (6) give 1 + 64 =
// 65.
quint16 TfrmSucheFahrschueler::MarkedFields() const
{
    quint16 fields = 0;
    for (int i = 0; i < ccbFields->ItemCount(); ++i)
        if (ccbFields->ItemChecked(i))
            fields |= quint16(1u << ccbFields->ItemTag(i).toInt());
    return fields;
}

// Sets or clears every entry, so earlier marks do not survive; bits above 12 match no entry and
// are ignored.
void TfrmSucheFahrschueler::MarkFields(quint16 fields)
{
    for (int i = 0; i < ccbFields->ItemCount(); ++i)
        ccbFields->SetItemChecked(i, fields & (1u << ccbFields->ItemTag(i).toInt()));
}

void TfrmSucheFahrschueler::Search()
{
    vlvList->BeginUpdate();
    // Runs on every way out, including the early return and an exception from the visitors, so
    // BeginUpdate() is always matched. The refresh comes first because the focus and the count are
    // taken from the new rows.
    const auto end = qScopeGuard([this] {
        vlvList->Refresh();
        vlvList->EndUpdate();
        ViewManager().FocusFirstNode(vlvList);
        showCount();
        RequestActionUpdate();
    });
    // The old hits go before the fields are checked, so a search without marked fields leaves an
    // empty list and not the previous result.
    FTreffer->Clear();
    FTreffer->SetFeldAuswahl(MarkedFields());
    if (FTreffer->FeldAuswahl() == 0) {
        ShowMessageDlg(QString::fromUtf16(MsgKeineSuchfelder), mtInformation, mbOK);
        return;
    }
    FTreffer->SetSuchtext(edtSearch->Text());
    FTreffer->SetNurAktive(!chkEhemalige->Checked());
    // Done before the visitors run, so the text is kept even when the search fails.
    rememberSearchText();
    ExecuteVisitorGroup(u"SucheFahrschueler_Read"_s, FTreffer);
    // the hits take the keys: the arrows move among them and Enter chooses
    if (FTreffer->Count() > 0)
        vlvList->setFocus();
}

// Without a focused hit the dialog stays open. Without a TTreffer as data object it still closes
// with OK but copies nothing.
void TfrmSucheFahrschueler::SelectClick()
{
    auto *hit = qobject_cast<TTreffer *>(vlvList->FocusedObject());
    auto *target = qobject_cast<TTreffer *>(DataObject());
    if (!hit)
        return;
    // The hit is copied because storeState() clears FTreffer when the dialog hides.
    if (target)
        target->Assign(*hit);
    SetModalResult(mrOk);
}

// Moves the trimmed text to the front and cuts the list to MaxSuchtexte entries. With A, B, C
// stored, a search for B leaves B, A, C.
void TfrmSucheFahrschueler::rememberSearchText()
{
    const QString text = edtSearch->Text().trimmed();
    if (text.isEmpty())
        return;
    QStringList items = edtSearch->Items();
    // Removing the text first keeps it from appearing twice; the comparison is case-sensitive, so
    // "Meier" and "meier" are separate entries.
    items.removeAll(text);
    items.prepend(text);
    while (items.size() > MaxSuchtexte)
        items.removeLast();
    BeginUpdate();
    edtSearch->SetItems(items);
    edtSearch->SetItemIndex(0);
    EndUpdate();
}

// Counts the rows of the view and not the items of FTreffer, so it must follow a refresh.
void TfrmSucheFahrschueler::showCount()
{
    lblInfo->setText(u"Anzahl der Einträge: %1"_s.arg(vlvList->RowCount()));
}

void TfrmSucheFahrschueler::showEvent(QShowEvent *event)
{
    TfrmCustomDialog::showEvent(event);
    // The stored state is read on the first show alone, so a later one does not overwrite what the
    // user has entered.
    if (FStateShown)
        return;
    FStateShown = true;
    // toUInt() gives 0 for a text that is no number, which leaves all fields unmarked.
    MarkFields(quint16(FormStorage->StoredValue(QString::fromUtf16(ValueSuchfelder)).toUInt()));
    const QStringList recent = SplitCommaText(FormStorage->StoredValue(QString::fromUtf16(ValueMRUListe)));
    edtSearch->SetItems(recent);
    if (!recent.isEmpty())
        edtSearch->SetItemIndex(0);
    ViewManager().ListView().LoadColumnWidthsFromStorage(
        vlvList, FormStorage, QString::fromUtf16(ColumnPrefix));
    showCount();
    edtSearch->setFocus();
}

void TfrmSucheFahrschueler::storeState()
{
    // A dialog that was never shown has not read its settings, and writing its empty controls
    // would wipe the stored ones.
    if (FStateStored || !FStateShown)
        return;
    FStateStored = true;
    FormStorage->SetStoredValue(QString::fromUtf16(ValueSuchfelder), QString::number(MarkedFields()));
    FormStorage->SetStoredValue(QString::fromUtf16(ValueMRUListe), JoinCommaText(edtSearch->Items()));
    ViewManager().ListView().SaveColumnWidthsToStorage(
        vlvList, FormStorage, QString::fromUtf16(ColumnPrefix));
    // The view lets go of the list before it is emptied, so it keeps no rows for hits that are
    // gone.
    vlvList->SetData(nullptr);
    FTreffer->Clear();
}

bool TfrmSucheFahrschueler::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::Hide)
        storeState();
    // Enter in the search box searches; elsewhere it presses "&Auswählen", the default button.
    if ((watched == edtSearch->Combo() || watched == edtSearch->Combo()->lineEdit())
        && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key is consumed after the search, otherwise it would go on to the default
            // button.
            RunGuarded([this] { Search(); });
            return true;
        }
    }
    return TfrmCustomDialog::eventFilter(watched, event);
}
