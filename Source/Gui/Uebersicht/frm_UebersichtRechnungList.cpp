/*
 * Shows the invoices of one training as rows and adds, edits and deletes them through the training
 * object. The view works on the training's own invoice list, so a change is made on the training
 * first and the view refreshed afterwards. Insert and edit pass a save callback to the invoice
 * dialog, which runs it on OK while it is still open. The amounts are computed before the list is
 * shown, and again for an invoice that was added or edited.
 */
#include "Gui/Uebersicht/frm_UebersichtRechnungList.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Uebersicht/fm_UebersichtKonto.h"
#include "Gui/Uebersicht/frm_UebersichtRechnungEx.h"
#include "Models/u_MainBOM.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QItemSelectionModel>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Null for no object as well as for an object of another class, so callers need one check only.
const TRechnung *rechnungOf(const TPerObjAbs *obj)
{
    return qobject_cast<const TRechnung *>(obj);
}

// A date of 0 or less counts as not set and leaves the cell empty, as for an invoice not yet
// printed.
QString rechnungDatumText(TDateTime d)
{
    return d > 0 ? DateToDisplayStr(d) : QString();
}

// The text function moves into the column's own closure, so it stays valid after this call
// returns. A row that is not an invoice gives an empty cell.
TListColumn rechnungColumn(const QString &caption, int width, std::function<QString(const TRechnung &)> text)
{
    TListColumn c;
    c.Caption = caption;
    c.Width = width;
    c.Derive = [text = std::move(text)](const TPerObjAbs *obj) {
        const TRechnung *r = rechnungOf(obj);
        return r ? text(*r) : QString();
    };
    return c;
}

} // namespace

TfrmUebersichtRechnungList::TfrmUebersichtRechnungList(QWidget *owner)
    : TfrmCustomListDialog(owner)
{
    setObjectName(u"frmUebersichtRechnungList"_s);
    setWindowTitle(u"Rechnungen"_s);
    setMinimumSize(320, 280);
    resize(520, 340);
    SetHeaderText(u"Rechnungen hinzufügen, bearbeiten oder löschen..."_s);
    vlvList->AddColumn(rechnungColumn(
        u"Rech.Datum"_s, 80, [](const TRechnung &r) { return rechnungDatumText(r.Rechnungsdatum()); }));
    vlvList->AddColumn(
        rechnungColumn(u"Rech.Nummer"_s, 100, [](const TRechnung &r) { return r.Rechnungsnummer(); }));
    vlvList->AddColumn(rechnungColumn(u"Betrag"_s, 90,
        [](const TRechnung &r) { return Format(u"%m"_s, { QVariant::fromValue(r.Bruttobetrag()) }); }));
    vlvList->AddColumn(rechnungColumn(
        u"Druckdatum"_s, 80, [](const TRechnung &r) { return rechnungDatumText(r.Druckdatum()); }));
    vlvList->AddColumn(rechnungColumn(
        u"Buchdatum"_s, 80, [](const TRechnung &r) { return rechnungDatumText(r.GebuchtAm()); }));
    actPrintPreview->setVisible(false);
    vlvList->OnItemInsert = [this](TtiVTListView *) { insertItem(); };
    vlvList->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *obj) { editItem(obj); };
    // Whether deletion is allowed depends on the focused invoice, so the action is set again with
    // every change of row.
    connect(vlvList->Tree()->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this] { updateDeleteAction(); });
}

TfrmUebersichtRechnungList::~TfrmUebersichtRechnungList()
{
    // The rows belong to the training, so the view lets go of them before the base class takes it
    // down.
    vlvList->SetData(nullptr);
}

void TfrmUebersichtRechnungList::FormCreate()
{
    StorePlacementIn(u"Uebersicht RechnungList"_s);
}

void TfrmUebersichtRechnungList::SetDataObject(QObject *value)
{
    // The invoices belong to the training and are shared with its pages: the list base
    // must not clear or read them again.
    TfrmCustomListDialog::SetDataObject(nullptr);
    FAusbildung = qobject_cast<TAusbildung *>(value);
    if (!FAusbildung) {
        vlvList->SetData(nullptr);
        return;
    }
    // what other workstations stored shows, also when the list is opened again on its page
    FAusbildung->RefreshDetails();
    // Items and invoices must both be there before the loop computes the amounts.
    EnsureRead(&FAusbildung->Kostenposten());
    EnsureRead(&FAusbildung->Rechnungen());
    TRechnungList &rechnungen = FAusbildung->Rechnungen();
    for (int i = 0; i < rechnungen.Count(); ++i)
        rechnungen.Items(i)->CalcBetraege();
    vlvList->SetData(&rechnungen);
    updateDeleteAction();
}

void TfrmUebersichtRechnungList::updateDeleteAction()
{
    const TRechnung *r = rechnungOf(vlvList->FocusedObject());
    actDeleteItem->setEnabled(r && !r->IsGebucht());
}

void TfrmUebersichtRechnungList::insertItem()
{
    if (!FAusbildung)
        return;
    auto rechnung = NeueRechnung(*FAusbildung);
    // Taken before the dialog opens, because the user can type another number there.
    const QString vorschlag = rechnung->Rechnungsnummer();
    // Set by the callback once SaveNewRechnung has returned. A save that raises leaves it null,
    // and the dialog stays open for another try.
    TRechnung *neu = nullptr;
    // with the items ticked in the dialog, nothing else
    if (!TfrmUebersichtRechnungEx::Execute(this, FAusbildung, rechnung.get(), false,
            [&] { neu = FAusbildung->SaveNewRechnung(*rechnung, false); })
        || !neu)
        return;
    AdvanceLfdRechnungsnummer(vorschlag, *neu);
    neu->CalcBetraege();
    vlvList->Refresh();
    // After Refresh, so that the new invoice already has a row to focus.
    vlvList->SetFocusedObject(neu);
    updateDeleteAction();
}

void TfrmUebersichtRechnungList::editItem(TPerObjAbs *obj)
{
    auto *r = qobject_cast<TRechnung *>(obj);
    if (!r || !FAusbildung)
        return;
    // The result is not asked for: the dialog can store ticks, number or date when locking or
    // printing, even if it is then cancelled. Amounts and rows are therefore brought up to date
    // either way.
    TfrmUebersichtRechnungEx::Execute(
        this, FAusbildung, r, ReadOnly(), [this, r] { FAusbildung->SaveRechnungMitPosten(r); });
    r->CalcBetraege();
    vlvList->Refresh();
}

void TfrmUebersichtRechnungList::DeleteSelectedItems(bool &handled)
{
    // Set ahead of the checks, so a refused or declined deletion counts as handled too.
    handled = true;
    auto *r = qobject_cast<TRechnung *>(vlvList->FocusedObject());
    if (!r || !FAusbildung || r->IsGebucht())
        return;
    // A printed invoice takes two confirmations, this warning with No as its default and then the
    // usual one.
    if (r->IsGedruckt()
        && ShowMessageDlg(
               u"Die Rechnung wurde schon ausgedruckt.\r\nWollen Sie wirklich die Rechnung löschen?"_s,
               mtWarning, mbYes | mbNo, mrNo)
            != mrYes)
        return;
    if (!ConfirmDelete(1))
        return;
    try {
        FAusbildung->DeleteRechnung(r);
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        // the list shows what is stored, and the next try decides on it
        FAusbildung->RefreshDetails();
        for (int i = 0; i < FAusbildung->Rechnungen().Count(); ++i)
            FAusbildung->Rechnungen().Items(i)->CalcBetraege();
    }
    // Reached after a success and after a failure alike, since both can change the rows.
    vlvList->Refresh();
    updateDeleteAction();
}
