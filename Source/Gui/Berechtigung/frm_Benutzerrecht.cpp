/*
 * Edits a rights profile: its name, its remark and a tree with one level for each right.
 * SetDataObject decodes the profile's stream into the working object FRechte, and buildTree makes
 * rows that point to FRechte's group objects. The cell editor and the two menus write levels
 * straight into those objects through Qt properties, and the rows are refreshed from there. Only
 * OkClick encodes FRechte back into the edit copy, so a dialog left without OK doesn't touch the
 * profile's stream.
 */
#include "Gui/Berechtigung/frm_Benutzerrecht.h"

#include "Gui/Berechtigung/dm_Berechtigung.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_BVBenutzerrechtBOM.h"
#include "Models/u_BVRechteBOM.h"
#include "Platform/Widgets/ItemRows.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Bit n stands for level n: 0 none, 1 read, 2 read and write. All three are allowed here.
constexpr quint8 LevelsAll = 0b111;
// Bits 0 and 2 only: such a right is either withheld or given in full, with no read-only level.
constexpr quint8 LevelsNoneOrReadWrite = 0b101;

// One group row: its caption, its group in TRechte, its rights ("Caption" or
// "Caption|Property" when the property is named otherwise) and the levels they allow.
struct TRechteGruppe
{
    const char16_t *Caption;
    int Gruppe;
    std::initializer_list<const char16_t *> Rechte;
    // A mask for the whole group; buildTree copies it to each of the group's rows.
    quint8 Levels;
};

// The order here is the order in the tree. Gruppe picks the object from FRechte, so it must fit
// the properties listed beside it. A misspelt property name raises no error: Qt's setProperty
// would store the level as a dynamic property under that name, and the declared right would keep
// its old value.
const TRechteGruppe rechteBaum[] = {
    { u"Datei", 1,
        { u"Backup", u"Backup-Verwaltung|BackupVerwaltung", u"Restore", u"Datenbank Export|DBExport",
            u"Datenbank Import|DBImport" },
        LevelsNoneOrReadWrite },
    { u"Fahrschüler", 2,
        { u"Theorieunterricht", u"Prüfungstermine|Pruefungstermine",
            u"Landratsamtsanträge|Landratsamtsantraege" },
        LevelsAll },
    { u"Stammdaten", 3,
        { u"Ausbildung", u"Fahrschule", u"Fahrschueler", u"Fahrlehrer", u"Fahrzeug",
            u"Fahrprüfer|Fahrpruefer", u"Theoriethema" },
        LevelsAll },
    { u"Leitfaden", 4,
        { u"Leitfaden", u"Leitfaden Vorlage|LeitfadenVorlage",
            u"Leitfaden Vorlage Design|LeitfadenVorlageDesign" },
        LevelsAll },
    { u"Planung", 5,
        { u"Tagesplan Fahrlehrer|TagesplanFahrlehrer", u"Tagesplan Fahrzeug|TagesplanFahrzeug",
            u"Wochenplan Fahrlehrer|WochenplanFahrlehrer", u"Wochenplan Fahrzeug|WochenplanFahrzeug",
            u"Fahrstunde buchen|FahrstundeBuchen", u"Tagesnachweis" },
        LevelsAll },
    { u"Berichte", 6,
        { u"Ausbildungsliste|AusbildungList", u"ABBescheinigung Mofa|ABBescheinigungMofa",
            u"ABBescheinigung Praxis|ABBescheinigungPraxis",
            u"ABBescheinigung Praxis Bus|ABBescheinigungPraxisBus",
            u"ABBescheinigung Theorie|ABBescheinigungTheorie",
            u"ABBescheinigung Kompakt|ABBescheinigungKompakt",
            u"Teilnahmebescheinigung FS-B96|TeilnahmebescheinigungFSB96",
            u"Teilnahmebescheinigung FS-B196|TeilnahmebescheinigungFSB196",
            u"Teilnahmebescheinigung FS-B197|TeilnahmebescheinigungFSB197",
            u"Teilnahmebescheinigung LSM|TeilnahmebescheinigungLSM",
            u"Teilnahmebescheinigung EH|TeilnahmebescheinigungEH", u"Ausbildungsnachweis",
            u"Bestaetigung Schule|BestaetigungSchule" },
        LevelsNoneOrReadWrite },
    // WebModulVerwaltung has no row: it keeps the value of the stream.
    { u"Extras", 7,
        { u"Benutzerverwaltung", u"Lookupverwaltung", u"Preisverwaltung",
            u"Zusatzkostenliste|ZusatzkostenList", u"Kontoliste|KontoList", u"Buchkontoliste|BuchkontoList",
            u"Mandantenliste|MandantenList", u"Ausbildungsarten|AusbildungsartList", u"Druckeinstellungen",
            u"Einstellungen" },
        LevelsAll },
    { u"Fahrschüler Info", 8,
        { u"Allgemein", u"Status", u"Praxis", u"Theorie", u"Prüfung|Pruefung", u"Konto" }, LevelsAll },
    { u"Hauptpunkte", 9,
        { u"Übersicht|Uebersicht", u"Ausbildung", u"Buchhaltung", u"Termine", u"Aufgaben", u"Notizen",
            u"Statistik" },
        LevelsAll },
    { u"Berichtmanager", 10, { u"Standard", u"Ausbildungsvertrag", u"Landratsamtsantrag" }, LevelsAll },
};

bool isAllowed(quint8 levels, int level)
{
    // With 0b101, level 1 gives 0b10 & 1 = 0, not allowed; level 2 gives 0b1 & 1 = 1, allowed.
    return (levels >> level) & 1;
}

// The requested level, lowered until the right allows it.
int allowedLevel(quint8 levels, int level)
{
    // With 0b101, a requested 1 becomes 0 while 2 stays 2. A right is never raised above the
    // request, and the loop ends at 0 whatever the mask says.
    while (level > 0 && !isAllowed(levels, level))
        --level;
    return level;
}

// The group object of a right row. Caption rows carry no GroupRole and give nullptr, which is how
// EditRow and GroupMenuFor tell the two kinds apart. The row stores a bare pointer obtained from
// FRechte, so it may be used only while FRechte's group objects live. The cast is valid because
// buildTree stores exactly a TCustomRechte pointer as void.
TCustomRechte *groupOf(const QTreeWidgetItem *row)
{
    return static_cast<TCustomRechte *>(row->data(0, TfrmBenutzerrecht::GroupRole).value<void *>());
}

QString propNameOf(const QTreeWidgetItem *row)
{
    return row->data(0, TfrmBenutzerrecht::PropNameRole).toString();
}

quint8 levelsOf(const QTreeWidgetItem *row)
{
    return static_cast<quint8>(row->data(0, TfrmBenutzerrecht::LevelsRole).toUInt());
}

// The images of the three levels: grey, amber, green.
QIcon levelIcon(int level)
{
    // Indexed by the level, so only 0 to 2 may be passed.
    static const QColor colours[]
        = { QColor(0xa0, 0xa0, 0xa0), QColor(0xe0, 0xa0, 0x20), QColor(0x30, 0xa0, 0x40) };
    QPixmap pixmap(12, 12);
    // A new pixmap has undefined content; without this the corners around the circle would show
    // it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colours[level]);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 10, 10);
    return QIcon(pixmap);
}

} // namespace

// --- cell editor -------------------------------------------------------------------------------

TRightsEditLink::TRightsEditLink(quint8 levels)
    : FLevels(levels)
{
}

// Gives nullptr while there is no editor, which PrepareEdit and ApplyValue check.
QComboBox *TRightsEditLink::Combo() const
{
    return qobject_cast<QComboBox *>(Editor());
}

QWidget *TRightsEditLink::CreateEditor()
{
    auto *combo = new QComboBox;
    combo->setEditable(false);
    // A choice takes effect at once, not only when the edit ends. The guards ignore changes made
    // while PrepareEdit fills the list or while the edit is being closed.
    connect(combo, &QComboBox::currentIndexChanged, this, [this] {
        if (Stopping() || IsUpdating())
            return;
        bool changed = false;
        ApplyValue(changed);
        if (changed && Tree())
            Tree()->viewport()->update();
    });
    return combo;
}

// Offers only the levels the right allows and selects the current one. The level travels as item
// data because it can differ from the index: with 0b101 the item at index 1 is level 2.
void TRightsEditLink::PrepareEdit()
{
    QComboBox *combo = Combo();
    const auto *tree = qobject_cast<QTreeWidget *>(Tree());
    QTreeWidgetItem *row = tree ? tree->itemFromIndex(Node()) : nullptr;
    if (!combo || !row)
        return;
    // Adding the first item to an empty combo makes it current and emits currentIndexChanged.
    // Without the bracket, merely opening the editor would set the right to level 0.
    BeginUpdate();
    for (int level = 0; level <= 2; ++level)
        if (isAllowed(FLevels, level))
            combo->addItem(TfrmBenutzerrecht::LevelLabel(level), level);
    // A stored level the mask doesn't allow is not found: the index becomes -1, the combo shows
    // nothing and the right stays as it is until the user chooses.
    combo->setCurrentIndex(combo->findData(TfrmBenutzerrecht::LevelOf(row)));
    EndUpdate();
}

// Writes the chosen level into the group object and brings the row's text and icon in line.
// changed is set only after a real change; the early returns leave it alone, so a repeated call
// with the same level does nothing.
void TRightsEditLink::ApplyValue(bool &changed)
{
    QComboBox *combo = Combo();
    const auto *tree = qobject_cast<QTreeWidget *>(Tree());
    QTreeWidgetItem *row = tree ? tree->itemFromIndex(Node()) : nullptr;
    if (!combo || !row || combo->currentIndex() < 0)
        return;
    const int level = combo->currentData().toInt();
    if (level == TfrmBenutzerrecht::LevelOf(row))
        return;
    groupOf(row)->setProperty(propNameOf(row).toLatin1().constData(), level);
    row->setText(1, TfrmBenutzerrecht::LevelLabel(level));
    row->setIcon(0, levelIcon(level));
    changed = true;
}

// --- dialog --------------------------------------------------------------------------------------

TfrmBenutzerrecht::TfrmBenutzerrecht(QWidget *owner)
    : TfrmCustomSimpleDialog(owner)
    , edtName(new TcxTITextEdit(this))
    , edtAnmerkung(new TcxTITextEdit(this))
    , vstRechte(new QTreeWidget(this))
    , btnAllItemsRights(AddStripButton(u"btnAllItemsRights"_s, u"Alle &Einträge"_s, {}))
    , pmGroupRights(new QMenu(this))
    , pmAllItemsRights(new QMenu(this))
    , FRechte(std::make_unique<TRechte>())
    , FDelegate(new TEditLinkDelegate(vstRechte))
{
    setWindowTitle(u"Benutzerrecht"_s);
    edtName->setObjectName(u"edtName"_s);
    edtName->SetMaxLength(40);
    edtAnmerkung->setObjectName(u"edtAnmerkung"_s);
    edtAnmerkung->SetMaxLength(256);
    vstRechte->setObjectName(u"vstRechte"_s);
    vstRechte->setColumnCount(2);
    vstRechte->setHeaderLabels({ u"Rechteeintrag"_s, u"Status"_s });
    vstRechte->header()->resizeSection(0, 210);
    vstRechte->header()->resizeSection(1, 175);
    vstRechte->setAllColumnsShowFocus(true);
    // Clicks and keys open no editor by themselves; EditRow does so explicitly, after its own
    // checks.
    vstRechte->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstRechte->setContextMenuPolicy(Qt::CustomContextMenu);
    // The edited cell is in column 1, but the allowed levels are stored in column 0 of the same
    // row.
    FDelegate->OnCreateEditLink = [](QAbstractItemView *, const QModelIndex &index) {
        return std::make_unique<TRightsEditLink>(
            static_cast<quint8>(index.siblingAtColumn(0).data(LevelsRole).toUInt()));
    };
    vstRechte->setItemDelegateForColumn(1, FDelegate);
    ShowWholeGlyphRows(vstRechte);
    FDelegate->CancelOnExit = true; // OK ends the edit first, see OkClick

    btnAllItemsRights->setFixedWidth(110);
    btnAllItemsRights->SetKind(cxbkDropDown);
    btnAllItemsRights->SetDropDownMenu(pmAllItemsRights);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtName, u"Name:"_s).ControlWidth(260);
    b->AddItem(edtAnmerkung, u"Anmerkung:"_s).ControlWidth(260);
    b->AddItem(vstRechte, {}).ControlHeight(320).AlignVertClient().AlignHorzClient();
    b->EndGroup();
    b->FormSizeable();

    // Moving to a right row opens its level for editing, once the move is done.
    connect(vstRechte, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *row) {
        // By the time this runs, the selection may have moved on or buildTree may have deleted the
        // row. The pointer is therefore only compared with the current item before any use, and an
        // outdated request is dropped. With the dialog as context, Qt also drops the call once the
        // dialog is gone.
        QTimer::singleShot(0, this, [this, row] {
            if (vstRechte->currentItem() == row)
                RunGuarded([&] { EditRow(row); });
        });
    });
    connect(vstRechte, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *row) { EditRow(row); });
    connect(vstRechte, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // No menu opens over right rows, over empty space or in read-only mode. The position is in
        // viewport coordinates, hence the mapping through the viewport.
        if (QMenu *menu = GroupMenuFor(vstRechte->itemAt(pos)))
            menu->popup(vstRechte->viewport()->mapToGlobal(pos));
    });
}

TfrmBenutzerrecht::~TfrmBenutzerrecht() = default;

QString TfrmBenutzerrecht::LevelLabel(int level)
{
    switch (level) {
    case arRead:
        return u"Nur Lesen"_s;
    case arReadWrite:
        return u"Lesen und Schreiben"_s;
    default:
        return u"-- Keine Rechte --"_s;
    }
}

// Reads the level from the group object each time, so the tree keeps no second copy that could go
// stale. Caption rows give arNone.
int TfrmBenutzerrecht::LevelOf(const QTreeWidgetItem *row)
{
    const TCustomRechte *group = groupOf(row);
    return group ? group->property(propNameOf(row).toLatin1().constData()).toInt() : arNone;
}

void TfrmBenutzerrecht::FormCreate()
{
    StorePlacementIn(u"Benutzerrecht"_s);
    const auto addItems = [](QMenu *menu, const QString &prefix) {
        // Here -1 is no level but the place of the separator, which sets the withdrawal of rights
        // apart from the two grants.
        for (const int level : { 1, 2, -1, 0 }) {
            if (level < 0) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(prefix + LevelLabel(level));
            action->setData(level);
        }
    };
    addItems(pmGroupRights, u"Gruppe: "_s);
    addItems(pmAllItemsRights, {});
    // popup() returns before the user has chosen, so the group is remembered in FGroupMenuRow by
    // GroupMenuFor and read here.
    connect(pmGroupRights, &QMenu::triggered, this, [this](QAction *action) {
        if (FGroupMenuRow)
            RunGuarded([&] { SetRights(FGroupMenuRow, action->data().toInt()); });
    });
    // nullptr in place of a group row means all groups.
    connect(pmAllItemsRights, &QMenu::triggered, this,
        [this](QAction *action) { RunGuarded([&] { SetRights(nullptr, action->data().toInt()); }); });
}

void TfrmBenutzerrecht::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDialog::SetDataObject(value);
    auto *recht = qobject_cast<TBenutzerrecht *>(EditCopy());
    if (!recht)
        return;
    edtName->DataBinding()->Bind(recht, u"Name"_s);
    edtAnmerkung->DataBinding()->Bind(recht, u"Bemerkung"_s);
    // Clears the rights of a profile shown before. A profile with an empty stream then shows the
    // reset state and not its predecessor's levels.
    FRechte->Reset();
    if (!recht->RechteStream().isEmpty())
        FRechte->SetAsEncodedString(recht->RechteStream());
    // Built only after decoding, because the rows take their level texts and icons from FRechte as
    // they are made.
    buildTree();
}

void TfrmBenutzerrecht::buildTree()
{
    vstRechte->clear();
    for (const TRechteGruppe &g : rechteBaum) {
        // The caption row gets no roles, and the missing GroupRole is what marks it as a group.
        auto *groupRow = new QTreeWidgetItem(vstRechte, { QString::fromUtf16(g.Caption) });
        for (int c = 0; c < 2; ++c)
            groupRow->setBackground(c, palette().button());
        TCustomRechte *group = FRechte->Gruppe(g.Gruppe);
        for (const char16_t *recht : g.Rechte) {
            // "Prüfung|Pruefung" gives the caption "Prüfung" and the property "Pruefung". "Backup"
            // has no separator, so first and last are the same part.
            const QStringList parts = QString::fromUtf16(recht).split(u'|');
            auto *row = new QTreeWidgetItem(groupRow, { parts.first() });
            row->setData(0, PropNameRole, parts.last());
            row->setData(0, GroupRole, QVariant::fromValue(static_cast<void *>(group)));
            row->setData(0, LevelsRole, g.Levels);
            // Tree widget items are not editable by default, and edit() would refuse them.
            row->setFlags(row->flags() | Qt::ItemIsEditable);
            // Must follow the roles, since the level is read through them.
            refreshRow(row);
        }
    }
    vstRechte->expandAll();
    // every entry whole, both columns beside the vertical scroll bar
    vstRechte->resizeColumnToContents(0);
    // At least 210 pixels: contents of 180 give 210, contents of 260 give 260.
    vstRechte->setColumnWidth(0, std::max(210, vstRechte->columnWidth(0)));
    // A header of 435, a frame of 1 on each side and a scroll bar of 16 give a minimum of 435 + 2
    // + 16 = 453, so the columns fit without horizontal scrolling.
    vstRechte->setMinimumWidth(vstRechte->header()->length() + 2 * vstRechte->frameWidth()
        + vstRechte->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void TfrmBenutzerrecht::refreshRow(QTreeWidgetItem *row)
{
    const int level = LevelOf(row);
    row->setText(1, LevelLabel(level));
    row->setIcon(0, levelIcon(level));
}

void TfrmBenutzerrecht::showEvent(QShowEvent *event)
{
    TfrmCustomSimpleDialog::showEvent(event);
    // Groups the user has collapsed are open again at the next show.
    vstRechte->expandAll();
}

void TfrmBenutzerrecht::SetReadOnly(bool value)
{
    TfrmCustomSimpleDialog::SetReadOnly(value);
    // An editor still open could go on changing levels, so it is closed when the dialog becomes
    // read-only. The menus need no such step: GroupMenuFor and SetRights check ReadOnly
    // themselves.
    if (value)
        endEdit();
    btnAllItemsRights->setEnabled(!value);
}

void TfrmBenutzerrecht::endEdit()
{
    FDelegate->EndActiveEdit();
}

TRightsEditLink *TfrmBenutzerrecht::ActiveEditLink() const
{
    return qobject_cast<TRightsEditLink *>(FDelegate->ActiveLink());
}

// Opens the level editor of a right row, for the deferred selection handler as well as for a
// double click. Null, caption rows and read-only mode are ignored, so callers need no checks of
// their own.
void TfrmBenutzerrecht::EditRow(QTreeWidgetItem *row)
{
    if (!row || !groupOf(row) || ReadOnly())
        return;
    // The previous edit ends before another cell becomes current, so that at most one link is
    // active.
    endEdit();
    vstRechte->setCurrentItem(row, 1);
    vstRechte->edit(vstRechte->indexFromItem(row, 1));
}

// The counterpart of EditRow: it accepts only caption rows. It also records the row for the menu's
// handler, so it must be called before the menu is shown.
QMenu *TfrmBenutzerrecht::GroupMenuFor(QTreeWidgetItem *row)
{
    if (!row || groupOf(row) || ReadOnly())
        return nullptr;
    endEdit();
    FGroupMenuRow = row;
    return pmGroupRights;
}

// Sets the rights of one group, or of all groups when groupRow is nullptr, to the requested level
// or the nearest lower one allowed. Level 1 for all gives read-only in "Planung" (0b111) but none
// in "Datei" and "Berichte" (0b101); level 2 reaches every right in full.
void TfrmBenutzerrecht::SetRights(QTreeWidgetItem *groupRow, int level)
{
    if (ReadOnly())
        return;
    // An open combo would go on showing the level from before the change.
    endEdit();
    QList<QTreeWidgetItem *> groups;
    if (groupRow)
        groups << groupRow;
    else
        for (int i = 0; i < vstRechte->topLevelItemCount(); ++i)
            groups << vstRechte->topLevelItem(i);
    // Painting is held back until all rows are done, so the tree repaints once and not row by row.
    vstRechte->setUpdatesEnabled(false);
    for (QTreeWidgetItem *group : groups)
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem *row = group->child(i);
            groupOf(row)->setProperty(
                propNameOf(row).toLatin1().constData(), allowedLevel(levelsOf(row), level));
            refreshRow(row);
        }
    vstRechte->setUpdatesEnabled(true);
}

// Requires a name that no other profile in the list bears; the comparison is exact, including
// case. The built-in administrator profile is in that list, so its name is taken too.
bool TfrmBenutzerrecht::ValidateInput()
{
    const auto *recht = qobject_cast<const TBenutzerrecht *>(EditCopy());
    if (!recht)
        return true;
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    if (recht->Name().isEmpty()) {
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Name"_s });
    } else if (dmBerechtigung) {
        const TBenutzerrechtList *liste = dmBerechtigung->Benutzerrechte;
        for (int i = 0; i < liste->Count(); ++i) {
            const TBenutzerrecht *anderes = liste->GetItems(i);
            // The list also holds the profile being edited; comparing OIDs keeps it from clashing
            // with its own unchanged name.
            if (anderes->Name() == recht->Name() && anderes->OIDAsString() != recht->OIDAsString()) {
                msg.AddBullet(u"Es gibt schon ein Benutzerrecht mit gleichen Namen!"_s);
                // One clash is enough; more of them would only repeat the same bullet.
                break;
            }
        }
    }
    if (msg.BulletCount() == 0)
        return true;
    msg.ShowError();
    return false;
}

// Ends the open edit first, then encodes FRechte into the copy and only then calls the inherited
// step. In any other order that step would work with a copy that still has the old rights.
void TfrmBenutzerrecht::OkClick()
{
    endEdit();
    if (auto *recht = qobject_cast<TBenutzerrecht *>(EditCopy()))
        recht->SetRechteStream(FRechte->GetAsEncodedString());
    TfrmCustomSimpleDialog::OkClick();
}
