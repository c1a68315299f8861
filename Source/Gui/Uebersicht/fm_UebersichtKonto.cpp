/*
 * Shows the cost items of a training as a tree, filtered by the invoice chosen in the combo, and
 * runs the actions on items and invoices. TPostenManager fills the tree from the training's list;
 * ShowKonto rebuilds it, and FillRechnungCombo then refills the combo and applies the filter
 * through comboChanged, so the two are called in that order. FAktuelleRechnungOID holds the chosen
 * invoice and FPostenEditierbar whether the focused item may be edited; UpdateActions derives the
 * actions from both. The page's lists serve the display, while changes to items are first decided
 * on a fresh read of the stored account in confirmPosten.
 */
#include "Gui/Uebersicht/fm_UebersichtKonto.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_PatternEngineBerichte.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_Report.h"
#include "DataModules/u_Rechnungsbericht.h"
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Stammdaten/u_EditStoredCopy.h"
#include "Gui/Uebersicht/frm_UebersichtKontostatus.h"
#include "Gui/Uebersicht/frm_UebersichtKostenposten.h"
#include "Gui/Uebersicht/frm_UebersichtRechnungList.h"
#include "Gui/Uebersicht/frm_UebersichtRechung.h"
#include "Gui/Uebersicht/frm_UebersichtWiederholungsbetrag.h"
#include "Gui/Uebersicht/frm_UebersichtZusatzkosten.h"
#include "Gui/Uebersicht/u_PostenManager.h"
#include "Models/u_BVRechteBOM.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Main_RechnungSSV.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The index under which UpdateReadOnly looks up the user's right to this page.
constexpr int RechtKonto = 5;

bool askYesNo(const QString &text)
{
    // MB_DEFBUTTON2 puts the default on No, so a hasty Enter changes nothing. Anything but Yes
    // counts as refusal.
    return ShowMessageBox(text, mtWarning, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

} // namespace

TfmUebersichtKonto::TfmUebersichtKonto(QWidget *parent)
    : TfmCustomModule(parent)
    , lblUebersicht(new QLabel(u"Übersicht:"_s, this))
    , cbUebersicht(new TcxImageComboBox(this))
    , vstKosten(new QTreeWidget(this))
    , tbToolbar(new QToolBar(this))
    , lblInfo(new QLabel(this))
    , btnRechnungList(new QToolButton(this))
    , pmRechnungen(new QMenu(this))
    , btnKontostatus(new QToolButton(this))
    , ActionList(new TActionList(this))
{
    setObjectName(u"fmUebersichtKonto"_s);
    cbUebersicht->setObjectName(u"cbUebersicht"_s);
    // The order of the icons must match RechnungStatusIndex, whose result FillRechnungCombo passes
    // as image index. The entry for the total overview uses -1 and has no icon.
    cbUebersicht->SetImages({ RechnungStatusIcon(0), RechnungStatusIcon(1), RechnungStatusIcon(2) });
    vstKosten->setObjectName(u"vstKosten"_s);
    tbToolbar->setObjectName(u"tbToolbar"_s);
    SetToolBarTabStops(tbToolbar);
    tbToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lblInfo->setObjectName(u"lblInfo"_s);
    lblInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btnRechnungList->setObjectName(u"btnRechnungList"_s);
    btnRechnungList->setText(u"Rechnungen..."_s);
    btnRechnungList->setMenu(pmRechnungen);
    // Splits the button: a click on it opens the invoice list through the clicked signal, the
    // arrow opens the menu.
    btnRechnungList->setPopupMode(QToolButton::MenuButtonPopup);
    btnKontostatus->setObjectName(u"btnKontostatus"_s);
    btnKontostatus->setText(u"Kontostatus..."_s);

    const auto add = [this](const QString &name, const QString &caption, const QString &hint,
                         std::function<void()> execute) {
        TAction *a = ActionList->AddNamed(name, caption, hint, -1, u"UebersichtKonto"_s);
        a->OnExecute = std::move(execute);
        return a;
    };
    actWiederholungsbetrag = add(u"actWiederholungsbetrag"_s, u" Wiederholungsbetrag hinzufügen..."_s, {},
        [this] { AddWiederholungsbetrag(); });
    actAddZusatzkosten = add(u"actAddZusatzkosten"_s, u"Sonstige Kosten &hinzufügen..."_s,
        u"Sonstige Kosten hinzufügen"_s, [this] { AddZusatzkosten(); });
    // Edit and view both activate the focused node. Whether the dialog opens for editing is
    // decided later, in EditPosten; the two actions differ in caption, and UpdateActions shows one
    // of them at a time.
    actEditItem = add(u"actEditItem"_s, u"&Bearbeiten..."_s, u"Daten bearbeiten"_s,
        [this] { FManager->ActivateNode(vstKosten->currentItem()); });
    actViewItem = add(u"actViewItem"_s, u"A&nsicht..."_s, u"Daten ansehen"_s,
        [this] { FManager->ActivateNode(vstKosten->currentItem()); });
    actDeleteItem = add(u"actDeleteItem"_s, u"&Löschen"_s, u"Eintrag löschen"_s, [this] { DeleteItem(); });
    actAddRechnung = add(u"actAddRechnung"_s, u"Rechnung hinzufügen..."_s, u"Rechnung hinzufügen"_s,
        [this] { AddRechnung(); });
    actPrintNormalrechnung = add(u"actPrintNormalrechnung"_s, u"Vorschau Normalrechnung anzeigen..."_s,
        u"Vorschau Normalrechnung anzeigen"_s, [this] { PrintRechnung(false); });
    actPrintAbschlussrechnung
        = add(u"actPrintAbschlussrechnung"_s, u"Vorschau Abschlussrechnung anzeigen..."_s,
            u"Vorschau Abschlussrechnung anzeigen"_s, [this] { PrintRechnung(true); });
    actDruckFilialeBV
        = add(u"actDruckFilialeBV"_s, u"Kontodaten der Filiale in Rechnung drucken"_s, {}, [this] {
              // Flips the stored option and then sets the check mark from it, so the mark shows
              // the option even if the action's own toggling had gone out of step.
              GetOptions().SetDruckKontodatenFiliale(!GetOptions().DruckKontodatenFiliale());
              actDruckFilialeBV->setChecked(GetOptions().DruckKontodatenFiliale());
          });
    actDruckFilialeBV->setCheckable(true);

    tbToolbar->addAction(actWiederholungsbetrag);
    tbToolbar->addSeparator();
    tbToolbar->addAction(actAddZusatzkosten);
    tbToolbar->addSeparator();
    tbToolbar->addAction(actEditItem);
    tbToolbar->addAction(actViewItem);
    tbToolbar->addSeparator();
    tbToolbar->addAction(actDeleteItem);
    pmRechnungen->addAction(actAddRechnung);
    pmRechnungen->addSeparator();
    pmRechnungen->addAction(actPrintNormalrechnung);
    pmRechnungen->addAction(actPrintAbschlussrechnung);
    pmRechnungen->addSeparator();
    pmRechnungen->addAction(actDruckFilialeBV);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(6, 4, 6, 4);
    header->addWidget(lblUebersicht);
    header->addWidget(cbUebersicht, 1);
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(6, 4, 6, 4);
    footer->addWidget(lblInfo, 1);
    footer->addWidget(btnRechnungList);
    footer->addWidget(btnKontostatus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(vstKosten, 1);
    layout->addWidget(tbToolbar);
    layout->addLayout(footer);

    // These signals can arrive before InitModule has created FManager or after DoneModule has
    // dropped it; comboChanged, focusChanged and UpdateActions each test for that.
    connect(cbUebersicht, &TcxCustomEdit::EditValueChanged, this, [this] { comboChanged(); });
    connect(vstKosten, &QTreeWidget::currentItemChanged, this, [this] { focusChanged(); });
    connect(vstKosten, &QTreeWidget::itemCollapsed, this, [this] { UpdateActions(); });
    connect(vstKosten, &QTreeWidget::itemExpanded, this, [this] { UpdateActions(); });
    connect(btnRechnungList, &QToolButton::clicked, this, [this] { showRechnungList(); });
    connect(btnKontostatus, &QToolButton::clicked, this, [this] { ShowKontostatus(); });
}

TfmUebersichtKonto::~TfmUebersichtKonto()
{
    // Covers a page destroyed without DoneModule: the manager lets go of the training's list while
    // the tree widget still exists.
    if (FManager)
        FManager->SetPostenList(nullptr);
}

void TfmUebersichtKonto::InitModule()
{
    TfmCustomModule::InitModule();
    FManager = std::make_unique<TPostenManager>(vstKosten);
    FManager->OnEditGrundbetrag = [this](TKostenposten *p) { EditPosten(p, false); };
    // Base amounts, driving lessons and exams share the handler that opens the cost item dialog.
    // Other costs get their own below, because a different dialog edits them.
    FManager->OnEditFahrstunde = FManager->OnEditGrundbetrag;
    FManager->OnEditPruefung = FManager->OnEditGrundbetrag;
    FManager->OnEditSonstige = [this](TKostenposten *p) { EditPosten(p, true); };
    FPostenEditierbar = true;
    ObserverManager().SubjectKostenposten()->AttachModule(this);
    FAttached = true;
}

void TfmUebersichtKonto::DoneModule()
{
    // Detaching comes first so that no notice reaches the page while the manager is being taken
    // down. The list is released before the manager is destroyed, and from then on ShowKonto,
    // comboChanged and UpdateActions return at once.
    if (FAttached)
        ObserverManager().SubjectKostenposten()->DetachModule(this);
    FAttached = false;
    if (FManager)
        FManager->SetPostenList(nullptr);
    FManager.reset();
    TfmCustomModule::DoneModule();
}

TAusbildung *TfmUebersichtKonto::Ausbildung() const
{
    return qobject_cast<TAusbildung *>(DataObject());
}

TRechnung *TfmUebersichtKonto::AktuelleRechnung() const
{
    const TAusbildung *a = Ausbildung();
    // The invoice is looked up by its OID at each call instead of being kept as a pointer, which a
    // refresh of the list could leave dangling. Null means the total overview or an invoice the
    // training no longer has.
    return a && !IsNullOID(FAktuelleRechnungOID) ? a->FindRechnung(FAktuelleRechnungOID) : nullptr;
}

void TfmUebersichtKonto::SetDataObject(QObject *value)
{
    TfmCustomModule::SetDataObject(value);
    TAusbildung *a = Ausbildung();
    // The old OID belongs to the previous training; a new one starts with the total overview.
    FAktuelleRechnungOID.clear();
    if (a) {
        a->RefreshDetails(); // with what other workstations stored
        EnsureRead(&a->Praxisfahrstunden());
        EnsureRead(&a->Pruefungstermine());
        EnsureRead(&a->Kostenposten());
        EnsureRead(&a->Rechnungen());
        // Runs once the four lists are in place and before ShowKonto, so that the tree is built
        // from the updated items.
        a->UpdateKostenposten();
    }
    // The tree comes before the combo, because filling the combo ends in a filter on the tree's
    // nodes. The read-only state comes last and sets the actions again.
    ShowKonto();
    FillRechnungCombo({});
    UpdateReadOnly();
}

void TfmUebersichtKonto::RefreshModule(QObject *dataObject)
{
    // For the same training the chosen invoice survives, unlike in SetDataObject. The read-only
    // state is not determined again on this path.
    if (dataObject != DataObject()) {
        SetDataObject(dataObject);
        return;
    }
    if (TAusbildung *a = Ausbildung()) {
        a->RefreshDetails();
        a->UpdateKostenposten();
    }
    ShowKonto();
    FillRechnungCombo(FAktuelleRechnungOID);
}

void TfmUebersichtKonto::SubjectChanged(TCustomSubject *)
{
    // A hidden page skips the work. A visible one redraws from the lists in memory, without the
    // database read that RefreshModule does.
    if (!isVisible())
        return;
    ShowKonto();
    FillRechnungCombo(FAktuelleRechnungOID);
}

void TfmUebersichtKonto::SetReadOnly(bool value)
{
    // The base stores the value first, since UpdateActions reads it back through ReadOnly().
    TfmCustomModule::SetReadOnly(value);
    UpdateActions();
}

void TfmUebersichtKonto::UpdateReadOnly()
{
    const TAusbildung *a = Ausbildung();
    // An inactive training is read-only whatever the user's right is; the right is asked just for
    // an active one or for an empty page.
    if (a && !a->Aktiv()) {
        SetReadOnly(true);
        return;
    }
    SetReadOnly(IsAccessReadOnly(
        RequireAccess(BenutzerManager().Rechte().RechteFahrschuelerInfo()->GetAccessRight(RechtKonto))));
}

void TfmUebersichtKonto::ShowKonto()
{
    if (!FManager)
        return;
    TAusbildung *a = Ausbildung();
    // Painting is suspended during the rebuild to avoid flicker. Each branch must reach the line
    // that turns it on again, so no early return belongs in between.
    vstKosten->setUpdatesEnabled(false);
    if (a) {
        a->Kostenposten().SortIfChanged();
        FManager->SetPostenList(&a->Kostenposten());
        FManager->Rebuild();
    } else {
        FManager->SetPostenList(nullptr);
    }
    vstKosten->setUpdatesEnabled(true);
    // Called directly because FPostenEditierbar has to fit the rebuilt tree even when the tree
    // reports no change of its current item.
    focusChanged();
}

void TfmUebersichtKonto::FillRechnungCombo(const QString &oid)
{
    // While updating, comboChanged returns at once. That matters because callers pass
    // FAktuelleRechnungOID itself as oid, by reference: a comboChanged triggered by ClearItems
    // would empty it, and the loop below would no longer find the invoice to select.
    BeginUpdate();
    cbUebersicht->ClearItems();
    cbUebersicht->AddItem(u"Gesamtkostenübersicht"_s, -1, QString());
    // Entry 0 is the total overview, so invoice i sits at entry i + 1: the third invoice (i = 2)
    // is entry 3. An invoice that has disappeared leaves 0, and the page falls back to the
    // overview.
    int selected = 0;
    if (const TAusbildung *a = Ausbildung()) {
        const TRechnungList &rechnungen = a->Rechnungen();
        for (int i = 0; i < rechnungen.Count(); ++i) {
            const TRechnung *r = rechnungen.Items(i);
            cbUebersicht->AddItem(
                r->Rechnungsnummer(), RechnungStatusIndex(r->IsGebucht(), r->IsGedruckt()), r->OIDAsString());
            if (!IsNullOID(oid) && EqualStr(r->OIDAsString(), oid))
                selected = i + 1;
        }
    }
    cbUebersicht->SetItemIndex(selected);
    EndUpdate();
    // Called once by hand, in place of the notices suppressed above, to take over the selection
    // and filter the tree.
    comboChanged();
}

void TfmUebersichtKonto::comboChanged()
{
    if (IsUpdating() || !FManager)
        return;
    const int index = cbUebersicht->ItemIndex();
    // Index 0 and the index -1 of an empty selection both give an empty OID, which stands for no
    // filter in the whole page.
    FAktuelleRechnungOID = index > 0 ? cbUebersicht->ItemAt(index).Value.toString() : QString();
    FManager->SetShowImages(IsNullOID(FAktuelleRechnungOID));
    FManager->FilterByRechnung(FAktuelleRechnungOID);
    UpdateActions();
}

void TfmUebersichtKonto::focusChanged()
{
    // Starts from editable: an item without an invoice, or whose invoice is not in the list, stays
    // so, and just a booked invoice locks it. This steers the display; before a change
    // confirmPosten checks the stored state again.
    FPostenEditierbar = true;
    const TKostenposten *posten = FManager ? FManager->FocusedPosten() : nullptr;
    if (posten && Ausbildung())
        if (const TRechnung *r = Ausbildung()->FindRechnung(posten->RechnungOID()))
            FPostenEditierbar = !r->IsGebucht();
    UpdateActions();
}

void TfmUebersichtKonto::UpdateActions()
{
    if (!FManager)
        return;
    const TAusbildung *a = Ausbildung();
    const bool readOnly = ReadOnly() || !a;
    const bool focused = FManager->IsPostenFocused();
    const TRechnung *rechnung = AktuelleRechnung();
    // The two conditions are exact opposites, so one of edit and view is visible at a time. A
    // booked item, for instance, offers the view even to a user with full rights.
    actEditItem->setVisible(!readOnly && FPostenEditierbar);
    actViewItem->setVisible(readOnly || !FPostenEditierbar);
    actEditItem->setEnabled(focused);
    actViewItem->setEnabled(focused);
    // An item of a kind that cannot be deleted hides the action; one locked by a booked invoice
    // leaves it visible but disabled.
    actDeleteItem->setVisible(!readOnly && FManager->CanDeleteFocused());
    actDeleteItem->setEnabled(FPostenEditierbar);
    actAddZusatzkosten->setVisible(!readOnly);
    actWiederholungsbetrag->setVisible(!readOnly && HasOffeneWiederholung());
    // Extra costs need at least one existing item and either the total overview or an invoice
    // neither booked nor printed. A chosen OID whose invoice is not found leaves rechnung null and
    // disables the action.
    actAddZusatzkosten->setEnabled(a && a->Kostenposten().Count() > 0
        && (IsNullOID(FAktuelleRechnungOID)
            || (rechnung && !rechnung->IsGebucht() && !rechnung->IsGedruckt())));
    // Looks for an item that belongs to no invoice yet and stops at the first. Without one there
    // is nothing to put on a new invoice, so adding one is disabled.
    bool offen = false;
    if (a)
        for (int i = 0; i < a->Kostenposten().Count() && !offen; ++i)
            offen = IsNullOID(a->Kostenposten().Items(i)->RechnungOID());
    actAddRechnung->setVisible(!readOnly);
    actAddRechnung->setEnabled(IsNullOID(FAktuelleRechnungOID) && offen);
    actPrintNormalrechnung->setEnabled(cbUebersicht->ItemIndex() > 0);
    actPrintAbschlussrechnung->setEnabled(cbUebersicht->ItemIndex() > 0);
    actDruckFilialeBV->setChecked(GetOptions().DruckKontodatenFiliale());
    btnKontostatus->setEnabled(a != nullptr);
    btnRechnungList->setEnabled(a != nullptr);
    // The sum covers the visible nodes and so follows the filter: with an invoice chosen it is
    // that invoice's total.
    lblInfo->setText(u"Gesamtsumme: "_s + FormatMoney(FManager->GetVisibleSum()));
}

// --- cost items ----------------------------------------------------------------------------

bool TfmUebersichtKonto::confirmPosten(
    const QString &postenOID, const QString &rechnungOID, TPostenAenderung art)
{
    // Decided on the stored invoice of the stored item, read now: the page's copies may be
    // outdated by another workstation.
    TAusbildung *a = Ausbildung();
    if (!a)
        return false;
    TGespeichertesKonto stand(*a);
    stand.Read();
    const TKostenposten *gespeichert = stand.FindKostenposten(postenOID);
    // The stored item's own invoice wins over the one the page knows, in case the item was moved
    // meanwhile. A new item comes with an empty postenOID, is not found and so takes the chosen
    // invoice.
    const QString oid = gespeichert ? gespeichert->RechnungOID() : rechnungOID;
    const TRechnung *r = stand.FindRechnung(oid);
    // A new item cannot join an invoice that no longer exists. For an existing item the missing
    // invoice is no obstacle, and the next test treats it as an item without one.
    if (!r && art == TPostenAenderung::Neu && !IsNullOID(oid)) {
        ShowMessageDlg(RechnungGeloeschtMessage(), mtError, mbOK);
        RefreshModule(a);
        return false;
    }
    // Without an invoice, adding and editing go ahead unasked, and deleting asks the general
    // question.
    if (!r)
        return art != TPostenAenderung::Loeschen || ConfirmDelete(1);
    const QString verb = art == TPostenAenderung::Loeschen ? u"löschen"_s : u"bearbeiten"_s;
    if (r->IsGebucht()) {
        ShowMessageDlg(u"Sie können keinen Posten aus einer gebuchten Rechnung %1!\r\n\r\n"
                       u"Wenn Sie diesen Posten %1 wollen, müssen Sie den Status\r\n"
                       u"der Rechnung in der Rechnungsverwaltung ändern."_s.arg(verb),
            mtError, mbOK);
        // The refresh may replace the page's items, so a caller must not use its item pointer
        // after false. The ways that return true do not refresh, and the pointer stays usable.
        RefreshModule(a); // the page shows the invoice booked
        return false;
    }
    // A new item joins an unprinted invoice without a question. Editing or deleting an item of
    // that same invoice asks, and once it is printed all three do.
    if (art == TPostenAenderung::Neu && !r->IsGedruckt())
        return true;
    return askYesNo((r->IsGedruckt() ? u"Der Posten gehört zu einer Rechnung die schon gedruckt wurde.\r\n"
                                       u"Wollen Sie den Posten trotzdem %1?"_s
                                     : u"Der Posten gehört zu einer Rechnung.\r\n"
                                       u"Wollen Sie den Posten trotzdem %1?"_s)
                        .arg(verb));
}

void TfmUebersichtKonto::EditPosten(TKostenposten *posten, bool zusatzkosten)
{
    TAusbildung *a = Ausbildung();
    if (!posten || !a)
        return;
    const auto run = [&](TKostenposten *p, bool readOnly) {
        return zusatzkosten ? TfrmCustomDialog::ExecuteOwned<TfrmUebersichtZusatzkosten>(this, p, readOnly)
                            : TfrmCustomDialog::ExecuteOwned<TfrmUebersichtKostenposten>(this, p, readOnly);
    };
    // An item of a booked invoice is shown at once in a read-only dialog, with no question and no
    // read of the stored account.
    if (!FPostenEditierbar) {
        run(posten, true);
        return;
    }
    if (!guarded([&] {
            return confirmPosten(posten->OIDAsString(), posten->RechnungOID(), TPostenAenderung::Bearbeiten);
        }))
        return;
    // Copied because the list refresh in the second callback may replace the object posten points
    // to; the item is found again by this OID.
    const QString oid = posten->OIDAsString();
    // The dialog works on a copy. The second callback supplies the current object from the freshly
    // read list, or null when the item was deleted.
    const TEditStoredCopy result = EditStoredCopy(
        posten, [&](TPerObjAbs *copy) { return run(static_cast<TKostenposten *>(copy), ReadOnly()); },
        [a, &oid]() -> TPerObjAbs * {
            a->Kostenposten().Refresh();
            return a->Kostenposten().Find(oid);
        });
    if (result == TEditStoredCopy::Refused) {
        RefreshModule(a); // the page shows what is stored
        return;
    }
    // Editing keeps the tree's structure, so new texts suffice and expansion and focus are
    // preserved.
    FManager->RefreshTexts();
    UpdateActions();
}

bool TfmUebersichtKonto::guarded(const std::function<bool()> &decide)
{
    try {
        // A decision that raises counts as a no, after its message was shown. confirmPosten reads
        // the database, so its callers run it through here.
        return decide();
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return false;
    }
}

void TfmUebersichtKonto::AddZusatzkosten()
{
    TAusbildung *a = Ausbildung();
    if (!a)
        return;
    // Filled inside the guarded call, so that a refusal and a failed read end the same way:
    // nothing was created and nothing needs undoing.
    std::unique_ptr<TKostenposten> posten;
    if (!guarded([&] {
            posten = neuerPosten(u"K"_s);
            return posten != nullptr;
        }))
        return;
    posten->SetSteuersatz(GetOptions().GetDefaultMwStSatz());
    // On cancel the unique_ptr drops the item, which has not joined the training's list yet.
    if (!TfrmCustomDialog::ExecuteOwned<TfrmUebersichtZusatzkosten>(this, posten.get(), ReadOnly()))
        return;
    // Ownership passes to the training here; added merely points to the item in its list and is
    // invalid once the item is removed.
    TKostenposten *added = a->AddZusatzkostenPosten(std::move(posten));
    if (!saveNeuerPosten(added))
        return;
    FManager->AddSonstigeKosten(added);
    // The filter is applied again because the new node was added after the last filtering, and the
    // sum in lblInfo depends on which nodes are visible.
    FManager->FilterByRechnung(FAktuelleRechnungOID);
    focusChanged();
}

std::unique_ptr<TKostenposten> TfmUebersichtKonto::neuerPosten(const QString &kategorie)
{
    // a new item joins the chosen invoice as stored: never a booked one, a printed one after
    // the question
    if (!confirmPosten({}, FAktuelleRechnungOID, TPostenAenderung::Neu))
        return nullptr;
    auto posten = std::make_unique<TKostenposten>();
    // The item gets its identity and the state of a new object before the dialog opens, so that
    // the later Save stores it as a new record.
    posten->OID().GetNextValue();
    posten->SetObjectState(posCreate);
    posten->SetAusbildungOID(Ausbildung()->OIDAsString());
    posten->SetKategorie(kategorie);
    // In the total overview the item stays without an invoice and can be put on one later.
    if (!IsNullOID(FAktuelleRechnungOID))
        posten->SetRechnungOID(FAktuelleRechnungOID);
    return posten;
}

bool TfmUebersichtKonto::saveNeuerPosten(TKostenposten *added)
{
    try {
        added->Save();
        return true;
    } catch (const Exception &e) {
        // The item is already in the training's list when the save fails, so it is taken out
        // again; otherwise the account would show a cost that is not stored. After false the
        // caller must not touch added.
        Ausbildung()->Kostenposten().Remove(added);
        ShowMessageDlg(e.Message(), mtError, mbOK);
        RefreshModule(Ausbildung());
        return false;
    }
}

bool TfmUebersichtKonto::HasOffeneWiederholung() const
{
    const TAusbildung *a = Ausbildung();
    if (!a)
        return false;
    const QList<TPruefungstermin *> offen = OffeneTheorieWiederholungen(*a);
    return std::any_of(offen.cbegin(), offen.cend(), [a](const TPruefungstermin *p) {
        // The exam holds a single class, the training a set of bits, so the class is turned into
        // its bit first. An open repetition for a class not applied for does not offer the action.
        return (a->KlassenBeantragt() & KlasseBit(static_cast<TFSKlasse>(p->Klasse()))) != 0;
    });
}

void TfmUebersichtKonto::AddWiederholungsbetrag()
{
    TAusbildung *a = Ausbildung();
    if (!a)
        return;
    std::unique_ptr<TKostenposten> posten;
    if (!guarded([&] {
            // Same course as AddZusatzkosten, with category G instead of K and another dialog; the
            // tax rate is left as the new item has it.
            posten = neuerPosten(u"G"_s);
            return posten != nullptr;
        }))
        return;
    if (!TfrmCustomDialog::ExecuteOwned<TfrmUebersichtWiederholungsbetrag>(this, posten.get(), ReadOnly()))
        return;
    TKostenposten *added = a->AddWiederholungsbetrag(std::move(posten));
    if (!saveNeuerPosten(added))
        return;
    FManager->AddWiederholungsbetrag(added);
    FManager->FilterByRechnung(FAktuelleRechnungOID);
    focusChanged();
}

void TfmUebersichtKonto::DeleteItem()
{
    TAusbildung *a = Ausbildung();
    TPostenNode *node = FManager->FocusedNode();
    // The conditions of the action are tested again, since they may have changed since
    // UpdateActions last ran, and a node may carry no deletable item.
    if (!a || !node || !FManager->CanDeleteFocused() || !FPostenEditierbar)
        return;
    TKostenposten *posten = node->Posten;
    if (!guarded([&] {
            return confirmPosten(posten->OIDAsString(), posten->RechnungOID(), TPostenAenderung::Loeschen);
        }))
        return;
    try {
        // The stored item goes first and the tree node after it, so a failed delete does not leave
        // the tree without an item that still exists. After success posten is not used again; the
        // node is needed just for its position.
        a->DeleteKostenposten(posten); // raises and keeps the item when the delete fails
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        RefreshModule(a); // the page shows what is stored
        return;
    }
    node->Parent->DeleteChild(node->IndexInParent());
    // Removing the node does not change the texts of the groups, so they are brought up to date
    // separately.
    FManager->UpdateGroupTexts();
    focusChanged();
}

// --- invoices ------------------------------------------------------------------------------

void TfmUebersichtKonto::AddRechnung()
{
    TAusbildung *a = Ausbildung();
    if (!a)
        return;
    auto rechnung = NeueRechnung(*a);
    // Kept apart because the dialog may change the number in rechnung; AdvanceLfdRechnungsnummer
    // compares the saved number with this proposal.
    const QString vorschlag = rechnung->Rechnungsnummer();
    // Set by the save callback while the dialog is open. It stays null when no save succeeded, and
    // then neither the counter nor the page is touched.
    TRechnung *neu = nullptr;
    // saved while the dialog is open: a refused number keeps the input there
    if (!TfrmCustomSimpleDialog::ExecuteSaving<TfrmUebersichtRechung>(
            this, rechnung.get(), false, [&] { neu = a->SaveNewRechnung(*rechnung, true); })
        || !neu)
        return;
    // The counter moves after a successful save, so a cancelled dialog uses up no number.
    AdvanceLfdRechnungsnummer(vorschlag, *neu);
    ShowKonto();
    FillRechnungCombo(neu->OIDAsString());
    ObserverManager().SubjectKostenposten()->NotifyChange(ChangeKind::Changed);
}

namespace {

// The first number of the settings' pattern from the running number + 1 on that no invoice but
// the one with rechnungOID holds, as stored now; the pattern's next number when the database
// cannot answer.
QString ersteFreieRechnungsnummer(const QString &rechnungOID)
{
    // With a running number of 41, the search starts at the pattern's text for 42. An empty answer
    // of Vorschlag means that it has nothing to propose, and 42 is used.
    const TOptions &options = GetOptions();
    const QString naechste
        = FormatRechnungsnummer(options.DefaultRechnungsPattern(), options.LFDRechnungsnummer() + 1);
    try {
        const QString frei = THelperRechnungsnummer::Vorschlag(naechste, rechnungOID);
        return frei.isEmpty() ? naechste : frei;
    } catch (const Exception &) {
        return naechste; // a number taken meanwhile is refused by the save
    }
}

} // namespace

std::unique_ptr<TRechnung> NeueRechnung(const TAusbildung &ausbildung)
{
    // Creates the invoice in memory with the training, a free number and today's date; storing it
    // is up to the caller, and until then the number is not reserved.
    auto rechnung = std::make_unique<TRechnung>();
    rechnung->SetAusbildungOID(ausbildung.OIDAsString());
    rechnung->SetRechnungsnummer(ersteFreieRechnungsnummer({}));
    rechnung->SetRechnungsdatum(Today());
    return rechnung;
}

void ShowRechnungsbericht(const TFahrschueler &schueler, const std::function<void()> &gedruckt)
{
    TdmReport *report = TdmReport::Instance();
    if (!report)
        return;
    // The report module is shared, so its handler is kept, called first by the new one, and put
    // back at the end.
    const std::function<void()> saved = report->OnAfterPrintReport;
    report->OnAfterPrintReport = [saved, gedruckt] {
        if (saved)
            saved();
        gedruckt();
    };
    // The guard restores the handler on each way out, also when the preview raises. This is
    // essential because gedruckt can refer to the caller's local variables, as it does in
    // PrintRechnung, and must not be called after they are gone.
    const auto restore = qScopeGuard([report, saved] { report->OnAfterPrintReport = saved; });
    // a copy never replaces an earlier one: the report module numbers its archive
    QString kopie;
    // The file name stays empty when the settings want no copies. The report itself must have been
    // prepared before this function is called.
    if (GetOptions().Druckkopien()->SavePrintCopyRechnung())
        kopie = TFileNameBuilderRechnung::BuildPrintCopyFileName(
            schueler.Vorname(), schueler.Nachname(), schueler.Geburtsdatum());
    report->ShowPreparedReportWithPrintCopy(kopie);
}

void ProposeFreeRechnungsnummer(TRechnung *copy, TcxTITextEdit *edit)
{
    if (!copy || !edit)
        return;
    QString frei;
    try {
        // The invoice's own OID is passed along so that its own stored number does not count as
        // taken by another.
        frei = THelperRechnungsnummer::Vorschlag(copy->Rechnungsnummer(), copy->OIDAsString());
    } catch (const Exception &) {
        return; // the refusal was shown; the number stays as typed
    }
    if (frei.isEmpty())
        return;
    copy->SetRechnungsnummer(frei);
    // The number was changed behind the editor's back, so its binding has to redraw it; the focus
    // then leads the user to the new number.
    edit->DataBinding()->UpdateDisplayValue();
    edit->setFocus();
}

void AdvanceLfdRechnungsnummer(const QString &vorschlag, const TRechnung &neu)
{
    TOptions &options = GetOptions();
    const QString &nummer = neu.Rechnungsnummer();
    const int naechste = options.LFDRechnungsnummer() + 1;
    const int gelesen = ParseRechnungsnummer(nummer, options.DefaultRechnungsPattern());
    // A number the program proposed (at the start, or after a refused save the next free
    // one) moves the counter to it without a question.
    const auto gleich = [](const QString &a, const QString &b) {
        // Blanks around the number and upper or lower case do not make it a different one.
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
    };
    // The second comparison, made just when the first fails, asks for the free number again and
    // excludes the invoice just saved, which would otherwise hold it. With counter 41 and a saved
    // proposal of 44, the counter becomes 44; if the number yields no usable value, max still
    // moves it to 42.
    if (gleich(nummer, vorschlag) || gleich(nummer, ersteFreieRechnungsnummer(neu.OIDAsString()))) {
        options.SetLFDRechnungsnummer(std::max(gelesen, naechste));
        return;
    }
    // A number typed by the user: with counter 41, 42 simply moves it on, and 50 is taken over
    // after a Yes. A result of 0 or less leaves the counter alone without a question.
    if (gelesen == naechste)
        options.SetLFDRechnungsnummer(naechste);
    else if (gelesen > 0
        && ShowMessageDlg(Format(u"Sie haben für die Rechnung die laufende Nummer (%d) vergeben.\r\n"
                                 u"Soll die Nummer zur aktuellen laufenden Rechnungsnummer werden?"_s,
                              { gelesen }),
               mtConfirmation, mbYes | mbNo, mrNo)
            == mrYes)
        options.SetLFDRechnungsnummer(gelesen);
}

void TfmUebersichtKonto::showRechnungList()
{
    TAusbildung *a = Ausbildung();
    if (!a)
        return;
    try {
        TfrmCustomDialog::ExecuteOwned<TfrmUebersichtRechnungList>(this, a, ReadOnly());
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
    }
    // Runs after an error too, because the list dialog may already have changed or deleted
    // invoices by then, which affects icons, filter and editability. A chosen invoice that was
    // deleted falls back to the total overview.
    ShowKonto();
    FillRechnungCombo(FAktuelleRechnungOID);
    ObserverManager().SubjectKostenposten()->NotifyChange(ChangeKind::Changed);
}

void TfmUebersichtKonto::PrintRechnung(bool abschluss)
{
    TAusbildung *a = Ausbildung();
    // A copy, because RefreshModule rewrites FAktuelleRechnungOID through the combo, and the print
    // callback below refers to this variable.
    const QString oid = FAktuelleRechnungOID;
    if (!a || IsNullOID(oid) || !TdmReport::Instance() || !a->GetFahrschueler())
        return;
    // The paper is the stored invoice: it and its items are read in one snapshot, never taken
    // from the page's lists, which another workstation may have outdated.
    auto stand = std::make_unique<TGespeichertesKonto>(*a);
    try {
        stand->Read();
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    TRechnung *rechnung = stand->FindRechnung(oid);
    if (!rechnung) {
        ShowMessageDlg(RechnungGeloeschtMessage(), mtError, mbOK);
        RefreshModule(a);
        return;
    }
    const bool filiale = GetOptions().DruckKontodatenFiliale();
    // Declared before bericht and therefore destroyed after it: the report keeps pointers to these
    // copies and to the snapshot, so both must outlive it.
    TKostenpostenList kopien;
    std::unique_ptr<TCustomRechnungsbericht> bericht;
    if (abschluss) {
        // The final invoice gets the items of the whole account, the normal one below just those
        // that carry this invoice's OID.
        auto final = std::make_unique<TBerichtAbschlussrechung>(rechnung, &stand->Kostenposten(), filiale);
        final->SetAusbildung(stand.get());
        // A refusal ends the print, and the page is refreshed since the reason may lie in stored
        // data it does not show yet.
        if (!final->CanCreateReport(true)) {
            RefreshModule(a);
            return;
        }
        bericht = std::move(final);
    } else {
        for (int i = 0; i < stand->Kostenposten().Count(); ++i) {
            const TKostenposten *k = stand->Kostenposten().Items(i);
            if (!EqualStr(k->RechnungOID(), oid))
                continue;
            // The items are copied so that the filtered list holds objects of its own and the
            // snapshot's list stays complete for SetGedruckt.
            auto *kopie = new TKostenposten;
            kopie->Assign(*k);
            kopien.Add(kopie);
        }
        bericht = std::make_unique<TBerichtNormalrechnung>(rechnung, &kopien, filiale);
        bericht->SetAusbildung(stand.get());
    }
    // Must succeed before ShowRechnungsbericht, which shows a report already prepared. Nothing was
    // changed up to here, so a plain return is enough.
    if (!bericht->Prepare())
        return;
    // The print date is set only after a real print or a written PDF, never by the preview.
    // A refusal raised here is shown by the preview.
    ShowRechnungsbericht(
        *a->GetFahrschueler(), [&stand, &oid, abschluss] { stand->SetGedruckt(oid, abschluss); });
    // the page shows what was printed
    RefreshModule(a);
}

void TfmUebersichtKonto::ShowKontostatus()
{
    if (TAusbildung *a = Ausbildung())
        TfrmCustomDialog::ExecuteOwned<TfrmUebersichtKontostatus>(this, a, false);
}
