/*
 * Lists the appointments of the database module's cache and narrows them to the chosen period with
 * a row filter, so a period inside what was already read needs no new read. RefreshTermine works
 * out the period, decides whether the cached list has to be read again and puts the focus back by
 * OID. Inserting and editing run through EditAndSave and, once something is stored, update the
 * view and notify the appointment subject. The list belongs to the cache, so the view is detached
 * from it around a read and before the module goes away.
 */
#include "Gui/Termine/frm_Termine.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_ViewManager.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Gui/Termine/frm_Termin.h"
#include "Models/u_TerminBOM.h"
#include "Platform/Rtl/Format.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QTreeView>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr auto ColumnWidthSection = u"Termine";
constexpr auto ColumnWidthPrefix = u"Base";
constexpr int ReportTermine = 16400;
// Counts from zero in ZeitraumCaptions: entry 2 becomes code 3 in ZeitraumCode, and that period
// ends at start + 7.
constexpr int EntryNaechsteWoche = 2;

const TTermin *asTermin(const TPerObjAbs *obj)
{
    return qobject_cast<const TTermin *>(obj);
}

} // namespace

TfrmTermine::TfrmTermine(QWidget *owner)
    : TfrmCustomZeitraumModule(TZeitraumArt::Termine, EntryNaechsteWoche, owner)
    , fmTermine(TfmCustomModule::Create<TfmCustomListFrame>(this))
{
    setObjectName(u"frmTermine"_s);
    fmTermine->setObjectName(u"fmTermine"_s);
    TtiVTListView *list = fmTermine->vlvList;
    list->AddColumn(u"Datum von..."_s, u"BeginnDatum"_s, 110, lckDate, u"dd.mm.yyyy"_s);
    list->AddColumn(u"Datum bis..."_s, u"EndeDatum"_s, 110, lckDate, u"dd.mm.yyyy"_s);
    TListColumn von;
    von.Caption = u"Zeit von..."_s;
    von.Width = 90;
    // Derived instead of bound to a property, because the text depends on both times: an all-day
    // appointment shows an empty cell.
    von.Derive = [](const TPerObjAbs *obj) {
        const TTermin *t = asTermin(obj);
        return t ? TerminZeitText(*t, t->BeginnZeit()) : QString();
    };
    list->AddColumn(von);
    // Copied to take over the width; the caption and the derivation must both be replaced, or the
    // column would repeat the begin time.
    TListColumn bis = von;
    bis.Caption = u"Zeit bis..."_s;
    bis.Derive = [](const TPerObjAbs *obj) {
        const TTermin *t = asTermin(obj);
        return t ? TerminZeitText(*t, t->EndeZeit()) : QString();
    };
    list->AddColumn(bis);
    list->AddColumn(u"Betreff"_s, u"Betreff"_s, 400);
    // Index 4 is the subject: two date columns and two time columns come before it.
    list->SetAutoSizeColumn(4);
    list->SetMultiSelect(true);
    // Reads the period at the moment a row is tested, so a changed period takes effect when the
    // view filters again. A null object or one of another class is filtered out.
    list->Model()->SetFilter([this](const TPerObjAbs *obj) {
        const TTermin *t = asTermin(obj);
        return t && FilterTermin(Zeitraum(), Periode(), *t);
    });
    list->OnItemInsert = [this](TtiVTListView *) { fmTermine_vlvListItemInsert(); };
    list->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *item) {
        fmTermine_vlvListItemEdit(qobject_cast<TTermin *>(item));
    };
    fmTermine->actPrintPreview->setVisible(true);
    fmTermine->actPrintPreview->OnExecute = [this] { fmTermine_actPrintPreviewExecute(); };
    // The frame's callback also tells the observers, while the view's own signal below just brings
    // the footer and the actions up to date.
    fmTermine->OnListChanged = [this](TfmCustomListFrame *) {
        UpdateActions();
        ObserverManager().SubjectTermin()->Notify();
    };
    connect(list, &TtiVTListView::ListChanged, this, &TfrmTermine::UpdateActions);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbZeitraum);
    layout->addWidget(fmTermine, 1);
    layout->addWidget(lblFooterText);
}

TfrmTermine::~TfrmTermine()
{
    // The view lets go of the cached list while both still exist. The widths can still be read
    // here, since Qt deletes the child widgets after this body.
    fmTermine->vlvList->SetData(nullptr);
    ViewManager().ListView().SaveColumnWidths(
        fmTermine->vlvList, QString::fromUtf16(ColumnWidthSection), QString::fromUtf16(ColumnWidthPrefix));
}

TTerminList *TfrmTermine::termine() const
{
    // Null without a data module; RefreshTermine tests for that before it reads.
    TdmDataBase *dm = TdmDataBase::Instance();
    return dm ? dm->Cached<TTerminList>() : nullptr;
}

void TfrmTermine::InitMainModule()
{
    TtiVTListView *list = fmTermine->vlvList;
    // The model's order and the arrow in the header are set separately and have to name the same
    // column.
    list->Model()->SetSort(0, Qt::AscendingOrder);
    list->Tree()->header()->setSortIndicator(0, Qt::AscendingOrder);
    ViewManager().UseBandColors(list);
    // Comes before the list is handed over, because the row filter compares with this period.
    ComputeZeitraum();
    fmTermine->SetDataObject(termine());
    ViewManager().ListView().LoadColumnWidths(
        list, QString::fromUtf16(ColumnWidthSection), QString::fromUtf16(ColumnWidthPrefix));
    UpdateActions();
}

void TfrmTermine::SetReadOnly(bool value)
{
    TfrmCustomZeitraumModule::SetReadOnly(value);
    fmTermine->SetReadOnly(value);
    SetListViewReadOnly(fmTermine->vlvList, value);
}

void TfrmTermine::RefreshTermine(bool force)
{
    TtiVTListView *view = fmTermine->vlvList;
    // Kept as an OID, since the rows are taken out of the view during a read.
    const QString focused = view->FocusedOID();
    ComputeZeitraum();
    TTerminList *list = termine();
    // With days 100 to 114 loaded, a period of 103 to 110 is just filtered, while 103 to 120 reads
    // again because 114 < 120. The loaded range is then replaced by 103 to 120, not widened.
    if (list
        && (force || list->ObjectState() == posEmpty || std::trunc(list->DatumVon) > Periode().Von
            || std::trunc(FGelesenBis) < Periode().Bis)) {
        view->BeginUpdate();
        // a failed read leaves the view on the (empty) list, and the next refresh reads it
        const auto showList = qScopeGuard([view, list] {
            view->SetData(list);
            view->EndUpdate();
        });
        list->DatumVon = Periode().Von;
        // Zero stands for nothing loaded; the real end is entered once the read has returned.
        FGelesenBis = 0;
        view->SetData(nullptr); // no row may point into the list while it is read
        ReadListKeepingUnsaved(list);
        FGelesenBis = Periode().Bis;
    }
    view->Refresh();
    view->SelectByOID(focused, true);
    UpdateActions();
}

void TfrmTermine::UpdateActions()
{
    lblFooterText->setText(Format(u"Anzahl der Einträge: %d"_s, { fmTermine->vlvList->RowCount() }));
    fmTermine->UpdateActions();
}

void TfrmTermine::fmTermine_vlvListItemInsert()
{
    // Held here until it is stored, so a cancelled dialog or an exception frees it.
    auto neu = std::make_unique<TTermin>();
    neu->SetObjectState(posCreate);
    // a refused save opens the dialog again with the input; only a stored one is listed
    if (!EditAndSave(
            neu.get(), [](TPerObjAbs *obj) { return TfrmCustomDialog::Execute<TfrmTermin>(obj, false); }))
        return;
    fmTermine->vlvList->AddObject(neu.release()); // the list owns it from here
    UpdateActions();
    ObserverManager().SubjectTermin()->Notify();
}

void TfrmTermine::fmTermine_vlvListItemEdit(TTermin *termin)
{
    // The dialog also opens in a read-only module, then for viewing. A null item, such as a failed
    // cast, ends here.
    if (!termin || !EditAndSave(termin, [this](TPerObjAbs *obj) {
            return TfrmCustomDialog::Execute<TfrmTermin>(obj, ReadOnly());
        }))
        return;
    TtiVTListView *view = fmTermine->vlvList;
    view->Refresh();
    // A changed date can move the row, so it is looked up again by its OID.
    view->SelectByOID(termin->OIDAsString(), true);
    UpdateActions();
    ObserverManager().SubjectTermin()->Notify();
}

void TfrmTermine::fmTermine_actPrintPreviewExecute()
{
    PrintShownRows(ReportTermine, fmTermine->vlvList);
}
