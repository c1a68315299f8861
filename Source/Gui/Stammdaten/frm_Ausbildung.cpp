/*
 * Edits one training and prints its contract forms. The bound editors work on the edit copy, while
 * the tree of licence classes works through the shared class catalogue: refreshKlassen marks there
 * what the learner holds and what is applied for, and a click in the tree goes back to the copy as
 * a bit mask. A change of learner therefore has to be followed by refreshKlassen and
 * updateFahrschuelerButtons. On OK the training's active state is carried over to the learner and
 * the learner's account, which are saved along with the training. The forms offered depend on the
 * kind of training.
 */
#include "Gui/Stammdaten/frm_Ausbildung.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Stammdaten/frm_AusbildungAuswahlKlassen.h"
#include "Gui/Stammdaten/frm_Fahrschueler.h"
#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Gui/Uebersicht/frm_SucheFahrschueler.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_BVRechteBOM.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_BerichtBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_Feldbezeichnung.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Models/u_RDOAusbildungsvertrag.h"
#include "Models/u_ViewSucheFahrschueler.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Glyphs.h"
#include "Platform/Widgets/ItemRows.h"
#include "Platform/Widgets/PublishedProperties.h"

#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Each tree row carries its class number under this role. Rows must be matched by it and not by
// position, because the catalogue entry fskNone gets no row and shifts the positions after it.
constexpr int RuleRole = Qt::UserRole + 1;
// Used for the list in which the templates are looked up and for the report that PrintFormular
// prepares; the two have to agree.
constexpr int AusbildungsvertragRID = 30100;
constexpr auto FormularLeer = u"leer...";

// A lookup box with a data binding that posts a choice at once instead of waiting until the field
// is left. The caller names the property it edits through Bound.
TcxLookupComboBox *lookup(const QString &name, QWidget *parent)
{
    auto *box = new TcxLookupComboBox(parent);
    box->setObjectName(name);
    box->SetDataBinding(std::make_unique<TcxTIEditDataBinding>(box));
    box->SetImmediatePost(true);
    return box;
}

// The cached list, read before it is handed out. It is null without a data module, so callers that
// use the list themselves have to check it.
template <class L> L *cached()
{
    TdmDataBase *dm = TdmDataBase::Instance();
    L *list = dm ? dm->Cached<L>() : nullptr;
    if (list)
        EnsureRead(list);
    return list;
}

// Searches by class number, since the index in the catalogue is not the class number. A class that
// the catalogue does not know gives null, and callers skip it.
TKlasse *ruleOf(const TKlasseList &klassen, int klasse)
{
    for (int i = 0; i < klassen.Count(); ++i)
        if (klassen.GetKlasse(i)->KlasseTyp() == klasse)
            return klassen.GetKlasse(i);
    return nullptr;
}

} // namespace

// Creates the controls, wires their handlers and lays them out last. The handlers that react to
// changed editors, to the lock button and to the tree do nothing while IsUpdating, so code that
// sets these controls itself wraps that in BeginUpdate and EndUpdate.
TfrmAusbildung::TfrmAusbildung(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , lcbFahrschueler(Bound(lookup(u"lcbFahrschueler"_s, this), u"FahrschuelerOID"_s))
    , btnUnlock(new QToolButton(this))
    , btnFahrschuelerHinzufuegen(new TcxButton(u"Hinzufügen..."_s, this))
    , btnFahrschuelerBearbeiten(new TcxButton(u"Bearbeiten...."_s, this))
    , btnFahrschuelerSuchen(new TcxButton(u"Suchen..."_s, this))
    , chkAktiv(Bound(NewCheckBox(u"chkAktiv"_s, {}), u"Aktiv"_s))
    , edtAnmeldedatum(Bound(NewDateEdit(u"edtAnmeldedatum"_s), u"Anmeldedatum"_s))
    , lcbFahrschule(Bound(lookup(u"lcbFahrschule"_s, this), u"FahrschuleOID"_s))
    , lcbAusbildungsart(Bound(lookup(u"lcbAusbildungsart"_s, this), u"AusbildungsartOID"_s))
    , lcbPreisliste(Bound(lookup(u"lcbPreisliste"_s, this), u"PreislisteOID"_s))
    , lcbZahlweise(Bound(lookup(u"lcbZahlweise"_s, this), u"Zahlweise"_s))
    , vstBeantragt(new QTreeWidget(this))
    , actAutomatischePruefung(new QAction(u"Automatische Prüfung"_s, this))
    , btnAusbildungsvertrag(new TcxButton(QString::fromUtf16(FormularLeer), this))
    , btnZusatzvertrag1(new TcxButton(QString::fromUtf16(FormularLeer), this))
    , btnZusatzvertrag2(new TcxButton(QString::fromUtf16(FormularLeer), this))
    , FPreislisten(std::make_unique<TPerObjList>())
    , FFormulare(std::make_unique<TBerichtList>())
{
    ShowWholeGlyphRows(vstBeantragt);
    setWindowTitle(u"Ausbildung"_s);
    // The price lists in it belong to the cache and are only borrowed here. With ownership, the
    // Clear in SetDataObject would delete cached objects.
    FPreislisten->SetOwnsObjects(false);
    btnUnlock->setObjectName(u"btnUnlock"_s);
    btnUnlock->setCheckable(true);
    btnUnlock->setText(u"Entsperren"_s);
    btnUnlock->setToolTip(u"Schülerauswahl entsperren"_s);
    // A pressed button means that the choice of learner is locked, while unlockToggled expects
    // true for unlocked, hence the negation.
    connect(btnUnlock, &QToolButton::toggled, this, [this](bool down) {
        if (!IsUpdating())
            unlockToggled(!down);
    });
    btnFahrschuelerHinzufuegen->setObjectName(u"btnFahrschuelerHinzufuegen"_s);
    btnFahrschuelerHinzufuegen->setToolTip(u"Fahrschüler hinzufügen"_s);
    btnFahrschuelerHinzufuegen->OnClick = [this] { FahrschuelerHinzufuegen(); };
    btnFahrschuelerBearbeiten->setObjectName(u"btnFahrschuelerBearbeiten"_s);
    btnFahrschuelerBearbeiten->setToolTip(u"Fahrschülerdaten bearbeiten"_s);
    btnFahrschuelerBearbeiten->OnClick = [this] { FahrschuelerBearbeiten(); };
    btnFahrschuelerSuchen->setObjectName(u"btnFahrschuelerSuchen"_s);
    btnFahrschuelerSuchen->setToolTip(u"Fahrschüler in Stammdaten suchen"_s);
    btnFahrschuelerSuchen->OnClick = [this] { FahrschuelerSuchen(); };
    lcbFahrschueler->SetDropDownRows(12);
    // The value is posted first because the steps after it read the learner's OID from the edit
    // copy; without that they would still work with the previous learner.
    connect(lcbFahrschueler, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (!IsUpdating()) {
            lcbFahrschueler->PostEditValue();
            refreshKlassen();
            updateFahrschuelerButtons();
            RunGuarded([this] { UpdateFormularActions(); });
        }
    });

    vstBeantragt->setObjectName(u"vstBeantragt"_s);
    vstBeantragt->setHeaderLabels({ u"EU-Klassen"_s });
    vstBeantragt->setRootIsDecorated(false);
    vstBeantragt->setContextMenuPolicy(Qt::ActionsContextMenu);
    actAutomatischePruefung->setObjectName(u"actAutomatischePruefung"_s);
    actAutomatischePruefung->setCheckable(true);
    vstBeantragt->addAction(actAutomatischePruefung);
    connect(actAutomatischePruefung, &QAction::triggered, this,
        [this](bool checked) { SetAbhaengigkeitspruefung(checked); });
    // The rows are built once, before itemChanged is connected, so setting their first check state
    // triggers nothing. Check marks, colours and locks come later from updateKlassenTree.
    for (int i = 0; i < KlassenManager().Klassen()->Count(); ++i) {
        const TKlasse *rule = KlassenManager().Klassen()->GetKlasse(i);
        if (rule->KlasseTyp() == fskNone)
            continue;
        auto *row = new QTreeWidgetItem(vstBeantragt, { rule->Name() });
        row->setData(0, RuleRole, int(rule->KlasseTyp()));
        row->setCheckState(0, Qt::Unchecked);
    }
    // itemChanged is emitted for changes of colour and of the enabled state too, not just for a
    // click on the check box. Without the IsUpdating test, updateKlassenTree would call itself
    // again through klasseChecked.
    connect(vstBeantragt, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *row) {
        if (!IsUpdating())
            klasseChecked(row);
    });

    FFormulare->BerichtRID = AusbildungsvertragRID;
    const QIcon preview = ThemeIcon(u"document-print-preview"_s, ListWorkingImages().at(5));
    const std::pair<TcxButton *, QString> formularButtons[]
        = { { btnAusbildungsvertrag, u"btnAusbildungsvertrag"_s },
              { btnZusatzvertrag1, u"btnZusatzvertrag1"_s }, { btnZusatzvertrag2, u"btnZusatzvertrag2"_s } };
    // The index is captured by value and the OID is looked up at the click. The button thus prints
    // the template that UpdateFormularActions assigned last, and not one fixed here.
    for (int i = 0; i < 3; ++i) {
        TcxButton *button = formularButtons[i].first;
        button->setObjectName(formularButtons[i].second);
        button->setIcon(preview);
        button->OnClick = [this, i] { PrintFormular(FFormularOIDs[i]); };
    }
    // As with the learner, the value has to reach the edit copy first: UpdateFormularActions
    // compares the copy's kind of training with the one whose templates are loaded.
    connect(lcbAusbildungsart, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (!IsUpdating()) {
            lcbAusbildungsart->PostEditValue();
            RunGuarded([this] { UpdateFormularActions(); });
        }
    });

    // EndGroup closes the innermost open group, so a block that is moved has to take its own
    // EndGroup along.
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    // Page 1 is the forms tab. Its buttons are brought up to date when it is opened, since learner
    // and kind of training are chosen on the page before.
    b->BeginPage([this](QTabWidget *, int page) {
        if (page == 1)
            RunGuarded([this] { UpdateFormularActions(); });
    });
    b->BeginPageTab(u"Allgemeine &Daten"_s);
    b->BeginRowGroup();
    b->BeginColGroup();
    b->BeginBox(u" Fahrschüler "_s);
    b->BeginRowGroup();
    b->AddItem(lcbFahrschueler, {}).ControlWidth(240);
    b->AddItem(btnUnlock, {});
    b->AddItem(btnFahrschuelerHinzufuegen, {});
    b->AddItem(btnFahrschuelerBearbeiten, {});
    b->AddItem(btnFahrschuelerSuchen, {});
    b->EndGroup();
    b->EndGroup();
    b->BeginBox(u" Verwaltung "_s);
    b->AddItem(chkAktiv, u"Aktive Ausbildung:"_s);
    b->AddItem(edtAnmeldedatum, u"Anmeldedatum:"_s).ControlWidth(110);
    b->AddItem(lcbFahrschule, u"Fahrschule:"_s).ControlWidth(200);
    b->AddItem(lcbAusbildungsart, u"Art der Ausbildung:"_s).ControlWidth(200);
    b->AddItem(lcbPreisliste, u"Preisliste:"_s).ControlWidth(200);
    b->AddItem(lcbZahlweise, u"Zahlungsweise:"_s).ControlWidth(200);
    b->EndGroup();
    b->BeginBox(u" Unterlagen "_s);
    // The editors created in place here and below have no member. Their values travel through the
    // binding to the named property alone.
    b->AddItem(Bound(NewCheckBox(u"chkLichtbild"_s, {}), u"Lichtbild"_s), u"Lichtbild:"_s);
    b->AddItem(Bound(NewCheckBox(u"chkSehtest"_s, {}), u"Sehtest"_s), u"Sehtest:"_s);
    b->AddItem(Bound(NewDateEdit(u"edtErsteHilfe"_s), u"ErsteHilfe"_s), u"Erste Hilfe:"_s).ControlWidth(110);
    b->AddItem(Bound(NewDateEdit(u"edtSofortmassnahmen"_s), u"Sofortmassnahmen"_s), u"Sofortmaßnahmen:"_s)
        .ControlWidth(110);
    b->AddItem(Bound(NewDateEdit(u"edtAugenarztZeugnis"_s), u"AugenarztZeugnis"_s),
         u"Augenärztliches Zeugnis (C/D):"_s)
        .ControlWidth(110);
    b->AddItem(Bound(NewDateEdit(u"edtBeArMedGutachten"_s), u"BeArMedGutachten"_s),
         u"Betriebs-/arbeitsm. Gutachten (D):"_s)
        .ControlWidth(110);
    b->EndGroup();
    b->EndGroup();
    b->BeginBox(u" Beantragte Klassen "_s).AlignVertClient();
    b->AddItem(vstBeantragt, {}).ControlWidth(130).ControlHeight(300).AlignVertClient();
    b->EndGroup();
    b->EndGroup();
    b->BeginBox(u" Bemerkung "_s);
    b->AddItem(Bound(NewMemo(u"memBemerkung"_s), u"Bemerkung"_s), {}).ControlHeight(50);
    b->EndGroup();
    b->EndGroup();
    b->BeginPageTab(u"&Formulare"_s);
    b->BeginBox(u" Formulare drucken "_s);
    b->AddItem(btnAusbildungsvertrag, u"Ausbilungsvertrag:"_s).ControlWidth(240).AlignHorz(ahLeft);
    b->AddItem(btnZusatzvertrag1, u"Zusatzvertrag 1:"_s).ControlWidth(240).AlignHorz(ahLeft);
    b->AddItem(btnZusatzvertrag2, u"Zusatzvertrag 2:"_s).ControlWidth(240).AlignHorz(ahLeft);
    b->EndGroup();
    b->EndGroup();
    b->EndGroup();
    FinishLayout(*b);
}

TfrmAusbildung::~TfrmAusbildung()
{
    // The catalogue is shared: no learner's classes stay marked in it.
    KlassenManager().ResetKlassen();
}

void TfrmAusbildung::FormCreate()
{
    StorePlacementIn(u"Ausbildung"_s);
}

// The edit copy as a training, or null as long as there is none. Most methods start with it and
// return early on null, which lets handlers run before a training is set.
TAusbildung *TfrmAusbildung::copy() const
{
    return qobject_cast<TAusbildung *>(EditCopy());
}

// The lookups are filled before the inherited call takes over the object, so that their rows are
// there when the editors show its keys. What depends on DataObject or on the edit copy, such as
// hasDetails and refreshKlassen, has to come after that call.
void TfrmAusbildung::SetDataObject(QObject *value)
{
    TdmDataBase *dm = TdmDataBase::Instance();
    SetupLookupComboBox(lcbFahrschueler, cached<TFahrschuelerList>());
    SetupLookupComboBox(lcbFahrschule, cached<TFahrschuleList>());
    SetupLookupComboBox(lcbAusbildungsart, cached<TAusbildungsartList>());
    SetupStaticLookupComboBox(lcbZahlweise, dm ? &dm->LkpZahlweise() : nullptr);
    auto *data = qobject_cast<TAusbildung *>(value);
    FPreislisten->Clear();
    if (TPreislisteList *preislisten = cached<TPreislisteList>())
        for (int i = 0; i < preislisten->Count(); ++i) {
            auto *p = qobject_cast<TPreisliste *>(preislisten->Items(i));
            // Only active price lists are offered, plus the one the training already uses. A
            // training on a list that was switched off since then still shows its price list and
            // can keep it.
            if (p && (p->Aktiv() || (data && p->OIDAsString() == data->PreislisteOID())))
                FPreislisten->Add(p);
        }
    SetupLookupComboBox(lcbPreisliste, FPreislisten.get());
    TfrmStammdatenDialog::SetDataObject(value);
    if (!data)
        return;
    // Inactive at opening means as stored: a dialog opened again after a refused save shows
    // the user's input (the cached row keeps what is stored), and a new training was never stored.
    const TAusbildung *stored = nullptr;
    if (TdmDataBase *dm = TdmDataBase::Instance(); dm && data->ObjectState() != posCreate)
        stored = dm->FindAusbildung(data->OIDAsString());
    // ValidateInput uses this to tell a deactivation from the editing of an inactive training.
    // Example: stored as active, switched to inactive by the user, save refused, dialog opened
    // again: stored->Aktiv() still gives true, so the deactivation passes. Without a stored row
    // the object's own state counts.
    FWarAktiv = data->ObjectState() == posCreate || (stored ? stored->Aktiv() : data->Aktiv());
    // The learner can be chosen freely for a new training or for one without details. A new
    // training is decided by the first test, so its detail lists are not read.
    const bool frei = data->ObjectState() == posCreate || !hasDetails();
    BeginUpdate();
    lcbFahrschueler->setEnabled(frei);
    // Inside BeginUpdate the button takes its state without unlockToggled running, so no warning
    // appears on opening.
    btnUnlock->setChecked(!frei);
    EndUpdate();
    // The setting's polarity as it always was: the check runs when the automatic check is off.
    FAbhaengigkeitspruefung = !GetOptions().Fuehrerscheinklasse()->AutomatischePruefung();
    actAutomatischePruefung->setChecked(FAbhaengigkeitspruefung);
    refreshKlassen();
    updateFahrschuelerButtons();
    // Forgetting the kind of training makes the next call load the templates again, even when the
    // kind is the same as before.
    FFormulareArtOID.clear();
    UpdateFormularActions();
}

// Empty when there is at least one price list to choose. Otherwise the text tells apart whether
// lists exist but none is active, or whether there is no list at all, because the user has to do
// something different in each case. The hint on opening and the check on OK share it.
QString TfrmAusbildung::KeinePreislisteText() const
{
    if (FPreislisten->Count() > 0)
        return {};
    const TPreislisteList *alle = cached<TPreislisteList>();
    if (alle && alle->Count() > 0)
        return u"Es gibt keine aktive Preisliste. Jede Ausbildung braucht eine Preisliste: Setzen Sie "
               "unter \"Extras\" - \"Preislisten...\" eine Preisliste aktiv oder legen Sie dort eine neue an."_s;
    return u"Es gibt noch keine Preisliste. Jede Ausbildung braucht eine Preisliste: Legen Sie zuerst "
           "unter \"Extras\" - \"Preislisten...\" eine Preisliste an."_s;
}

void TfrmAusbildung::showEvent(QShowEvent *event)
{
    TfrmStammdatenDialog::showEvent(event);
    // A dialog gets a show event each time it becomes visible, so the flag limits the hint to one
    // time per dialog. A read-only dialog gets no hint, as nothing can be chosen in it.
    if (FPreislisteHinweisGezeigt || ReadOnly() || KeinePreislisteText().isEmpty())
        return;
    FPreislisteHinweisGezeigt = true;
    // after the dialog is on screen, before anything is typed into it
    QTimer::singleShot(0, this, [this] { ShowMessageDlg(KeinePreislisteText(), mtInformation, mbOK); });
}

// The tree and the lock button are not bound to a property, so they are switched here by hand.
void TfrmAusbildung::SetReadOnly(bool value)
{
    TfrmStammdatenDialog::SetReadOnly(value);
    vstBeantragt->setEnabled(!value);
    btnUnlock->setEnabled(!value);
}

// Tells whether lessons, exam dates, cost items or invoices already hang on the training. It looks
// at the object itself and not at the edit copy. Lists not yet read are read here, one after the
// other, and the first one with an entry ends the search, so the later ones may remain unread.
bool TfrmAusbildung::hasDetails() const
{
    auto *data = qobject_cast<TAusbildung *>(DataObject());
    if (!data)
        return false;
    for (TPerObjList *list :
        std::initializer_list<TPerObjList *> { &data->Theorieunterricht(), &data->Praxisfahrstunden(),
            &data->Pruefungstermine(), &data->Kostenposten(), &data->Rechnungen() }) {
        EnsureRead(list);
        if (list->Count() > 0)
            return true;
    }
    return false;
}

// Unlocking a training that already has details needs a confirmation, because the details would
// then belong to another learner. Locking again is not questioned.
void TfrmAusbildung::unlockToggled(bool up)
{
    if (up && hasDetails()) {
        const int answer
            = ShowMessageDlg(u"Die Ausbildung enthält schon Daten. Wollen Sie wirklich\r\ndiese Ausbildung "
                             u"mit einem anderen Fahrschüler verbinden?\r\n\r\nWir empfehlen Ihnen "
                             u"eindringlich hier mit \"NEIN\" zu antworten!"_s,
                mtWarning, mbYes | mbNo, mrNo);
        if (answer != mrYes) {
            // Presses the button again after a refusal. The update bracket keeps this from
            // arriving here a second time as a toggle.
            BeginUpdate();
            btnUnlock->setChecked(true);
            EndUpdate();
            return;
        }
    }
    // The lookup has to be switched before the buttons are updated, since adding and searching are
    // allowed only while it is enabled.
    lcbFahrschueler->setEnabled(up);
    updateFahrschuelerButtons();
}

// Adding and searching change the training's learner, so they need a writable dialog, an unlocked
// lookup and more than read access to learners. Editing only opens the learner already chosen: it
// needs some access and a learner in the cached list, and stays available while the choice is
// locked.
void TfrmAusbildung::updateFahrschuelerButtons()
{
    const TAccessRight r = BenutzerManager().Rechte().RechteStammdaten()->Fahrschueler();
    const TAusbildung *a = copy();
    TdmDataBase *dm = TdmDataBase::Instance();
    const bool vorhanden
        = a && dm && dm->FindCached(&TFahrschuelerList::staticMetaObject, a->FahrschuelerOID());
    btnFahrschuelerHinzufuegen->setEnabled(
        !ReadOnly() && IsAccessReadWrite(r) && lcbFahrschueler->isEnabled());
    btnFahrschuelerBearbeiten->setEnabled(!IsAccessNone(r) && vorhanden);
    btnFahrschuelerSuchen->setEnabled(
        !ReadOnly() && !IsAccessNone(r) && !IsAccessReadOnly(r) && lcbFahrschueler->isEnabled());
}

void TfrmAusbildung::FahrschuelerHinzufuegen()
{
    TAusbildung *a = copy();
    auto *schueler = cached<TFahrschuelerList>();
    if (!a || !schueler
        || !IsAccessReadWrite(RequireAccess(BenutzerManager().Rechte().RechteStammdaten()->Fahrschueler())))
        return;
    // The new learner is owned here until the save has succeeded, so a cancelled dialog frees it
    // on return.
    auto neu = std::make_unique<TFahrschueler>();
    neu->SetAnlegedatum(Today());
    neu->SetFahrschuleOID(GetOptions().FahrschuleOID());
    if (neu->OID().IsNull())
        neu->OID().GetNextValue(); // the account takes the learner's OID
    // The learner and the learner's account are stored together, or neither; a refused
    // save opens the learner dialog again with the input.
    auto *konten = cached<TKontoList>();
    TKonto *konto = nullptr;
    if (!EditAndSave(
            neu.get(),
            [this](TPerObjAbs *obj) {
                return TfrmCustomDialog::ExecuteOwned<TfrmFahrschueler>(this, obj, false);
            },
            [&](TPerObjAbs *obj) { konto = TKontoList::SaveSchuelerMitKonto(konten, obj, nullptr, true); }))
        return;
    TFahrschueler *added = neu.get();
    // Ownership passes to the cached list, and added keeps pointing to the same object. This must
    // not happen before EditAndSave has succeeded, or a learner that was never stored would be
    // offered in the lookups.
    schueler->Add(neu.release());
    RefreshLookup(lkpFahrschueler);
    if (konto) {
        RefreshLookup(lkpKonto);
        ObserverManager().SubjectKonto()->Notify();
    }
    // The lookup gets its rows before the key is set, so that it can find the new learner. The key
    // is written straight into the edit copy, which is why the editor has to be refreshed
    // explicitly.
    SetupLookupComboBox(lcbFahrschueler, schueler);
    a->SetFahrschuelerOID(added->OIDAsString());
    TIDataBinding(lcbFahrschueler)->RefreshEditor();
    refreshKlassen();
    updateFahrschuelerButtons();
    edtAnmeldedatum->setFocus();
    // Observers are told last, when the cached list and the lookups already contain the learner.
    TSubjectFahrschueler *subject = ObserverManager().SubjectFahrschueler();
    subject->SetOID(added->OIDAsString());
    subject->NotifyChange(ChangeKind::Added);
}

// Works on the cached learner itself. With read access alone the dialog opens too, but read-only.
void TfrmAusbildung::FahrschuelerBearbeiten()
{
    const TAusbildung *a = copy();
    TdmDataBase *dm = TdmDataBase::Instance();
    auto *s = a && dm ? qobject_cast<TFahrschueler *>(
                  dm->FindCached(&TFahrschuelerList::staticMetaObject, a->FahrschuelerOID()))
                      : nullptr;
    if (!s)
        return;
    const TAccessRight r = RequireAccess(BenutzerManager().Rechte().RechteStammdaten()->Fahrschueler());
    EnsureRead(s);
    // The state before editing, which SaveSchuelerMitKonto receives next to the edited learner.
    // The row has to be read in full first, or the copy would hold only the columns of the list.
    const std::unique_ptr<TPerObjAbs> vorher(ClonePerObj(*s));
    auto *konten = cached<TKontoList>();
    TKonto *konto = nullptr;
    if (!EditAndSave(
            s,
            [this, r](TPerObjAbs *obj) {
                return TfrmCustomDialog::ExecuteOwned<TfrmFahrschueler>(this, obj, IsAccessReadOnly(r));
            },
            [&](TPerObjAbs *obj) {
                konto = TKontoList::SaveSchuelerMitKonto(konten, obj, vorher.get(), true);
            }))
        return;
    if (konto) {
        RefreshLookup(lkpKonto);
        ObserverManager().SubjectKonto()->NotifyChange(ChangeKind::Changed);
    }
    // The classes the learner holds may have been changed in the dialog, and with them the rows
    // that are locked in the tree.
    refreshKlassen();
    TSubjectFahrschueler *subject = ObserverManager().SubjectFahrschueler();
    subject->SetOID(s->OIDAsString());
    subject->NotifyChange(ChangeKind::Changed);
}

// Takes a learner from the search over the stored data. From there it goes on as after adding one:
// the key into the edit copy, then editor, classes and buttons. The training itself is not saved
// here.
void TfrmAusbildung::FahrschuelerSuchen()
{
    TAusbildung *a = copy();
    auto *schueler = cached<TFahrschuelerList>();
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!a || !schueler || !dm)
        return;
    TTreffer treffer;
    if (!TfrmCustomDialog::ExecuteOwned<TfrmSucheFahrschueler>(this, &treffer, false))
        return;
    // A former learner is not among the listed ones: it joins them and is offered from now on.
    if (!schueler->Find(treffer.OIDAsString())) {
        dm->AddToCachedList(&TFahrschuelerList::staticMetaObject, treffer.OIDAsString());
        RefreshLookup(lkpFahrschueler);
        SetupLookupComboBox(lcbFahrschueler, schueler);
    }
    a->SetFahrschuelerOID(treffer.OIDAsString());
    TIDataBinding(lcbFahrschueler)->RefreshEditor();
    refreshKlassen();
    updateFahrschuelerButtons();
    edtAnmeldedatum->setFocus();
}

// The row of a class by its number, or null when the class has no row.
QTreeWidgetItem *TfrmAusbildung::KlassenRow(int klasse) const
{
    for (int i = 0; i < vstBeantragt->topLevelItemCount(); ++i)
        if (vstBeantragt->topLevelItem(i)->data(0, RuleRole).toInt() == klasse)
            return vstBeantragt->topLevelItem(i);
    return nullptr;
}

// Also the handler of the context menu entry. setChecked does not emit triggered, so setting the
// check mark here does not lead back into this method.
void TfrmAusbildung::SetAbhaengigkeitspruefung(bool value)
{
    FAbhaengigkeitspruefung = value;
    actAutomatischePruefung->setChecked(value);
    if (!IsUpdating())
        updateKlassenTree();
}

// Rebuilds the marks in the catalogue for the current learner and training. The catalogue is
// shared, so the marks of whoever used it before have to go first. Held and applied-for classes
// are entered next, and only then can the included classes be calculated from them. Without a
// known learner just the applied-for classes are shown.
void TfrmAusbildung::refreshKlassen()
{
    TAusbildung *a = copy();
    if (!a)
        return;
    TKlassenManager &manager = KlassenManager();
    manager.ResetKlassen();
    TdmDataBase *dm = TdmDataBase::Instance();
    auto *schueler = dm ? qobject_cast<TFahrschueler *>(
                         dm->FindCached(&TFahrschuelerList::staticMetaObject, a->FahrschuelerOID()))
                        : nullptr;
    if (schueler) {
        schueler->LoadKlassenVorhanden();
        const TKlasseVorhandenList &held = schueler->GetKlassenVorhandenList();
        // A held class without an entry in the catalogue is passed over.
        for (int i = 0; i < held.Count(); ++i)
            if (TKlasse *rule = ruleOf(*manager.Klassen(), held.Items(i)->Klasse())) {
                rule->SetVorhanden(true);
                rule->SetVorhandenSeit(held.Items(i)->ErteiltAm());
            }
    }
    manager.SetBeantragteKlassen(a->KlassenBeantragt());
    manager.CalcIncludedKlassen();
    updateKlassenTree();
}

// Brings the tree in line with the marks in the catalogue and changes none of them. The update
// bracket is needed because each change to a row emits itemChanged.
void TfrmAusbildung::updateKlassenTree()
{
    const TKlassenManager &manager = KlassenManager();
    const auto *farben = GetOptions().Fuehrerscheinklasse()->Farben();
    BeginUpdate();
    for (int i = 0; i < vstBeantragt->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = vstBeantragt->topLevelItem(i);
        const int klasse = row->data(0, RuleRole).toInt();
        const TKlasse *rule = ruleOf(*manager.Klassen(), klasse);
        if (!rule)
            continue;
        // The mask has one bit per class number: class number 3 is tested with 1 << 3, which is 8.
        const bool included = manager.EingeschlosseneKlassen() & (1 << klasse);
        const bool wasEnabled = !row->isDisabled();
        if (wasEnabled)
            row->setCheckState(0, rule->Beantragt() ? Qt::Checked : Qt::Unchecked);
        // A prerequisite counts only while the check is on. With fskNone, or with a prerequisite
        // that the catalogue does not know, the pointer stays null and the row is not blocked for
        // that reason.
        const TKlasse *prerequisite = FAbhaengigkeitspruefung && rule->Vorbesitz() != fskNone
            ? ruleOf(*manager.Klassen(), rule->Vorbesitz())
            : nullptr;
        // A prerequisite the learner already holds is met as well as one applied for.
        const bool prerequisiteMissing
            = prerequisite && !prerequisite->Beantragt() && !prerequisite->Vorhanden();
        row->setDisabled(rule->Vorhanden() || included || prerequisiteMissing);
        // The order of the tests sets the precedence, since the last match wins: applied for
        // before held before included. A row without a match gets an empty brush, which removes a
        // colour from an earlier pass.
        QColor color;
        if (included)
            color = ColorToQColor(farben->Einschluss());
        if (rule->Vorhanden())
            color = ColorToQColor(farben->Vorhanden());
        if (rule->Beantragt())
            color = ColorToQColor(farben->Beantragt());
        row->setBackground(0, color.isValid() ? QBrush(color) : QBrush());
    }
    EndUpdate();
}

// A click is entered in the catalogue first. The included classes are then recalculated and the
// tree redrawn, as one class can include others or open the way to them. At the end the copy
// receives the mask of all classes applied for, not just the clicked one.
void TfrmAusbildung::klasseChecked(QTreeWidgetItem *row)
{
    TKlassenManager &manager = KlassenManager();
    TKlasse *rule = ruleOf(*manager.Klassen(), row->data(0, RuleRole).toInt());
    TAusbildung *a = copy();
    if (!rule || !a)
        return;
    rule->SetBeantragt(row->checkState(0) == Qt::Checked);
    manager.CalcIncludedKlassen();
    updateKlassenTree();
    a->SetKlassenBeantragt(manager.GetBeantragteKlassen());
}

// Collects every problem before showing them, so that the user sees them in one message. Without
// an edit copy there is nothing to check and the input passes.
bool TfrmAusbildung::ValidateInput()
{
    const TAusbildung *a = copy();
    if (!a)
        return true;
    TMessageWindow msg;
    // The header is a plain line and not a bullet, so it does not count in the test of BulletCount
    // below.
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    // Only a training that was inactive and remains inactive is refused. From active to inactive
    // passes, and so does from inactive to active.
    if (!FWarAktiv && !a->Aktiv())
        msg.AddBullet(u"Ein \"nicht aktiver\" Eintrag kann nicht bearbeitet werden."_s);
    const QString format = QString::fromUtf16(MsgFieldEmpty);
    const std::pair<QString, const char *> required[] = { { a->FahrschuelerOID(), "FahrschuelerOID" },
        { a->FahrschuleOID(), "FahrschuleOID" }, { a->AusbildungsartOID(), "AusbildungsartOID" } };
    for (const auto &[oid, property] : required)
        if (IsNullOID(oid))
            msg.AddBulletFmt(format, { Feldbezeichnung(QString::fromLatin1(property)) });
    // a field name helps only where a price list could have been chosen
    if (IsNullOID(a->PreislisteOID())) {
        const QString keine = KeinePreislisteText();
        if (keine.isEmpty())
            msg.AddBulletFmt(format, { Feldbezeichnung(u"PreislisteOID"_s) });
        else
            msg.AddBullet(keine);
    }
    // without a class applied for, no lesson of the training could name its class
    if (a->KlassenBeantragt() == 0)
        msg.AddBulletFmt(format, { u"Beantragte Klassen"_s });
    if (msg.BulletCount() == 0)
        return true;
    msg.ShowError();
    return false;
}

// The learner is adjusted after the inherited call has accepted the input, because
// syncFahrschuelerAktiv reads the training itself and not the edit copy.
void TfrmAusbildung::OkClick()
{
    auto *data = qobject_cast<TAusbildung *>(DataObject());
    // Read before the inherited call, which may change the state; the test at the end needs to
    // know whether the training was new when OK was pressed.
    const TPerObjectState state = data ? data->ObjectState() : posEmpty;
    TfrmStammdatenDialog::OkClick();
    if (!InputAccepted || ModalResult() != mrOk || !data)
        return;
    // the learner's trainings as stored decide; a failed look keeps the dialog open
    if (!RunGuarded([this] { syncFahrschuelerAktiv(); })) {
        SetModalResult(mrNone);
        return;
    }
    // Only a change to an existing training is announced here, not a new one.
    if (state != posCreate) {
        TSubjectAusbildung *subject = ObserverManager().SubjectAusbildung();
        subject->SetOID(data->OIDAsString());
        subject->NotifyChange(ChangeKind::Changed);
    }
}

// Carries the training's active state over to the learner. An active training makes a passive
// learner active without asking. An inactive one leaves the learner active while other active
// trainings exist; if there are none, the user decides. In the remaining cases the two already
// agree. A learner who is not in the cached list is left alone.
void TfrmAusbildung::syncFahrschuelerAktiv()
{
    auto *data = qobject_cast<TAusbildung *>(DataObject());
    TdmDataBase *dm = TdmDataBase::Instance();
    auto *schueler = data && dm ? qobject_cast<TFahrschueler *>(
                         dm->FindCached(&TFahrschuelerList::staticMetaObject, data->FahrschuelerOID()))
                                : nullptr;
    if (!schueler)
        return;
    EnsureRead(schueler); // the list holds its rows in part; a save writes every column
    const std::unique_ptr<TPerObjAbs> vorher(ClonePerObj(*schueler));
    const TPerObjectState schuelerState = schueler->ObjectState();
    if (!data->Aktiv() && schueler->Aktiv()) {
        // The learner's other trainings as stored, this one with the state it is saved with:
        // the save counts them again and refuses when another workstation changed that.
        const bool andereAktive = data->CountAndereAktiveAusbildungenInDB() > 0;
        // The training is told on which finding the decision rests, so that its save can compare.
        // After a "No" nothing is noted, as the learner stays as is.
        if (andereAktive) {
            data->SaveDecidedOnAndereAktive(true);
        } else if (ShowMessageDlg(
                       u"Für den Fahrschüler gibt es keine aktive Ausbildung mehr.\r\nWollen Sie den "
                       u"Status des Fahrschülers auf passiv setzen?"_s,
                       mtConfirmation, mbYes | mbNo)
            == mrYes) {
            schueler->SetAktiv(false);
            data->SaveDecidedOnAndereAktive(false);
        }
    } else if (data->Aktiv() && !schueler->Aktiv()) {
        schueler->SetAktiv(true);
    }
    // The flag before this method, taken from the copy. If it is unchanged there is nothing to
    // save along, and the account is not touched either.
    const bool warAktiv = static_cast<TFahrschueler *>(vorher.get())->Aktiv();
    if (schueler->Aktiv() == warAktiv)
        return;
    // The learner's flag and account are written in the training's transaction by its save.
    TKontoList *konten = cached<TKontoList>();
    // The account has the same OID as its learner, so it can be found by the learner's key. Its
    // values and state are kept before UpdateSchuelerkonto changes them.
    TKonto *bisher = konten ? qobject_cast<TKonto *>(konten->Find(schueler->OIDAsString())) : nullptr;
    // Shared ownership lets the lambda below capture the copy by value and keep it after this
    // method has returned.
    const std::shared_ptr<TPerObjAbs> kontoVorher(bisher ? ClonePerObj(*bisher) : nullptr);
    const TPerObjectState kontoState = bisher ? bisher->ObjectState() : posEmpty;
    TKonto *konto = konten ? konten->UpdateSchuelerkonto(schueler, vorher.get(), false) : nullptr;
    // An account that was not there before is recognised by the different pointer. Undoing it
    // means removing it from the list, while an existing account gets its old values back.
    const bool kontoNeu = konto && konto != bisher;
    if (konto)
        konto->SetDirty(true);
    // The lambda that restores the values runs later. If the learner or the account has been
    // deleted by then, the QPointer is null and that part is skipped.
    QPointer<TFahrschueler> s(schueler);
    QPointer<TKonto> k(konto);
    // Hands learner and account to the training's save. The first lambda puts flag, account and
    // object states back as they were, so that the cache does not show what was not stored. The
    // second refreshes the account lookups and tells the observers.
    data->SaveAlong(
        { schueler, konto },
        [=] {
            if (s) {
                s->SetAktiv(warAktiv);
                s->SetObjectState(schuelerState);
            }
            if (k && kontoNeu && konten)
                konten->Remove(k);
            else if (k && kontoVorher) {
                // The state is set after the values, so that it ends as it was before, whatever
                // Assign does to it.
                k->Assign(*kontoVorher);
                k->SetObjectState(kontoState);
            }
        },
        [konto] {
            if (!konto)
                return;
            RefreshLookup(lkpKonto);
            ObserverManager().SubjectKonto()->Notify();
        });
}

// Sets captions and enabled state of the three form buttons. The templates are loaded only when
// the kind of training differs from the last one loaded; the enabled state is worked out on each
// call, because it also depends on the learner.
void TfrmAusbildung::UpdateFormularActions()
{
    const TAusbildung *a = copy();
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!a || !dm)
        return;
    if (!IsNullOID(a->AusbildungsartOID()) && a->AusbildungsartOID() != FFormulareArtOID) {
        FFormulareArtOID = a->AusbildungsartOID();
        EnsureRead(dm->Cached<TAusbildungsartList>());
        const TAusbildungsart *art = dm->FindAusbildungsart(FFormulareArtOID);
        // The list is emptied and set back to posEmpty before Read, so that it starts from the
        // state of a list not yet read.
        FFormulare->Clear();
        FFormulare->SetObjectState(posEmpty);
        FFormulare->Read();
        // The order has to be the same here, in the buttons below and in FFormularOIDs, since one
        // index serves all three.
        const QString oids[] = { art ? art->AusbildungsvertragOID() : QString(),
            art ? art->Zusatzvertrag1OID() : QString(), art ? art->Zusatzvertrag2OID() : QString() };
        TcxButton *buttons[] = { btnAusbildungsvertrag, btnZusatzvertrag1, btnZusatzvertrag2 };
        for (int i = 0; i < 3; ++i) {
            // A kind of training without a template, or with one that is not in the list, leaves
            // the OID empty. The button then shows the placeholder caption and stays disabled.
            const auto *bericht
                = IsNullOID(oids[i]) ? nullptr : qobject_cast<TBericht *>(FFormulare->Find(oids[i]));
            FFormularOIDs[i] = bericht ? bericht->OIDAsString() : QString();
            buttons[i]->setText(bericht ? bericht->Name() : QString::fromUtf16(FormularLeer));
        }
    }
    // Without a kind of training the captions of the previous one remain, but the buttons are
    // disabled by this test.
    const bool bereit = !IsNullOID(a->FahrschuelerOID()) && !IsNullOID(a->AusbildungsartOID());
    btnAusbildungsvertrag->setEnabled(bereit && !FFormularOIDs[0].isEmpty());
    btnZusatzvertrag1->setEnabled(bereit && !FFormularOIDs[1].isEmpty());
    btnZusatzvertrag2->setEnabled(bereit && !FFormularOIDs[2].isEmpty());
}

// Prints from the edit copy, so input that is not yet saved appears on the form. Pending editor
// values are therefore posted first, and a failure there ends the print.
void TfrmAusbildung::PrintFormular(const QString &templateOID)
{
    TAusbildung *a = copy();
    if (!a || !PostEditorValues())
        return;
    TKlasseArray klassen;
    KlassenToArray(a->KlassenBeantragt(), klassen);
    // The form has room for two classes. fskNone leaves a place empty, because FillVertrag skips
    // it.
    int klasse1 = fskNone;
    int klasse2 = fskNone;
    // No class: only the general data is printed, after a question if the option asks for it. One
    // class fills the first place, two fill both in the order of the array. From three on the user
    // picks which to print; if that dialog is not confirmed, both places stay empty and the
    // general data is printed.
    if (klassen.isEmpty()) {
        if (GetOptions().Fragen()->AskBeforePrintABFormularOhneKlassenangabe()
            && ShowMessageDlg(u"Für die Ausbildung wurden keine Klassen beantragt. Daher können nur\r\n"
                              u"die Grund-, aber keine klassenspezifischen Daten gedruckt werden.\r\n"
                              u"Möchten Sie das Formular drucken?"_s,
                   mtWarning, mbYes | mbNo)
                != mrYes)
            return;
    } else if (klassen.size() <= 2) {
        klasse1 = klassen.at(0);
        klasse2 = klassen.size() == 2 ? klassen.at(1) : fskNone;
    } else {
        TAusbildungAuswahlKlassenData auswahl;
        auswahl.WahlKlassen = a->KlassenBeantragt();
        if (TfrmCustomDialog::ExecuteOwned<TfrmAusbildungAuswahlKlassen>(this, &auswahl, false)) {
            klasse1 = auswahl.Klasse1();
            klasse2 = auswahl.Klasse2();
        }
    }
    TfrmCustomDialog::UseCachedLists(); // the prices and the branch as stored
    TRDOAusbildungsvertrag vertrag;
    // A failure while filling is shown and ends the print here, before a report is prepared from
    // incomplete data.
    try {
        FillVertrag(vertrag, templateOID, klasse1, klasse2);
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    TdmReport *report = TdmReport::Instance();
    if (!report || IsNullOID(templateOID))
        return;
    TBericht bericht;
    // Only the two keys are set on this object; they name the template to prepare.
    bericht.SetBerichtRID(AusbildungsvertragRID);
    bericht.SetOIDAsString(templateOID);
    if (!report->PrepareReport(&bericht, &vertrag))
        return;
    // The letterhead of the training's branch, else of this installation's.
    const TFahrschule *filiale = nullptr;
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        EnsureRead(dm->Cached<TFahrschuleList>());
        filiale = dm->FindFahrschule(a->FahrschuleOID());
        if (!filiale)
            filiale = dm->FindFahrschule(GetOptions().FahrschuleOID());
    }
    report->SetFilialeVariables(filiale);
    report->ShowPreparedReport(true);
}

// Fills the report object with the learner's data and, for up to two classes, the prices from the
// training's price list. If a key is missing or the learner's row cannot be read, it returns and
// leaves the object as it was. Exceptions go through to PrintFormular, which shows them.
void TfrmAusbildung::FillVertrag(
    TRDOAusbildungsvertrag &vertrag, const QString &templateOID, int klasse1, int klasse2) const
{
    const TAusbildung *a = copy();
    TdmDataBase *dm = TdmDataBase::Instance();
    if (IsNullOID(templateOID) || !a || !dm || IsNullOID(a->FahrschuelerOID()))
        return;
    // the learner's row as stored now: the cached list holds the list columns only, and a row
    // read before misses what other workstations stored since
    TFahrschueler stored;
    stored.SetOIDAsString(a->FahrschuelerOID());
    if (!stored.ReadRow())
        return;
    TFahrschueler *s = &stored;
    vertrag.SetAnmeldedatum(a->Anmeldedatum());
    vertrag.SetVorname(s->Vorname());
    vertrag.SetNachname(s->Nachname());
    vertrag.SetGeburtsname(s->Geburtsname());
    vertrag.SetStrasse(s->Strasse());
    vertrag.SetPLZ(s->PLZ());
    vertrag.SetOrt(s->Ort());
    vertrag.SetGeburtsdatum(s->Geburtsdatum());
    vertrag.SetGeburtsort(s->Geburtsort());
    vertrag.SetTelefon(s->Telefon1());
    vertrag.SetStaatsangehoerigkeit(s->Staatsangehoerigkeit());
    vertrag.SetSehhilfe(s->Sehhilfe());
    // The object was created here and read as a single row, so its held classes have to be loaded
    // before their text can be formed.
    s->LoadKlassenVorhanden();
    vertrag.SetKlassenVorhanden(KlassenManager().GetKlassenText(s->GetKlassenVorhandenList().GetKlassen()));
    const QString &preise = a->PreislisteOID();
    EnsureRead(dm->Cached<TPreislisteList>());
    // Writes the fields of one class by property name, built from prefix and field: "KL1_" and
    // "Grundbetrag" give KL1_Grundbetrag. setProperty takes an undeclared name as a new dynamic
    // property without an error, so a misspelt field would go unnoticed and its value would be
    // missing on the form.
    const auto fill = [&](int klasse, const char *prefix) {
        if (klasse == fskNone)
            return;
        const auto set = [&](const char *name, const QVariant &value) {
            vertrag.setProperty(QByteArray(prefix).append(name).constData(), value);
        };
        const auto money = [](Currency c) { return QVariant::fromValue(c); };
        set("Beantragt", klasse);
        set("Grundbetrag", money(dm->GetGrundbetrag(preise, KlasseBit(TFSKlasse(klasse)), false)));
        set("Grundbetrag2", money(dm->GetGrundbetrag(preise, KlasseBit(TFSKlasse(klasse)), true)));
        // Each pair links a field of the form to the key of its price. "F" and "A" occur in the
        // exam table too, where they stand for other prices, so the two tables cannot be merged.
        const std::pair<const char *, const char *> fahrstunden[]
            = { { "FahrstundeUB", "F" }, { "FahrstundeUL", "U" }, { "FahrstundeAB", "A" },
                  { "FahrstundeNF", "N" }, { "Unterweisung", "W" } };
        for (const auto &[field, art] : fahrstunden)
            set(field, money(dm->GetFahrstundeBetrag(preise, klasse, QString::fromLatin1(art))));
        const std::pair<const char *, const char *> pruefungen[] = { { "VEntgeltTheorie", "T" },
            { "VEntgeltPraxisKomplett", "P" }, { "VEntgeltTeilPrakFahren", "F" },
            { "VEntgeltTeilAbKontr_HandKtn", "A" }, { "VEntgeltTeilVerbindenTrennen", "V" } };
        for (const auto &[field, art] : pruefungen)
            set(field, money(dm->GetPruefungBetrag(preise, klasse, QString::fromLatin1(art))));
    };
    // Both places take the same path and differ only in the prefix; a place with fskNone sets no
    // property.
    fill(klasse1, "KL1_");
    fill(klasse2, "KL2_");
}
