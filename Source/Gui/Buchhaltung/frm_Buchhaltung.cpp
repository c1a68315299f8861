/*
 * Shows one client's bookings of one year as a journal with running balances, and lets the user
 * filter, add, edit, delete and print them. Client and year decide what RefreshJournal reads into
 * the cached booking list; the filter pane only decides, through FFilter, which of these rows are
 * visible. Changes of the visible rows or their order lead to UpdateSaldo, which recomputes
 * balances and footer. BeginUpdate and EndUpdate bracket changes made by code, so that handlers do
 * not reload or refilter meanwhile. SubjectChanged brings in changes to accounts and bookings made
 * elsewhere.
 */
#include "Gui/Buchhaltung/frm_Buchhaltung.h"

#include "Core/u_LetterFilterManager.h"
#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Core/u_ViewManager.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Buchhaltung/frm_DialogBuchen.h"
#include "Gui/Buchhaltung/frm_OffeneRechnungen.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Stammdaten/u_EditStoredCopy.h"
#include "Models/Helper/u_DBHelper.h"
#include "Models/u_BuchkontoBOM.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_MandantBOM.h"
#include "Models/u_RDOBuchung.h"
#include "Models/u_RDOFinanzenKontenstatus.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QApplication>
#include <QDate>
#include <QDrag>
#include <QDropEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Section and prefix are shared by loading in InitMainModule and saving in the destructor; under
// other names the widths stored so far would no longer be found.
constexpr auto JournalWidthSection = u"Buchhaltung";
constexpr auto JournalWidthPrefix = u"Journal";
const QString JournalAlle = u"-- Alle --"_s;
const QString JournalAlleSachkonten = u"-- Alle Sachkonten --"_s;

// The cast is unchecked. It holds because vstJournal is given no list but the cached TBuchungList;
// do not use it for rows of the account chooser.
const TBuchung *journalBuchung(const TPerObjAbs *obj)
{
    return static_cast<const TBuchung *>(obj);
}

// A section header of the filter pane.
QLabel *journalPaneHeader(const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setContentsMargins(4, 6, 4, 2);
    return label;
}

} // namespace

// Builds and connects the controls without reading any list; that happens in InitMainModule and
// MainModuleShowing. Initialisers run in the order of declaration, so fmJournal must be declared
// before vstJournal, and pnlFilter before the controls that take it as parent.
TfrmBuchhaltung::TfrmBuchhaltung(QWidget *owner)
    : TfrmCustomMainModule(owner)
    , tbJournal(new QToolBar(this))
    , lcbMandant(new TcxLookupComboBox(this))
    , cbJahr(new QComboBox(this))
    , btnOffeneRechnungen(new QPushButton(u"Offene Rechnungen..."_s, this))
    , btnKontenstatus(new QPushButton(u"Kontenstatus..."_s, this))
    , splFilter(new QSplitter(Qt::Horizontal, this))
    , fmJournal(TfmCustomModule::Create<TfmCustomListFrame>(this))
    , vstJournal(fmJournal->vlvList)
    , lblJournalFooterText(new QLabel(this))
    , pnlFilter(new QWidget(this))
    , cbFilterMonat(new QComboBox(pnlFilter))
    , cbFilterKasseBank(new QComboBox(pnlFilter))
    , cbFilterGegenkonto(new QComboBox(pnlFilter))
    , btnZuruecksetzen(new QPushButton(u"Zurücksetzen"_s, pnlFilter))
    , cbKontotyp(new QComboBox(pnlFilter))
    , tbLettersFilter(new QToolBar(pnlFilter))
    , vlvKontoauswahl(new TtiVTListView(pnlFilter))
    , pmHeader(new QMenu(this))
    , FJahr(QDate::currentDate().year())
{
    setObjectName(u"frmBuchhaltung"_s);
    tbJournal->setObjectName(u"tbJournal"_s);
    SetToolBarTabStops(tbJournal);
    tbJournal->setMovable(false);
    lcbMandant->setObjectName(u"lcbMandant"_s);
    lcbMandant->setMinimumWidth(220);
    cbJahr->setObjectName(u"cbJahr"_s);
    btnOffeneRechnungen->setObjectName(u"btnOffeneRechnungen"_s);
    btnKontenstatus->setObjectName(u"btnKontenstatus"_s);
    auto *lblMandant = new QLabel(u" Mandant: "_s, tbJournal);
    lblMandant->setBuddy(lcbMandant);
    auto *lblJahr = new QLabel(u"  Jahr: "_s, tbJournal);
    lblJahr->setBuddy(cbJahr);
    tbJournal->addWidget(lblMandant);
    tbJournal->addWidget(lcbMandant);
    tbJournal->addWidget(lblJahr);
    tbJournal->addWidget(cbJahr);
    tbJournal->addSeparator();
    tbJournal->addWidget(btnOffeneRechnungen);
    tbJournal->addWidget(btnKontenstatus);

    // the journal
    fmJournal->setObjectName(u"fmJournal"_s);
    vstJournal->setObjectName(u"vstJournal"_s);
    const QStringList titles = JournalColumnTitles();
    // One width per column, in the order of JournalColumnTitles. A new column needs an entry here
    // too, otherwise its width is 0.
    const int widths[JournalColumnCount] = { 110, 80, 80, 220, 150, 90, 80, 90, 90, 90 };
    for (int c = 0; c < JournalColumnCount; ++c) {
        TListColumn column;
        column.Caption = titles.at(c);
        column.Width = widths[c];
        // Relies on the order of the column numbers: everything from jcNettobetrag on is
        // right-aligned.
        if (c >= jcNettobetrag)
            column.Alignment = Qt::AlignRight | Qt::AlignVCenter;
        column.Derive
            = [this, c](const TPerObjAbs *obj) { return FJournal.CellText(*journalBuchung(obj), c); };
        column.SortKey
            = [this, c](const TPerObjAbs *obj) { return FJournal.SortKey(*journalBuchung(obj), c); };
        vstJournal->AddColumn(column);
    }
    vstJournal->Tree()->header()->setSectionsMovable(true);
    // The filter looks at FFilter each time it is asked, so after a change of FFilter a refresh of
    // the list is enough and the filter need not be set again.
    vstJournal->Model()->SetFilter(
        [this](const TPerObjAbs *obj) { return FFilter.Accepts(*journalBuchung(obj)); });
    vstJournal->OnBeforeItemErase = [this](TtiVTListView *, int, const TPerObjAbs *obj) -> QColor {
        const TBuchhaltungFarbenSettings *farben = GetOptions().Buchhaltung()->Farben();
        if (!farben->BandFarbe())
            return {};
        switch (FJournal.Band(journalBuchung(obj))) {
        case jbEinnahme1:
            return ColorToQColor(farben->BandEinnahme1());
        case jbEinnahme2:
            return ColorToQColor(farben->BandEinnahme2());
        case jbAusgabe1:
            return ColorToQColor(farben->BandAusgabe1());
        case jbAusgabe2:
            return ColorToQColor(farben->BandAusgabe2());
        default:
            return {};
        }
    };
    vstJournal->OnItemInsert = [this](TtiVTListView *) { Hinzufuegen(); };
    vstJournal->OnItemEdit
        = [this](TtiVTListView *, TPerObjAbs *obj) { Bearbeiten(qobject_cast<TBuchung *>(obj)); };
    fmJournal->actDeleteListItem->OnExecute = [this] { Loeschen(); };
    fmJournal->actViewListItem->setText(u"&Ansicht..."_s);
    fmJournal->actPrintPreview->setVisible(true);
    fmJournal->actPrintPreview->OnExecute = [this] { Drucken(); };
    fmJournal->actPrintPreview->OnUpdate
        = [this] { fmJournal->actPrintPreview->setEnabled(vstJournal->RowCount() > 0); };
    // the balances follow every change of the shown rows and of their order
    connect(vstJournal, &TtiVTListView::ListChanged, this, [this] { UpdateSaldo(); });
    // Sorting moves rows without changing which ones are shown, yet a running balance depends on
    // the order, so this signal is needed besides ListChanged.
    connect(vstJournal->Model(), &QAbstractItemModel::layoutChanged, this, [this] { UpdateSaldo(); });
    QHeaderView *header = vstJournal->Tree()->header();
    // runs after the list's own sorting: a column that does not sort leaves the order as it was
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int section) {
        TObjectListModel *model = vstJournal->Model();
        // A sortable column's choice is kept in FSortColumn and FSortOrder. A later click on an
        // unsortable column is undone from them, and Drucken uses them to restore the order after
        // its reload.
        if (TJournal::IsSortable(section)) {
            FSortColumn = model->SortColumn();
            FSortOrder = model->SortOrder();
            return;
        }
        model->SetSort(FSortColumn, FSortOrder);
        header->setSortIndicator(FSortColumn, FSortOrder);
    });
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint &pos) {
        // Rebuilt at each opening, so that the ticks match the columns visible at that moment.
        buildHeaderMenu();
        pmHeader->popup(header->mapToGlobal(pos));
    });
    lblJournalFooterText->setObjectName(u"lblJournalFooterText"_s);
    lblJournalFooterText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblJournalFooterText->setContentsMargins(4, 3, 8, 3);

    // the filter pane
    pnlFilter->setObjectName(u"pnlFilter"_s);
    pnlFilter->setMinimumWidth(200);
    cbFilterMonat->setObjectName(u"cbFilterMonat"_s);
    // "-- Alle --" takes index 0, which makes the index of the other entries the month number:
    // March is index 3. The handler below stores the index as the month without converting it.
    cbFilterMonat->addItem(JournalAlle);
    for (int m = 1; m <= 12; ++m)
        cbFilterMonat->addItem(LongMonthName(m));
    cbFilterMonat->setMaxVisibleItems(13);
    cbFilterKasseBank->setObjectName(u"cbFilterKasseBank"_s);
    cbFilterKasseBank->addItem(JournalAlle);
    cbFilterGegenkonto->setObjectName(u"cbFilterGegenkonto"_s);
    // The order matters: the handler takes index 1 for filtering by an account and index 0 for no
    // such filter.
    cbFilterGegenkonto->addItems({ JournalAlle, u"Gegenkontoauswahl"_s });
    btnZuruecksetzen->setObjectName(u"btnZuruecksetzen"_s);
    cbKontotyp->setObjectName(u"cbKontotyp"_s);
    cbKontotyp->addItem(JournalAlleSachkonten);
    for (QComboBox *box : { cbFilterKasseBank, cbFilterGegenkonto, cbKontotyp })
        box->setMaxVisibleItems(GetOptions().MaxDropDownRows);
    tbLettersFilter->setObjectName(u"tbLettersFilter"_s);
    vlvKontoauswahl->setObjectName(u"vlvKontoauswahl"_s);
    vlvKontoauswahl->AddColumn(u"Kontoname"_s, u"Kontoname"_s, 180);
    vlvKontoauswahl->SetAutoSizeColumn(0);
    vlvKontoauswahl->SetReadOnly(true);
    vlvKontoauswahl->Model()->SetSort(0, Qt::AscendingOrder);
    vlvKontoauswahl->OnDblClick = [this](TtiVTListView *list) {
        if (const auto *konto = qobject_cast<const TKonto *>(list->FocusedObject()); konto && !ReadOnly())
            RunGuarded([this, konto] { BuchenAufKonto(konto); });
    };
    FLetterFilter = new TVLVLetterFilterManager(tbLettersFilter, vlvKontoauswahl, this);
    FLetterFilter->OnGetText = [](const TPerObjAbs *obj, QString &text) { text = obj->Caption(); };
    FLetterFilter->RowFilter
        = [this](const TPerObjAbs *obj) { return filterKontoauswahl(*static_cast<const TKonto *>(obj)); };
    FLetterFilter->OnLetterChanged = [this](QAction *) { FLetterFilter->RefreshView(0, false); };

    auto *filterForm = new QFormLayout;
    filterForm->setContentsMargins(4, 2, 4, 2);
    filterForm->addRow(u"Monat:"_s, cbFilterMonat);
    filterForm->addRow(u"Kasse/Bank:"_s, cbFilterKasseBank);
    filterForm->addRow(u"Gegenkonto:"_s, cbFilterGegenkonto);
    auto *paneLayout = new QVBoxLayout(pnlFilter);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(2);
    paneLayout->addWidget(journalPaneHeader(u"Buchungen filtern"_s, pnlFilter));
    paneLayout->addLayout(filterForm);
    paneLayout->addWidget(btnZuruecksetzen, 0, Qt::AlignRight);
    paneLayout->addWidget(journalPaneHeader(u"Gegenkonto auswählen"_s, pnlFilter));
    paneLayout->addWidget(cbKontotyp);
    paneLayout->addWidget(tbLettersFilter);
    paneLayout->addWidget(vlvKontoauswahl, 1);

    auto *journalPane = new QWidget(this);
    auto *journalLayout = new QVBoxLayout(journalPane);
    journalLayout->setContentsMargins(0, 0, 0, 0);
    journalLayout->setSpacing(0);
    journalLayout->addWidget(fmJournal, 1);
    journalLayout->addWidget(lblJournalFooterText);
    splFilter->addWidget(journalPane);
    splFilter->addWidget(pnlFilter);
    splFilter->setStretchFactor(0, 1);
    splFilter->setStretchFactor(1, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbJournal);
    layout->addWidget(splFilter, 1);

    // activated is emitted for the user's choice only, not for setCurrentIndex, so refilling the
    // box does not come through here. The year is taken from the item's data, not from its
    // position.
    connect(cbJahr, &QComboBox::activated, this, [this](int index) {
        FJahr = cbJahr->itemData(index).toInt();
        if (!IsUpdating())
            RunGuarded([this] { RefreshJournal(); });
    });
    connect(lcbMandant, &TcxCustomEdit::EditValueChanged, this, [this] {
        // MainModuleShowing and mandantenChanged set the value under an update lock and reload the
        // journal themselves; without this test it would be read twice.
        if (IsUpdating())
            return;
        FMandantOID = lcbMandant->EditValue().toString();
        RunGuarded([this] { RefreshJournal(); });
    });
    connect(cbFilterMonat, &QComboBox::activated, this, [this](int index) {
        FFilter.Monat = index;
        ApplyFilter();
    });
    connect(cbFilterKasseBank, &QComboBox::activated, this, [this](int index) {
        FFilter.BuchkontoOID = cbFilterKasseBank->itemData(index).toString();
        ApplyFilter();
    });
    connect(cbFilterGegenkonto, &QComboBox::activated, this, [this](int index) {
        FFilter.GegenkontoFilter = index == 1;
        if (index == 0) {
            // the chooser is cleared, and with it the account it showed
            FFilter.GegenkontoOID.clear();
            vlvKontoauswahl->ClearFocus();
        }
        ApplyFilter();
    });
    connect(btnZuruecksetzen, &QPushButton::clicked, this, [this] { zuruecksetzen(); });
    connect(cbKontotyp, &QComboBox::activated, this, [this](int index) { kontotypChosen(index); });
    connect(vlvKontoauswahl, &TtiVTListView::FocusChanged, this, [this] { kontoFocused(); });
    // Mouse and drag events of an item view arrive at its viewport, so the filters are installed
    // there and not on the tree. eventFilter tells the two viewports apart.
    vlvKontoauswahl->Tree()->viewport()->installEventFilter(this);
    vstJournal->Tree()->viewport()->setAcceptDrops(true);
    vstJournal->Tree()->viewport()->installEventFilter(this);
    connect(btnOffeneRechnungen, &QPushButton::clicked, this,
        [this] { RunGuarded([this] { OffeneRechnungen(); }); });
    connect(btnKontenstatus, &QPushButton::clicked, this, [this] { RunGuarded([this] { Kontenstatus(); }); });
}

TfrmBuchhaltung::~TfrmBuchhaltung()
{
    // The subjects must not notify a module that no longer exists. The booking subject is normally
    // attached only while OffeneRechnungen runs, but is detached here as well.
    ObserverManager().SubjectKonto()->DetachMainModule(this);
    ObserverManager().SubjectBuchkonto()->DetachMainModule(this);
    ObserverManager().SubjectBuchung()->DetachMainModule(this);
    ViewManager().ListView().SaveColumnWidths(
        vstJournal, QString::fromUtf16(JournalWidthSection), QString::fromUtf16(JournalWidthPrefix));
    // The views let go of the cached lists while FJournal and FFilter still exist. Child widgets
    // are destroyed only after this class's members, and the views' callbacks use those members.
    vstJournal->SetData(nullptr);
    vlvKontoauswahl->SetData(nullptr);
}

// The list belongs to the data module, not to this module; callers have to expect null when there
// is no data module.
TBuchungList *TfrmBuchhaltung::Buchungen() const
{
    TdmDataBase *dm = TdmDataBase::Instance();
    return dm ? dm->Cached<TBuchungList>() : nullptr;
}

void TfrmBuchhaltung::InitMainModule()
{
    BeginUpdate();
    const int aktuell = QDate::currentDate().year();
    // With a first year of 2020, opened in 2024, the box offers 2020 to 2025. The current year is
    // then selected, which is also the value FJahr got in the constructor.
    for (int jahr = GetOptions().ErstesJahr(); jahr <= aktuell + 1; ++jahr)
        cbJahr->addItem(QString::number(jahr), jahr);
    cbJahr->setCurrentIndex(cbJahr->findData(aktuell));
    EndUpdate();
    ViewManager().ListView().LoadColumnWidths(
        vstJournal, QString::fromUtf16(JournalWidthSection), QString::fromUtf16(JournalWidthPrefix));
    ObserverManager().SubjectKonto()->AttachMainModule(this);
    ObserverManager().SubjectBuchkonto()->AttachMainModule(this);
    if (TdmDataBase *dm = TdmDataBase::Instance())
        connect(&dm->LookupDataSet(lkpMandant), &TtiDataSet::DataChanged, this,
            [this] { RunGuarded([this] { mandantenChanged(); }); });
}

void TfrmBuchhaltung::SetReadOnly(bool value)
{
    // The embedded list frame keeps a read-only state of its own, which has to follow the
    // module's.
    TfrmCustomMainModule::SetReadOnly(value);
    fmJournal->SetReadOnly(value);
}

// Brings lists, client, journal and filter boxes up to date, in an order where later steps build
// on earlier ones: the client can only be chosen from a list that has been read, and the journal
// can only be read for a chosen client.
void TfrmBuchhaltung::MainModuleShowing()
{
    ReadCachedList<TKontoList>();
    auto *mandanten = ReadCachedList<TMandantList>();
    ReadCachedList<TBuchkontoList>();
    ReadCachedList<TAusbildungList>();
    ReadCachedList<TFahrschuelerList>();
    SetupLookupComboBox(lcbMandant, mandanten);
    // the client lookup stays open: its refresh tells of clients created meanwhile
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        TtiDataSet &lookup = dm->LookupDataSet(lkpMandant);
        if (!lookup.Active() && lookup.ObjectList())
            lookup.Open();
    }
    chooseMandant();
    BeginUpdate();
    // Set under the lock so that the change handler does not reload; RefreshJournal below does
    // that once, after the columns and years are ready.
    lcbMandant->SetEditValue(FMandantOID.isEmpty() ? QVariant() : QVariant(FMandantOID));
    EndUpdate();
    ApplyVisibleColumns(GetOptions().Buchhaltung()->VisibleGridColumns());
    fillJahre();
    RefreshJournal();
    fillKasseBank();
    fillKontotyp();
    vlvKontoauswahl->SetData(ReadCachedList<TKontoList>());
    FLetterFilter->RefreshView(2, false);
}

// Chooses a client only while none is chosen, and returns true only when it has just chosen one.
// The default from the options comes first if that client exists, then the first cached client;
// without clients FMandantOID stays empty.
bool TfrmBuchhaltung::chooseMandant()
{
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!FMandantOID.isEmpty() || !dm)
        return false;
    const auto *mandanten = dm->Cached<TMandantList>();
    const QString vorgabe = GetOptions().Buchhaltung()->DefaultMandantOID();
    if (dm->FindMandant(vorgabe))
        FMandantOID = vorgabe;
    else if (mandanten && mandanten->Count() > 0)
        FMandantOID = mandanten->GetItems(0)->OIDAsString();
    return !FMandantOID.isEmpty();
}

void TfrmBuchhaltung::mandantenChanged()
{
    // Reacts only when the visible journal had no client so far, for example when the first one
    // has just been created. With a client already chosen, chooseMandant returns false and the
    // change does not cause a reload.
    if (!IsShownModule() || !chooseMandant())
        return;
    BeginUpdate();
    lcbMandant->SetEditValue(FMandantOID);
    EndUpdate();
    RefreshJournal();
}

// Rereads the bookings of FMandantOID and FJahr and drops the sorting. Pointers to bookings taken
// before the call must not be used after it; Bearbeiten therefore finds its booking again by OID,
// and Drucken puts the sorting back itself.
void TfrmBuchhaltung::RefreshJournal()
{
    TBuchungList *list = Buchungen();
    if (!list)
        return;
    vstJournal->BeginUpdate();
    // Save and Read can raise, and the guard then keeps the view from staying locked. On the
    // normal path the lock is released by hand further down, because UpdateSaldo does nothing
    // while the list is updating and ApplyFilter needs it to run.
    auto endUpdate = qScopeGuard([this] { vstJournal->EndUpdate(); });
    // Pending changes are stored before Clear would discard them; if storing raises, the list has
    // not been touched yet.
    if (list->Dirty())
        list->Save();
    // The view must release the list before its rows disappear.
    vstJournal->SetData(nullptr);
    list->Clear();
    list->MandantOID = FMandantOID;
    list->Buchungsjahr = static_cast<quint16>(FJahr);
    // Without a client nothing is read and the journal stays empty.
    if (!FMandantOID.isEmpty())
        list->Read();
    // What FJournal holds refers to the previous bookings, so it is dropped before the new ones
    // are shown.
    FJournal.Clear();
    FJournal.ClearCaptions();
    // Column -1 stands for no sorting: the rows appear in the order of the list and the header
    // shows no arrow.
    FSortColumn = -1;
    FSortOrder = Qt::AscendingOrder;
    vstJournal->Model()->SetSort(FSortColumn, FSortOrder);
    vstJournal->Tree()->header()->setSortIndicator(FSortColumn, FSortOrder);
    vstJournal->SetData(list);
    endUpdate.dismiss();
    vstJournal->EndUpdate();
    ApplyFilter();
}

void TfrmBuchhaltung::ApplyFilter()
{
    // Lets a caller change several filter controls under one lock and apply them once afterwards,
    // as zuruecksetzen does.
    if (IsUpdating())
        return;
    // the balances follow through the list's change signal
    vstJournal->Refresh();
    fmJournal->UpdateActions();
}

// Passes the visible bookings to FJournal in display order and shows the totals it returns. The
// whole viewport is repainted, because one inserted or moved row can change the balance in rows
// that did not change themselves.
void TfrmBuchhaltung::UpdateSaldo()
{
    if (IsUpdating() || vstJournal->IsUpdating())
        return;
    QList<const TBuchung *> shown;
    shown.reserve(vstJournal->RowCount());
    for (int row = 0; row < vstJournal->RowCount(); ++row)
        shown.append(journalBuchung(vstJournal->ObjectAt(row)));
    FSummen = FJournal.Update(shown);
    lblJournalFooterText->setText(FSummen.Text());
    vstJournal->Tree()->viewport()->update();
}

bool TfrmBuchhaltung::CheckMandant()
{
    if (!FMandantOID.isEmpty())
        return true;
    ShowMessageDlg(u"Sie müssen erst einen Mandanten auswählen!"_s, mtError, mbOK);
    return false;
}

// Takes over the booking, stores it if needed and focuses it. If storing fails, the booking is
// gone from the journal and from memory, and the exception goes on to the caller. Without a
// booking list the unique_ptr deletes it on return.
void TfrmBuchhaltung::AddBuchung(std::unique_ptr<TBuchung> buchung)
{
    TBuchungList *list = Buchungen();
    if (!list || !buchung)
        return;
    TBuchung *b = buchung.get();
    // From here on the list holds the booking, and b is only a plain pointer to it.
    list->Add(buchung.release());
    try {
        // A booking handed over by SubjectChanged may have been stored already; a clean one is not
        // saved again.
        if (b->ObjectState() != posClean)
            b->Save();
    } catch (...) {
        // The booking has to leave the list before it is deleted, otherwise the list would keep a
        // dangling pointer.
        list->Extract(b);
        delete b;
        vstJournal->Refresh();
        throw;
    }
    vstJournal->Refresh();
    focusBuchung(b);
    // The booking's date may lie in a year that the box does not offer yet.
    fillJahre();
}

void TfrmBuchhaltung::fillJahre()
{
    // the installation's years and the next, and every year that holds a booking: a booking
    // dated far off is still found, corrected or deleted
    const int aktuell = QDate::currentDate().year();
    // The year on display goes in first, so that it can be selected below even if it lies outside
    // the range and has no bookings.
    QList<int> jahre { FJahr };
    for (int jahr = GetOptions().ErstesJahr(); jahr <= aktuell + 1; ++jahr)
        jahre << jahr;
    jahre << ReadDateYears(u"JOURNAL"_s, u"BELEGDATUM"_s);
    // unique removes only equal neighbours, so sorting has to come first. With FJahr 2024, a first
    // year of 2023, the current year 2024 and stored years 1999 and 2024, the list 2024, 2023,
    // 2024, 2025, 1999, 2024 becomes 1999, 2023, 2024, 2025.
    std::sort(jahre.begin(), jahre.end());
    jahre.erase(std::unique(jahre.begin(), jahre.end()), jahre.end());
    BeginUpdate();
    cbJahr->clear();
    for (int jahr : jahre)
        cbJahr->addItem(QString::number(jahr), jahr);
    cbJahr->setCurrentIndex(cbJahr->findData(FJahr));
    EndUpdate();
}

void TfrmBuchhaltung::focusBuchung(const TBuchung *buchung)
{
    vstJournal->ClearFocus();
    // A booking hidden by the filter has no row. Nothing is focused then, and the actions are
    // updated to match.
    if (vstJournal->Model()->RowOf(buchung) >= 0)
        vstJournal->SetFocusedObject(buchung, true);
    fmJournal->UpdateActions();
}

// mrOk stores the booking and ends, mrRetry stores it and opens the dialog for another one, and
// any other result discards it through the unique_ptr. Each round starts with a fresh booking
// dated today, so nothing carries over from the one before. If storing raises, the loop ends too.
void TfrmBuchhaltung::Hinzufuegen()
{
    if (!CheckMandant())
        return;
    int result = mrCancel;
    do {
        auto buchung = std::make_unique<TBuchung>();
        buchung->SetObjectState(posCreate);
        buchung->SetMandantOID(FMandantOID);
        buchung->SetBelegdatum(Today());
        buchung->SetSteuersatz(GetOptions().GetDefaultMwStSatz());
        result = TfrmDialogBuchen::Execute(buchung.get(), 0, false);
        if (result == mrOk || result == mrRetry)
            AddBuchung(std::move(buchung));
    } while (result == mrRetry);
}

// Starts a booking with konto already set as the contra account; reached by a double click in the
// chooser or by a drop on the journal. Unlike Hinzufuegen it opens the dialog once and takes only
// mrOk as consent.
void TfrmBuchhaltung::BuchenAufKonto(const TKonto *konto)
{
    if (!konto || !CheckMandant())
        return;
    auto buchung = std::make_unique<TBuchung>();
    buchung->SetObjectState(posCreate);
    buchung->SetMandantOID(FMandantOID);
    buchung->SetGegenkontoOID(konto->OIDAsString());
    // For a learner's account the booking also names the learner's active training; for other
    // accounts the training stays unset.
    if (konto->IsSchuelerkonto())
        buchung->SetAusbildungOID(konto->GetAktiveAusbildungOID());
    buchung->SetBelegdatum(Today());
    // The tax rate comes from the account here, not from the default in the options.
    buchung->SetSteuersatz(konto->Steuersatz());
    if (TfrmDialogBuchen::Execute(
            buchung.get(), TfrmDialogBuchen::spGegenkonto | TfrmDialogBuchen::spKeinNeu, ReadOnly())
        == mrOk)
        AddBuchung(std::move(buchung));
}

void TfrmBuchhaltung::Bearbeiten(TBuchung *buchung)
{
    if (!buchung)
        return;
    // A booking counts as coming from an invoice only when it names both an invoice and a
    // training; an invoice OID of blanks alone counts as none. Such a booking is opened with the
    // four lock flags, any other with 0.
    const bool ausRechnung
        = !buchung->RechnungOID().trimmed().isEmpty() && !buchung->AusbildungOID().isEmpty();
    const int sperren = ausRechnung ? TfrmDialogBuchen::spGegenkonto | TfrmDialogBuchen::spBuchungstext
            | TfrmDialogBuchen::spBetrag | TfrmDialogBuchen::spKeinNeu
                                    : 0;
    // For viewing, the dialog gets the booking itself and its result is ignored, so no copy is
    // needed.
    if (ReadOnly()) {
        TfrmDialogBuchen::Execute(buchung, sperren, true);
        return;
    }
    // Only a stored input reaches the journal's row: a refused save leaves nothing to be saved
    // again by the next year switch or visit.
    const QString oid = buchung->OIDAsString();
    // The first function shows the dialog for the copy it is given and tells whether the user
    // confirmed. The second rereads the journal and returns the row with the same OID, or null
    // when the reloaded client and year no longer hold it. The OID was copied beforehand because
    // the reload clears the list that buchung belongs to.
    const TEditStoredCopy result = EditStoredCopy(
        buchung,
        [sperren](TPerObjAbs *copy) {
            return TfrmDialogBuchen::Execute(static_cast<TBuchung *>(copy), sperren, false) == mrOk;
        },
        [this, &oid]() -> TPerObjAbs * {
            RefreshJournal();
            return findBuchung(oid);
        });
    if (result == TEditStoredCopy::Refused) {
        // the row and the footer show what is stored
        RefreshJournal();
        // Looked up again by OID, since the reload has replaced the rows and buchung must not be
        // used any more.
        if (const TBuchung *gespeichert = findBuchung(oid))
            focusBuchung(gespeichert);
        return;
    }
    FJournal.ClearCaptions();
    vstJournal->Refresh();
    fillJahre();
}

// Searches only what is loaded, that is the chosen client and year; a booking outside them gives
// null, as does a missing data module.
TBuchung *TfrmBuchhaltung::findBuchung(const QString &oid) const
{
    TBuchungList *list = Buchungen();
    return list ? qobject_cast<TBuchung *>(list->Find(oid)) : nullptr;
}

void TfrmBuchhaltung::Loeschen()
{
    auto *buchung = qobject_cast<TBuchung *>(vstJournal->FocusedObject());
    // A row can keep the focus without being selected, so both are tested. The confirmation stands
    // last, so that the user is asked only when there is something to delete.
    if (!buchung || vstJournal->SelectedCount() == 0 || ReadOnly() || !ConfirmDelete(1))
        return;
    try {
        deleteBuchung(buchung);
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        RefreshJournal(); // the journal shows what is stored
        return;
    }
    // Removed from the view only after the database has accepted the deletion.
    vstJournal->RemoveObject(buchung);
}

void TfrmBuchhaltung::deleteBuchung(TBuchung *buchung)
{
    // The database opens the invoice again once no booking names it (found by the booking's key):
    // a second booking of the invoice keeps it booked. The cached invoice then follows what is stored.
    const TPerObjectState buchungVorher = buchung->ObjectState();
    // The mark makes Save delete the stored row. If that fails, the former state is put back
    // before the exception goes on; otherwise the RefreshJournal in Loeschen could find the list
    // dirty and try the same deletion again.
    buchung->SetDeleted(true);
    try {
        buchung->Save();
    } catch (...) {
        buchung->SetObjectState(buchungVorher);
        throw;
    }
    if (buchung->RechnungOID().trimmed().isEmpty())
        return;
    // Only invoices that were already read need refreshing; a list in state posEmpty holds nothing
    // that could be out of date.
    if (TAusbildung *a = TdmDataBase::Instance()->FindAusbildung(buchung->AusbildungOID()))
        if (a->Rechnungen().ObjectState() != posEmpty)
            a->Rechnungen().Refresh();
}

// Prints the visible rows after a fresh read. Each booking is copied into a report row, and the
// balance is summed again in the order shown.
void TfrmBuchhaltung::Drucken()
{
    TdmReport *report = TdmReport::Instance();
    if (!report)
        return;
    // the paper shows the bookings as stored, in the order and filter the journal shows
    const int sortColumn = FSortColumn;
    const Qt::SortOrder sortOrder = FSortOrder;
    try {
        RefreshJournal();
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    // RefreshJournal has dropped the sorting. It goes back into the fields, the model and the
    // header before the rows are walked, because both the printed order and the balance depend on
    // it.
    FSortColumn = sortColumn;
    FSortOrder = sortOrder;
    vstJournal->Model()->SetSort(sortColumn, sortOrder);
    vstJournal->Tree()->header()->setSortIndicator(sortColumn, sortOrder);
    // Tested after the reload, which may have left no rows to print.
    if (vstJournal->RowCount() == 0)
        return;
    TPerObjList rows;
    Currency saldo;
    for (int row = 0; row < vstJournal->RowCount(); ++row) {
        const TBuchung &b = *journalBuchung(vstJournal->ObjectAt(row));
        auto *r = new TRDOBuchung;
        r->SetKasseBank(FJournal.KasseBankCaption(b.BuchkontoOID()));
        r->SetGegenkonto(FJournal.GegenkontoCaption(b.GegenkontoOID()));
        r->SetBelegdatum(b.Belegdatum());
        r->SetBelegnummer(b.Belegnummer());
        r->SetBuchungstext(b.Buchungstext());
        r->SetMwStSatz(b.Steuersatz());
        r->SetNettobetrag(JournalNettobetrag(b));
        r->SetMwStBetrag(JournalMwStBetrag(b));
        r->SetBruttobetrag(b.Bruttobetrag());
        // The sum starts at zero and covers only the visible rows: amounts of 100.00, -30.00 and
        // 50.00 print balances of 100.00, 70.00 and 120.00. With a filter set, hidden bookings do
        // not count.
        saldo += b.Bruttobetrag();
        r->SetSaldo(saldo);
        rows.Add(r);
    }
    if (!report->PrepareReportByRID(16300, &rows))
        return;
    QString mandant;
    TdmDataBase::Instance()->GetMandantCaption(FMandantOID, mandant);
    // The variables are set after the report has been prepared and before it is shown. Month and
    // accounts are passed only while the journal is filtered by them.
    report->SetVariable(u"Jahr"_s, TReportValue::FromInteger(FJahr));
    report->SetStringVariable(u"Mandant"_s, mandant);
    if (FFilter.Monat > 0)
        report->SetVariable(u"Monat"_s, TReportValue::FromInteger(FFilter.Monat));
    if (!FFilter.BuchkontoOID.isEmpty())
        report->SetStringVariable(u"Buchkonto"_s, FJournal.KasseBankCaption(FFilter.BuchkontoOID));
    if (FFilter.GegenkontoFilter && !FFilter.GegenkontoOID.isEmpty())
        report->SetStringVariable(u"Gegenkonto"_s, FJournal.GegenkontoCaption(FFilter.GegenkontoOID));
    report->ShowPreparedReport(false);
}

void TfrmBuchhaltung::OffeneRechnungen()
{
    // a booking without client would show in no journal
    if (!CheckMandant())
        return;
    TSubjectBuchung *subject = ObserverManager().SubjectBuchung();
    // Attached only while the dialog runs, so that bookings made there reach SubjectChanged and
    // appear in the journal. The guard detaches the module even when the dialog raises.
    subject->AttachMainModule(this);
    auto detach = qScopeGuard([this, subject] { subject->DetachMainModule(this); });
    TfrmOffeneRechnungen::Execute(FMandantOID, ReadOnly());
}

void TfrmBuchhaltung::Kontenstatus()
{
    TdmReport *report = TdmReport::Instance();
    if (!report)
        return;
    // Read afresh for each call; the journal's client, year and filter play no part in it.
    TRDOFinanzenKontenstatusList list;
    list.Read();
    report->ShowReportByRID(19100, &list);
}

// Bookings are handled first and end the method. For other subjects names may have changed: the
// captions are dropped and, depending on the subject, the chooser, the sorting or the cash and
// bank box is brought up to date.
void TfrmBuchhaltung::SubjectChanged(TCustomSubject *subject)
{
    if (dynamic_cast<TSubjectBuchung *>(subject)) {
        auto *buchung = qobject_cast<TBuchung *>(subject->ChangedObject());
        // A new booking without a parent has no owner yet, so the journal takes it over and the
        // sender must not delete it. One that already has a parent is left alone.
        if (subject->Kind() == ChangeKind::Added && buchung && !buchung->parent())
            AddBuchung(std::unique_ptr<TBuchung>(buchung));
        return;
    }
    FJournal.ClearCaptions();
    if (dynamic_cast<TSubjectKonto *>(subject)) {
        // The refresh can lose the focused row, so its OID is noted first and selected again
        // afterwards.
        const QString focused = vlvKontoauswahl->FocusedOID();
        FLetterFilter->RefreshView(0, false);
        vlvKontoauswahl->SelectByOID(focused, false);
    }
    const int sortColumn = vstJournal->Model()->SortColumn();
    // Sorting again is needed only when the sort column shows names of the kind that changed: a
    // renamed TKonto matters while sorting by jcGegenkonto, but not while sorting by jcKasseBank.
    const bool resort = (dynamic_cast<TSubjectBuchkonto *>(subject) && sortColumn == jcKasseBank)
        || (dynamic_cast<TSubjectKonto *>(subject) && sortColumn == jcGegenkonto);
    if (resort)
        vstJournal->Resort();
    if (dynamic_cast<TSubjectBuchkonto *>(subject))
        fillKasseBank();
    // New names change what the cells show without changing the rows, so a repaint has to be
    // requested.
    vstJournal->Tree()->viewport()->update();
}

// Implements dragging an account from the chooser onto the journal. The chooser's viewport starts
// the drag with the account's OID as data, and the journal's viewport accepts it and opens the
// booking dialog. Events not dealt with here go on to the base class.
bool TfrmBuchhaltung::eventFilter(QObject *watched, QEvent *event)
{
    const QString mimeType = QString::fromLatin1(KontoMimeType);
    if (watched == vlvKontoauswahl->Tree()->viewport() && !ReadOnly()) {
        // The cast is made before the event's type is known; mouse may be used only after a test
        // of the type, as in both conditions below.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            FDragStart = mouse->position().toPoint();
        else if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)
            && (mouse->position().toPoint() - FDragStart).manhattanLength()
                >= QApplication::startDragDistance()) {
            // The row is taken from where the button was pressed, not from the present position:
            // by the time the drag distance is reached, the mouse may be over a neighbouring row.
            const int row = vlvKontoauswahl->RowAt(FDragStart);
            if (const auto *konto
                = row >= 0 ? qobject_cast<const TKonto *>(vlvKontoauswahl->ObjectAt(row)) : nullptr) {
                auto *drag = new QDrag(vlvKontoauswahl);
                auto *data = new QMimeData;
                data->setData(mimeType, konto->OIDAsString().toUtf8());
                drag->setMimeData(data);
                // exec returns only when the drag has ended. The event is then reported as
                // handled, so the list does not treat the move as a selection.
                drag->exec(Qt::CopyAction);
                return true;
            }
        }
    }
    if (watched == vstJournal->Tree()->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // The cast fits both cases, as QDragEnterEvent derives from QDragMoveEvent.
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (drag->mimeData()->hasFormat(mimeType) && !ReadOnly())
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (!drop->mimeData()->hasFormat(mimeType) || ReadOnly())
                return true;
            drop->acceptProposedAction();
            const QString oid = QString::fromUtf8(drop->mimeData()->data(mimeType));
            // the dialog opens after the drag has ended
            QMetaObject::invokeMethod(
                this,
                [this, oid] {
                    // Only the OID is carried into the delayed call and the account is looked up
                    // when it runs, so an account that has gone by then is skipped.
                    if (const TKonto *konto = TdmDataBase::Instance()->FindKonto(oid))
                        RunGuarded([this, konto] { BuchenAufKonto(konto); });
                },
                Qt::QueuedConnection);
            return true;
        }
        default:
            break;
        }
    }
    return TfrmCustomMainModule::eventFilter(watched, event);
}

bool TfrmBuchhaltung::filterKontoauswahl(const TKonto &konto) const
{
    if (!KontoImFilter(konto))
        return false;
    // An empty FKontotyp stands for "-- Alle Sachkonten --" and leaves the learners' accounts out;
    // they appear only when their own kind is chosen.
    return FKontotyp.isEmpty() ? !konto.IsSchuelerkonto() : konto.Kontotyp() == FKontotyp;
}

void TfrmBuchhaltung::fillKasseBank()
{
    // The choice is taken from the filter because clear drops the selection in the box. Setting
    // the index again emits no activated, so refilling does not filter the journal anew.
    const QString chosen = FFilter.BuchkontoOID;
    cbFilterKasseBank->clear();
    cbFilterKasseBank->addItem(JournalAlle);
    if (const auto *konten = ReadCachedList<TBuchkontoList>())
        for (int i = 0; i < konten->Count(); ++i)
            cbFilterKasseBank->addItem(konten->GetItems(i)->Name(), konten->GetItems(i)->OIDAsString());
    cbFilterKasseBank->setCurrentIndex(std::max(0, cbFilterKasseBank->findData(chosen)));
}

void TfrmBuchhaltung::fillKontotyp()
{
    cbKontotyp->clear();
    cbKontotyp->addItem(JournalAlleSachkonten);
    if (TdmDataBase *dm = TdmDataBase::Instance())
        for (int i = 0; i < dm->LkpKontotyp().Count(); ++i)
            if (const auto *t = qobject_cast<const TLkpCustomItem *>(dm->LkpKontotyp().Items(i)))
                cbKontotyp->addItem(t->Name(), t->InternalKey());
    // findData gives -1 when no entry carries the kind; max turns that into 0, the entry for all.
    cbKontotyp->setCurrentIndex(std::max(0, cbKontotyp->findData(FKontotyp)));
}

void TfrmBuchhaltung::kontotypChosen(int index)
{
    FKontotyp = cbKontotyp->itemData(index).toString();
    // the letters serve the many learner accounts; other kinds show all of theirs
    tbLettersFilter->setVisible(FKontotyp == u"S"_s);
    FLetterFilter->RefreshView(2, false);
    vlvKontoauswahl->ClearFocus();
    // Without an account filter there is nothing to reconcile with the new list.
    if (!FFilter.GegenkontoFilter || FFilter.GegenkontoOID.isEmpty())
        return;
    // Tries to focus the filtered account in the new list. kontoFocused ignores this, because the
    // OID equals the one in the filter. If a learner's account was filtered and the user switches
    // to "-- Alle Sachkonten --", the account is not found and the code below drops it from the
    // filter.
    vlvKontoauswahl->SelectByOID(FFilter.GegenkontoOID, false);
    if (vlvKontoauswahl->FocusedOID() == FFilter.GegenkontoOID)
        return;
    // The journal never filters by an account the chooser does not show: with none chosen,
    // "Gegenkontoauswahl" shows nothing until an account of the list is picked.
    FFilter.GegenkontoOID.clear();
    ApplyFilter();
}

void TfrmBuchhaltung::kontoFocused()
{
    const QString oid = vlvKontoauswahl->FocusedOID();
    // A lost focus does not lift the filter, since the chooser also loses it when its list is
    // refilled. An account that is already filtered needs no second pass.
    if (oid.isEmpty() || (FFilter.GegenkontoFilter && oid == FFilter.GegenkontoOID))
        return;
    FFilter.GegenkontoFilter = true;
    FFilter.GegenkontoOID = oid;
    // The index set by code does not run the box's own handler, so the filter is applied
    // explicitly below.
    cbFilterGegenkonto->setCurrentIndex(1);
    ApplyFilter();
}

// Resets the boxes, the filter and the chooser under one lock, then applies the result once.
// Client, year and the chosen kind of account stay as they are.
void TfrmBuchhaltung::zuruecksetzen()
{
    BeginUpdate();
    cbFilterMonat->setCurrentIndex(0);
    cbFilterKasseBank->setCurrentIndex(0);
    cbFilterGegenkonto->setCurrentIndex(0);
    FFilter = TJournalFilter();
    vlvKontoauswahl->ClearFocus();
    EndUpdate();
    ApplyFilter();
}

// Gives one character per column in the order of the column numbers, not of the positions the user
// dragged them to. With only the first of the ten columns hidden the text is "0111111111".
QString TfrmBuchhaltung::VisibleColumnsText() const
{
    QString text;
    for (int c = 0; c < JournalColumnCount; ++c)
        text += vstJournal->Tree()->isColumnHidden(c) ? u'0' : u'1';
    return text;
}

void TfrmBuchhaltung::ApplyVisibleColumns(const QString &text)
{
    // A text of any other length, an empty one included, is ignored and the columns stay as they
    // are. In a fitting text only '0' hides a column.
    if (text.size() != JournalColumnCount)
        return;
    for (int c = 0; c < JournalColumnCount; ++c)
        vstJournal->Tree()->setColumnHidden(c, text.at(c) == u'0');
}

void TfrmBuchhaltung::buildHeaderMenu()
{
    pmHeader->clear();
    const QStringList titles = JournalColumnTitles();
    for (int c = 0; c < JournalColumnCount; ++c) {
        QAction *item = pmHeader->addAction(titles.at(c));
        item->setCheckable(true);
        item->setChecked(!vstJournal->Tree()->isColumnHidden(c));
        // Each entry keeps its own copy of c; checked is the state after the click, hence the
        // negation.
        connect(item, &QAction::triggered, this,
            [this, c](bool checked) { vstJournal->Tree()->setColumnHidden(c, !checked); });
    }
    pmHeader->addSeparator();
    // Ticks take effect at once but reach the options only through this entry; otherwise the next
    // MainModuleShowing applies the columns last stored there.
    connect(pmHeader->addAction(u"Einstellungen speichern"_s), &QAction::triggered, this,
        [this] { GetOptions().Buchhaltung()->SetVisibleGridColumns(VisibleColumnsText()); });
}
