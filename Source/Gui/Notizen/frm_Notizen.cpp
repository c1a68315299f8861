/*
 * Shows the cached note list of the data module in a list frame, with a search over the subjects
 * and a footer count. The list belongs to the cache, so the view is detached from it before a
 * reread and before the module goes. Inserting and editing both run the note dialog through
 * EditAndSave and then refresh the count. A search changes only the selection and the current row;
 * it filters nothing out.
 */
#include "Gui/Notizen/frm_Notizen.h"

#include "Core/u_Utilities.h"
#include "Core/u_ViewManager.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Notizen/frm_Notiz.h"
#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Models/u_NotizBOM.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ItemRows.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Section and prefix together name the stored column widths. InitMainModule loads and the
// destructor saves with the same pair, so change them only together.
constexpr auto ColumnWidthSection = u"Notizen";
constexpr auto ColumnWidthPrefix = u"Base";
constexpr int RecentSearchCount = 10;
// Room for "dd.mm.yyyy - hh:nn" in the list's font.
constexpr int DateColumnWidth = 130;

} // namespace

QString NotizGeaendertText(TDateTime erstelltAm, TDateTime geaendertAm)
{
    // Both tests must hold. A note created on Monday at 10:15 and changed on Tuesday at 10:15 has
    // the same time of day but another day, so its change time is shown.
    if (IsSameCalendarDay(erstelltAm, geaendertAm) && IsSameTimeOfDay(erstelltAm, geaendertAm))
        return {};
    return FormatDateTime(u"dd.mm.yyyy - hh:nn"_s, geaendertAm);
}

TfrmNotizen::TfrmNotizen(QWidget *owner)
    : TfrmCustomMainModule(owner)
    , tbSuche(new QToolBar(this))
    , lblSuche(new QLabel(u"Suche im Betreff:"_s, this))
    , edtSuchbegriff(new QComboBox(this))
    , tbtnSuche(new QToolButton(this))
    , fmNotizen(TfmCustomModule::Create<TfmCustomListFrame>(this))
    , lblFooterText(new QLabel(this))
{
    setObjectName(u"frmNotizen"_s);
    tbSuche->setObjectName(u"tbSuche"_s);
    SetToolBarTabStops(tbSuche);
    tbSuche->setMovable(false);
    lblSuche->setContentsMargins(4, 0, 4, 0);
    lblSuche->setBuddy(edtSuchbegriff);
    edtSuchbegriff->setObjectName(u"edtSuchbegriff"_s);
    edtSuchbegriff->setEditable(true);
    ShowWholeGlyphRows(edtSuchbegriff->view());
    // The box must not add entries itself; rememberSearchText keeps their order and number.
    edtSuchbegriff->setInsertPolicy(QComboBox::NoInsert);
    edtSuchbegriff->setMinimumContentsLength(24);
    edtSuchbegriff->setToolTip(u"Strg+Eingabe startet die Suche"_s);
    // In an editable box the inner line edit receives the keys, so the filter sits there and not
    // on the box.
    edtSuchbegriff->lineEdit()->installEventFilter(this);
    tbtnSuche->setObjectName(u"tbtnSuche"_s);
    tbtnSuche->setText(u"&Suche starten"_s);
    tbtnSuche->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbSuche->addWidget(lblSuche);
    tbSuche->addWidget(edtSuchbegriff);
    tbSuche->addWidget(tbtnSuche);
    connect(tbtnSuche, &QToolButton::clicked, this, [this] { tbtnSucheClick(); });

    fmNotizen->setObjectName(u"fmNotizen"_s);
    TtiVTListView *list = fmNotizen->vlvList;
    list->AddColumn(u"Betreff"_s, u"Betreff"_s, 452);
    TListColumn erstellt;
    erstellt.Caption = u"Erstellt am..."_s;
    erstellt.FieldName = u"ErstelltAm"_s;
    erstellt.Width = DateColumnWidth;
    erstellt.Kind = lckDate;
    erstellt.DisplayMask = u"dd.mm.yyyy - hh:nn"_s;
    list->AddColumn(erstellt);
    TListColumn geaendert;
    geaendert.Caption = u"Geändert am..."_s;
    geaendert.Width = DateColumnWidth;
    // This column has no field name; its text is worked out from two times of the note.
    geaendert.Derive = [](const TPerObjAbs *obj) {
        const auto *notiz = qobject_cast<const TNotiz *>(obj);
        return notiz ? NotizGeaendertText(notiz->ErstelltAm(), notiz->GeaendertAm()) : QString();
    };
    // by the time, not by its text (which starts with the day)
    geaendert.SortKey = [](const TPerObjAbs *obj) {
        // A note with an empty cell still sorts by its change time. An object that is no note
        // sorts as 0.
        const auto *notiz = qobject_cast<const TNotiz *>(obj);
        return TSortKey::Number(notiz ? notiz->GeaendertAm() : 0);
    };
    list->AddColumn(geaendert);
    list->SetMultiSelect(true);
    list->OnItemInsert = [this](TtiVTListView *) { fmNotizen_vlvListItemInsert(); };
    list->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *item) {
        fmNotizen_vlvListItemEdit(qobject_cast<TNotiz *>(item));
    };
    fmNotizen->OnListChanged = [this](TfmCustomListFrame *) { UpdateActions(); };
    connect(list, &TtiVTListView::ListChanged, this, &TfrmNotizen::UpdateActions);

    lblFooterText->setObjectName(u"lblFooterText"_s);
    lblFooterText->setContentsMargins(4, 2, 4, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbSuche);
    layout->addWidget(fmNotizen, 1);
    layout->addWidget(lblFooterText);
}

TfrmNotizen::~TfrmNotizen()
{
    // The children still exist in the destructor body, so the widths can be read here. The notes
    // are let go first, as the view does not own the cached list.
    fmNotizen->vlvList->SetData(nullptr);
    ViewManager().ListView().SaveColumnWidths(
        fmNotizen->vlvList, QString::fromUtf16(ColumnWidthSection), QString::fromUtf16(ColumnWidthPrefix));
}

TNotizList *TfrmNotizen::notes() const
{
    TdmDataBase *dm = TdmDataBase::Instance();
    // Null without a data module; UpdateActions then counts 0.
    return dm ? dm->Cached<TNotizList>() : nullptr;
}

void TfrmNotizen::InitMainModule()
{
    TtiVTListView *list = fmNotizen->vlvList;
    // Column 1 is the creation time, by the order of AddColumn in the constructor. The model's
    // sort and the header's arrow are set separately and have to name the same column and
    // direction.
    list->Model()->SetSort(1, Qt::AscendingOrder);
    list->Tree()->header()->setSortIndicator(1, Qt::AscendingOrder);
    ViewManager().UseBandColors(list);
    fmNotizen->SetDataObject(notes());
    ViewManager().ListView().LoadColumnWidths(
        list, QString::fromUtf16(ColumnWidthSection), QString::fromUtf16(ColumnWidthPrefix));
    UpdateActions();
}

void TfrmNotizen::SetReadOnly(bool value)
{
    TfrmCustomMainModule::SetReadOnly(value);
    fmNotizen->SetReadOnly(value);
    SetListViewReadOnly(fmNotizen->vlvList, value);
}

void TfrmNotizen::MainModuleShowing()
{
    TNotizList *list = notes();
    TtiVTListView *view = fmNotizen->vlvList;
    // Notes stored elsewhere in the meantime show as well; a new note whose save failed
    // stays in the list, still to be stored.
    view->BeginUpdate();
    // Reading can replace the objects behind the rows, so the view must not hold the list
    // meanwhile. It gets the list back before EndUpdate.
    view->SetData(nullptr);
    ReadListKeepingUnsaved(list);
    view->SetData(list);
    view->EndUpdate();
    view->Refresh();
    UpdateActions();
}

void TfrmNotizen::UpdateActions()
{
    const TNotizList *list = notes();
    lblFooterText->setText(Format(u"Anzahl der Einträge: %d"_s, { list ? list->Count() : 0 }));
    fmNotizen->UpdateActions();
}

void TfrmNotizen::tbtnSucheClick()
{
    const QString text = edtSuchbegriff->currentText();
    if (text.isEmpty())
        return;
    rememberSearchText(text);
    TtiVTListView *view = fmNotizen->vlvList;
    // Both sides are put in upper case, so "prüf" finds "Prüfung" and "PRÜFUNG".
    const QString wanted = text.toUpper();
    QItemSelection hits;
    int first = -1;
    view->BeginUpdate();
    view->ClearFocus();
    for (int row = 0; row < view->RowCount(); ++row) {
        const auto *notiz = qobject_cast<const TNotiz *>(view->ObjectAt(row));
        if (!notiz || !notiz->Betreff().toUpper().contains(wanted))
            continue;
        const QModelIndex index = view->Model()->index(row, 0);
        // The hits are only collected here, one index per row, and selected together after the
        // loop.
        hits.select(index, index);
        if (first < 0)
            first = row;
    }
    QItemSelectionModel *selection = view->Tree()->selectionModel();
    if (first >= 0) {
        // NoUpdate moves the current row to the first hit without touching the selection, which is
        // replaced as a whole below.
        selection->setCurrentIndex(view->Model()->index(first, 0), QItemSelectionModel::NoUpdate);
        view->Tree()->scrollTo(view->Model()->index(first, 0));
    }
    // ClearAndSelect drops the former selection, so a search without hits leaves nothing selected.
    // Rows widens each index from column 0 to its full row.
    selection->select(hits, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->EndUpdate();
    fmNotizen->UpdateActions();
}

// Keeps the latest search text on top, without duplicates. With the entries A, B, C a search for C
// finds index 2, removes it and inserts it at 0, giving C, A, B. The match respects case, so
// "Test" and "test" are two entries. An eleventh text pushes out the last one.
void TfrmNotizen::rememberSearchText(const QString &text)
{
    const int known = edtSuchbegriff->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (known == 0)
        return;
    if (known > 0)
        edtSuchbegriff->removeItem(known);
    edtSuchbegriff->insertItem(0, text);
    while (edtSuchbegriff->count() > RecentSearchCount)
        edtSuchbegriff->removeItem(edtSuchbegriff->count() - 1);
    // Removing and inserting can change what the box shows, so the text just searched is made
    // current again.
    edtSuchbegriff->setCurrentIndex(0);
}

bool TfrmNotizen::eventFilter(QObject *watched, QEvent *event)
{
    // Enter (also with Ctrl) in the search box starts the search.
    if (watched == edtSuchbegriff->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // An exception must not pass through Qt's event delivery, so the search runs guarded.
            // Returning true ends the key press here, and the line edit does not handle it as
            // well.
            RunGuarded([this] { tbtnSucheClick(); });
            return true;
        }
    }
    return TfrmCustomMainModule::eventFilter(watched, event);
}

void TfrmNotizen::fmNotizen_vlvListItemInsert()
{
    // The pointer owns the new note until the list takes it; after a cancel it is freed on return.
    // The state posCreate also tells the note dialog to set no change time.
    auto neu = std::make_unique<TNotiz>();
    neu->SetObjectState(posCreate);
    // a refused save opens the dialog again with the input; only a stored one is listed
    if (!EditAndSave(
            neu.get(), [](TPerObjAbs *obj) { return TfrmCustomDialog::Execute<TfrmNotiz>(obj, false); }))
        return;
    fmNotizen->vlvList->AddObject(neu.release()); // the list owns it from here
    UpdateActions();
}

void TfrmNotizen::fmNotizen_vlvListItemEdit(TNotiz *notiz)
{
    // Null when the edited row holds no note, as the caller casts the object.
    if (!notiz)
        return;
    // In a read-only module the dialog still opens, but only for viewing.
    EditAndSave(
        notiz, [this](TPerObjAbs *obj) { return TfrmCustomDialog::Execute<TfrmNotiz>(obj, ReadOnly()); });
    // also after a cancel: a note deleted elsewhere has left the list
    fmNotizen->vlvList->Refresh();
    UpdateActions();
}
