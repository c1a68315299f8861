/*
 * Shows the trainings of the chosen schools and training types, lets the user mark them and prints
 * the marked ones as a contact list. The marks live in FIndex under the training's OID and not in
 * the rows: flag 0 is a mark set by hand, flag 1 one that comes from a chosen instructor.
 * RefreshList rebuilds the rows from the filter sets, and UpdateChecks then paints the marks onto
 * them. All handlers change FIndex first and repaint afterwards. BeginUpdate and EndUpdate keep
 * the dialog's own changes from being taken for the user's.
 */
#include "Gui/Stammdaten/frm_FahrschuelerKontaktliste.h"

#include "Core/u_Utilities.h"
#include "Core/u_ViewManager.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOFahrschuelerKontakt.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/ItemRows.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Roles from Qt::UserRole upwards are free for the application, so the OID stays hidden from
// display, sorting and check state.
constexpr int OIDRole = Qt::UserRole + 1;

// Null without a data module or list; otherwise the list has been through EnsureRead.
template <class L> L *cached()
{
    TdmDataBase *dm = TdmDataBase::Instance();
    L *list = dm ? dm->Cached<L>() : nullptr;
    if (list)
        EnsureRead(list);
    return list;
}

// Collects the OIDs of the ticked items; an item whose tag holds no TPerObjAbs is passed over.
QSet<QString> checkedOIDs(const TcxCheckComboBox *combo)
{
    QSet<QString> oids;
    for (int i = 0; i < combo->ItemCount(); ++i)
        if (combo->ItemChecked(i))
            if (auto *obj = qobject_cast<TPerObjAbs *>(combo->ItemTag(i).value<QObject *>()))
                oids.insert(obj->OID().AsString());
    return oids;
}

TcxCheckComboBox *checkCombo(const QString &name, QWidget *parent)
{
    auto *combo = new TcxCheckComboBox(parent);
    combo->setObjectName(name);
    // PrintPreview replaces exactly this text in the instructors' names, so both places must
    // change together.
    combo->Delimiter = u" | "_s;
    return combo;
}

// Loading and saving the widths must use the same prefix, or the saved ones are not found again.
const QString ColumnWidthPrefix = u"LVSelection"_s;

constexpr int GeburtsdatumRole = Qt::UserRole + 2;

// A row that sorts its birth date by the date, not by its text (which starts with the day).
class KontaktRow : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares the stored dates when sorting by column 1, and the text otherwise. As text,
    // 01.02.2001 would come before 05.01.1999 because of its day; as numbers the earlier date
    // comes first. A row outside a tree counts as sorted by column 0.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column != 1)
            return QTreeWidgetItem::operator<(other);
        return data(1, GeburtsdatumRole).toDouble() < other.data(1, GeburtsdatumRole).toDouble();
    }
};

} // namespace

TfrmFahrschuelerKontaktliste::TfrmFahrschuelerKontaktliste(QWidget *owner)
    : TfrmCustomDialog(owner)
    , ccbFahrschule(checkCombo(u"ccbFahrschule"_s, this))
    , ccbAusbildungsart(checkCombo(u"ccbAusbildungsart"_s, this))
    , vlvList(new QTreeWidget(this))
    , btnMarkierung(new TcxButton(u"Markierung"_s, this))
    , actAlleMarkieren(new QAction(u"Alle Einträge markieren"_s, this))
    , actMarkierungAufheben(new QAction(u"Markierung(en) aufheben"_s, this))
    , ccbFahrlehrer(checkCombo(u"ccbFahrlehrer"_s, this))
    , memKopfzeile(new TcxMemo(this))
    , btnPreview(new TcxButton(u"&Vorschau..."_s, this))
{
    ShowWholeGlyphRows(vlvList);
    setWindowTitle(u"Kontaktliste"_s);
    btnCancel->setText(u"&Schließen"_s);
    vlvList->setObjectName(u"vlvList"_s);
    vlvList->setHeaderLabels({ u"Fahrschüler"_s, u"Geb.datum"_s, u"Ausbildungsart"_s });
    vlvList->setRootIsDecorated(false);
    vlvList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vlvList->setColumnWidth(0, 200);
    vlvList->setColumnWidth(1, 90);
    vlvList->setSortingEnabled(true);
    vlvList->sortByColumn(0, Qt::AscendingOrder);
    memKopfzeile->setObjectName(u"memKopfzeile"_s);
    btnPreview->setObjectName(u"btnPreview"_s);
    btnPreview->OnClick = [this] { PrintPreview(); };

    auto *markMenu = new QMenu(this);
    markMenu->addAction(actAlleMarkieren);
    markMenu->addAction(actMarkierungAufheben);
    btnMarkierung->setObjectName(u"btnMarkierung"_s);
    btnMarkierung->SetDropDownMenu(markMenu);
    connect(actAlleMarkieren, &QAction::triggered, this, [this] { MarkAll(true); });
    connect(actMarkierungAufheben, &QAction::triggered, this, [this] { MarkAll(false); });
    connect(markMenu, &QMenu::aboutToShow, this, [this] {
        // Counts only marks set by hand. With five rows, two ticked by hand and one marked through
        // an instructor, the count is 2 and both actions are enabled; with instructor marks alone
        // there is nothing to lift, so the second is disabled.
        int checked = 0;
        for (int i = 0; i < vlvList->topLevelItemCount(); ++i)
            checked += vlvList->topLevelItem(i)->checkState(0) == Qt::Checked;
        actAlleMarkieren->setEnabled(checked < vlvList->topLevelItemCount());
        actMarkierungAufheben->setEnabled(checked > 0);
    });

    // Each combo's mark button ticks or unticks all and runs its change once.
    for (TcxCheckComboBox *combo : { ccbFahrschule, ccbAusbildungsart, ccbFahrlehrer }) {
        auto *menu = new QMenu(this);
        QAction *all = menu->addAction(u"Alle Einträge markieren"_s);
        QAction *none = menu->addAction(u"Markierung(en) aufheben"_s);
        // The signal is sent after EndUpdate because the handlers below return while an update is
        // running; sent any earlier it would have no effect.
        auto markAll = [this, combo](bool mark) {
            BeginUpdate();
            combo->SetAllChecked(mark);
            EndUpdate();
            Q_EMIT combo->EditValueChanged();
        };
        connect(all, &QAction::triggered, this, [markAll] { markAll(true); });
        connect(none, &QAction::triggered, this, [markAll] { markAll(false); });
        AddMarkItemsButton(combo, [combo, menu](int) { PopupMenuBelowEdit(combo, menu); });
    }
    for (TcxCheckComboBox *combo : { ccbFahrschule, ccbAusbildungsart })
        connect(combo, &TcxCustomEdit::EditValueChanged, this, [this] {
            if (IsUpdating())
                return;
            // RefreshList filters by these two sets and not by the combos, so they must be taken
            // over before it runs.
            FFahrschulen = checkedOIDs(ccbFahrschule);
            FAusbildungsarten = checkedOIDs(ccbAusbildungsart);
            RefreshList();
        });
    // Instructors do not filter the rows; their choice only changes the marks.
    connect(ccbFahrlehrer, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (!IsUpdating())
            fahrlehrerChanged();
    });
    // Qt sends itemChanged for changes made by code as well. Without the check, UpdateChecks would
    // call rowChanged for its own ticks, which calls UpdateChecks again.
    connect(vlvList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *row) {
        if (!IsUpdating())
            rowChanged(row);
    });

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(ccbFahrschule, u"Fahrschule(n):"_s).ControlWidth(300);
    b->AddItem(ccbAusbildungsart, u"Ausbild.art(en):"_s).ControlWidth(300);
    b->AddItem(vlvList, {}).ControlHeight(240).AlignVertClient().AlignHorzClient();
    b->AddItem(btnMarkierung, {}).ControlWidth(100).AlignHorz(ahLeft);
    b->AddItem(ccbFahrlehrer, u"Zuordnung Fahrlehrer:"_s).ControlWidth(300);
    b->AddItem(memKopfzeile, u"Kopfzeile der Druckliste:"_s).CaptionTop().ControlHeight(50);
    b->EndGroup();
    b->FormSizeable();
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());
    AddStripButton(btnPreview);
}

void TfrmFahrschuelerKontaktliste::FormCreate()
{
    StorePlacementIn(u"FahrschuelerKontaktliste"_s);
}

void TfrmFahrschuelerKontaktliste::showEvent(QShowEvent *event)
{
    TfrmCustomDialog::showEvent(event);
    ViewManager().ListView().LoadColumnWidths(vlvList, FormStorage->IniSection, ColumnWidthPrefix);
}

void TfrmFahrschuelerKontaktliste::hideEvent(QHideEvent *event)
{
    // Saved before the inherited call, while the dialog still handles its hiding; showEvent
    // restores the widths in the opposite order.
    ViewManager().ListView().SaveColumnWidths(vlvList, FormStorage->IniSection, ColumnWidthPrefix);
    TfrmCustomDialog::hideEvent(event);
}

QString TfrmFahrschuelerKontaktliste::RowOID(const QTreeWidgetItem *row)
{
    // A missing row gives an empty OID instead of failing.
    return row ? row->data(0, OIDRole).toString() : QString();
}

void TfrmFahrschuelerKontaktliste::SetDataObject(QObject *value)
{
    TfrmCustomDialog::SetDataObject(value);
    // These two calls are made for the reading alone, their results are not used; it happens
    // before the rows are built.
    cached<TAusbildungList>();
    cached<TFahrschuelerList>();
    // Filling the combos would otherwise run their handlers with half-filled choices. As the
    // handlers are held off, the sets and the list are brought up to date by hand afterwards.
    BeginUpdate();
    FillCheckComboBoxFromList(ccbFahrschule, cached<TFahrschuleList>(), true);
    FillCheckComboBoxFromList(ccbAusbildungsart, cached<TAusbildungsartList>(), true);
    FillCheckComboBoxFromList(ccbFahrlehrer, cached<TFahrlehrerList>(), false);
    for (TcxCheckComboBox *combo : { ccbFahrschule, ccbAusbildungsart, ccbFahrlehrer })
        SetCheckComboDropDownRows(combo, combo->ItemCount());
    EndUpdate();
    FFahrschulen = checkedOIDs(ccbFahrschule);
    FAusbildungsarten = checkedOIDs(ccbAusbildungsart);
    RefreshList();
}

// A training is shown only if both its school and its type are ticked, so a combo with nothing
// ticked leaves the list empty. The rows are made anew each time, yet no mark is lost: those of
// rows filtered out stay in FIndex and come back with the row.
void TfrmFahrschuelerKontaktliste::RefreshList()
{
    TAusbildungList *ausbildungen = cached<TAusbildungList>();
    BeginUpdate();
    vlvList->clear();
    for (int i = 0; ausbildungen && i < ausbildungen->Count(); ++i) {
        const TAusbildung *a = ausbildungen->Items(i);
        if (!FFahrschulen.contains(a->FahrschuleOID()) || !FAusbildungsarten.contains(a->AusbildungsartOID()))
            continue;
        auto *row = new KontaktRow(QStringList { a->FahrschuelerCaption(),
            DateToDisplayStr(a->FahrschuelerGeburtsdatum()), a->GetAusbildungsartCaption() });
        row->setData(0, OIDRole, a->OIDAsString());
        row->setData(1, GeburtsdatumRole, a->FahrschuelerGeburtsdatum());
        // A tree item shows a check box only once a check state is set; the real one follows in
        // UpdateChecks.
        row->setCheckState(0, Qt::Unchecked);
        vlvList->addTopLevelItem(row);
    }
    EndUpdate();
    UpdateChecks();
}

// Shows FIndex in the rows: no mark is unticked, flag 0 ticked, any other flag partially ticked.
// The selection is dropped, so the next click on a box affects only its own row unless rows are
// selected again.
void TfrmFahrschuelerKontaktliste::UpdateChecks()
{
    BeginUpdate();
    vlvList->clearSelection();
    for (int i = 0; i < vlvList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = vlvList->topLevelItem(i);
        int flag = 0;
        const bool marked = FIndex.GetFlag(RowOID(row), flag);
        row->setCheckState(0, !marked ? Qt::Unchecked : flag == 0 ? Qt::Checked : Qt::PartiallyChecked);
    }
    EndUpdate();
}

// Carries a click on a check box into FIndex. If the clicked row belongs to the selection, all
// selected rows take its new state; otherwise only that row does. With three rows selected,
// ticking one marks all three.
void TfrmFahrschuelerKontaktliste::rowChanged(QTreeWidgetItem *row)
{
    int flag = 0;
    const QString oid = RowOID(row);
    // A row marked through an instructor stays so.
    if (FIndex.GetFlag(oid, flag) && flag == 1) {
        // The click has already changed the box, so it is painted back from FIndex.
        UpdateChecks();
        return;
    }
    const bool mark = row->checkState(0) == Qt::Checked;
    QList<QTreeWidgetItem *> rows = vlvList->selectedItems();
    if (!rows.contains(row))
        rows = { row };
    for (QTreeWidgetItem *r : rows) {
        // Rows in the selection that are marked through an instructor are left out, whether
        // ticking or unticking.
        if (FIndex.GetFlag(RowOID(r), flag) && flag == 1)
            continue;
        if (mark)
            FIndex.SetFlag(RowOID(r), 0);
        else
            FIndex.Remove(RowOID(r));
    }
    UpdateChecks();
}

// Affects the shown rows only; marks of trainings filtered out are kept. Marking leaves existing
// marks alone, so an instructor's flag 1 is not turned into 0, and clearing removes flag 0 only.
void TfrmFahrschuelerKontaktliste::MarkAll(bool mark)
{
    for (int i = 0; i < vlvList->topLevelItemCount(); ++i) {
        const QString oid = RowOID(vlvList->topLevelItem(i));
        int flag = 0;
        const bool marked = FIndex.GetFlag(oid, flag);
        if (mark && !marked)
            FIndex.SetFlag(oid, 0);
        else if (!mark && marked && flag == 0)
            FIndex.Remove(oid);
    }
    UpdateChecks();
}

// Repaints after a failure too, so that the boxes match what FIndex holds by then.
void TfrmFahrschuelerKontaktliste::fahrlehrerChanged()
{
    try {
        FIndex.LoadAssignments(checkedOIDs(ccbFahrlehrer).values());
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
    }
    UpdateChecks();
}

void TfrmFahrschuelerKontaktliste::PrintPreview()
{
    TdmReport *report = TdmReport::Instance();
    TAusbildungList *ausbildungen = cached<TAusbildungList>();
    if (!report || !ausbildungen)
        return;
    // The paper shows the trainings, the instructors' marks and the learners as stored, in the
    // choice and order the list shows: the rows are made again from the lists read now.
    TfrmCustomDialog::UseCachedLists();
    try {
        FIndex.LoadAssignments(checkedOIDs(ccbFahrlehrer).values());
    } catch (const Exception &e) {
        // Without the instructors' marks nothing is printed, but the rows are still rebuilt, as
        // the lists were renewed just before.
        RefreshList();
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    RefreshList();
    // Declared outside the try block, as the report is prepared from its address and shown further
    // down.
    TPerObjList kontakte;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        for (int i = 0; i < vlvList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = vlvList->topLevelItem(i);
            // Partially ticked rows pass as well: marks by hand and marks through an instructor
            // are both printed.
            if (row->checkState(0) == Qt::Unchecked)
                continue;
            const auto *a = qobject_cast<const TAusbildung *>(ausbildungen->Find(RowOID(row)));
            if (!a)
                continue;
            // the cached list holds the names only: the address is read with the learner's row
            TFahrschueler s;
            s.SetOIDAsString(a->FahrschuelerOID());
            if (!s.ReadRow())
                continue; // deleted meanwhile
            auto *k = new TRDOFahrschuelerKontakt;
            k->SetSchuelerName(s.Caption());
            k->SetSchuelerVorname(s.Vorname());
            k->SetSchuelerNachname(s.Nachname());
            k->SetSchuelerAnschrift(s.GetAnschrift());
            // The format asks for day and month without the year.
            k->SetSchuelerGeburtstag(FormatDateValue(u"dd/ mmm/"_s, s.Geburtsdatum()));
            k->SetSchuelerTelefon(s.Telefon1());
            k->SetSchuelerMobiltelefon(s.Mobiltelefon());
            k->SetSchuelerKlassenBeantragt(KlassenManager().GetKlassenText(a->KlassenBeantragt()));
            k->SetAnmeldedatum(a->Anmeldedatum());
            k->SetAusbildungsart(a->GetAusbildungsartCaption());
            kontakte.Add(k);
        }
    } catch (const Exception &e) {
        // Override cursors pile up in Qt, so each way out of the loop needs exactly one restore.
        // Here it comes before the message, which would otherwise appear under the wait cursor.
        QGuiApplication::restoreOverrideCursor();
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    if (!report->PrepareReportByRID(11110, &kontakte))
        return;
    // Turns the combo's separator into one for print: "A | B" becomes "A; B". This changes the
    // returned text, not the combo.
    report->SetStringVariable(u"Fahrlehrerzuordnung"_s, ccbFahrlehrer->Text().replace(u" | "_s, u"; "_s));
    report->SetStringVariable(u"BemerkungKopfzeile"_s, memKopfzeile->Text());
    report->ShowPreparedReport(false);
}
