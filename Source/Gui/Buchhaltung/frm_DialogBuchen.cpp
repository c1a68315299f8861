/*
 * Edits one journal booking through the working copy that copy() returns. SetDataObject fills the
 * account lists and the controls; after that the bound fields write themselves, while circle,
 * counter account, training and VAT rate go through change handlers that also adjust dependent
 * fields. Those handlers do nothing while IsUpdating(), so loading does not overwrite the booking.
 * The sign of the amount and the step from net to gross are settled only in OkClick. FBuchkonten
 * and FKonten merely borrow cached accounts and are emptied when the dialog finishes.
 */
#include "Gui/Buchhaltung/frm_DialogBuchen.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Buchhaltung/u_Journal.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_BuchkontoBOM.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_BuchungskreisBOM.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_MwStSatzBOM.h"
#include "Platform/Rtl/Format.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Two exclusive choices side by side in one widget.
QWidget *buchenRadioPair(QWidget *owner, const QString &name, QRadioButton *first, QRadioButton *second)
{
    auto *group = new QWidget(owner);
    group->setObjectName(name);
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addStretch();
    auto *buttons = new QButtonGroup(group);
    buttons->addButton(first);
    buttons->addButton(second);
    // The first button starts checked, which makes income and gross the defaults. The constructor
    // connects the toggled signals later, so no handler runs here.
    first->setChecked(true);
    return group;
}

// The rate as typed: digits with an optional comma and one decimal.
bool buchenParseSteuersatz(const QString &text, double &rate)
{
    // The pattern limits the rate to 0 to 99,9 with a comma: "7" and "19,5" pass, "100", "19,55"
    // and "19," do not.
    static const QRegularExpression pattern(u"^\\d{1,2}(,\\d)?$"_s);
    return pattern.match(text.trimmed()).hasMatch() && TryStrToFloat(text.trimmed(), rate);
}

QString buchenSteuersatzText(double rate)
{
    // Formats through a temporary TMwStSatz so that the text is spelled like the entries of the
    // rate box, which come from the same method.
    TMwStSatz satz;
    satz.SetMwStSatz(rate);
    return satz.MwStSatzAsString();
}

} // namespace

TfrmDialogBuchen::TfrmDialogBuchen(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , rbEinnahme(new QRadioButton(u"Einnahme"_s, this))
    , rbAusgabe(new QRadioButton(u"Ausgabe"_s, this))
    , lcbBuchkonto(new TcxLookupComboBox(this))
    , edtBelegdatum(Bound(NewDateEdit(u"edtBelegdatum"_s), u"Belegdatum"_s))
    , cbBuchungskreis(new TcxComboBox(this))
    , edtBuchungsnummer(Bound(new TcxTIMaskEdit(this), u"Buchungsnummer"_s))
    , lcbGegenkonto(new TcxLookupComboBox(this))
    , chkFilterSachkonten(new QCheckBox(u"Nur Sachkonten"_s, this))
    , cbAusbildung(new QComboBox(this))
    , edtBuchungstext(Bound(NewTextEdit(u"edtBuchungstext"_s, 100), u"Buchungstext"_s))
    , edtBruttobetrag(new TcxCurrencyEdit(this))
    , rbBrutto(new QRadioButton(u"Brutto"_s, this))
    , rbNetto(new QRadioButton(u"Netto"_s, this))
    , cbSteuersatz(new TcxComboBox(this))
    , btnRetry(AddStripButton(u"btnRetry"_s, u"&Speichern && Neu"_s, [this] { retryClick(); }))
    , FBuchkonten(new TPerObjList(this))
    , FKonten(new TPerObjList(this))
{
    setWindowTitle(u"Dialogbuchen"_s);
    // The width is measured with a single ampersand, because the doubled one in the button text is
    // Qt's escape for one visible character.
    btnRetry->setFixedWidth(btnRetry->fontMetrics().horizontalAdvance(u"Speichern & Neu"_s) + 30);
    // Both lists point at accounts that belong to the caches, so clearing them must not destroy
    // the accounts.
    FBuchkonten->SetOwnsObjects(false);
    FKonten->SetOwnsObjects(false);
    rgEinnahme = buchenRadioPair(this, u"rgEinnahme"_s, rbEinnahme, rbAusgabe);
    rgBrutto = buchenRadioPair(this, u"rgBrutto"_s, rbBrutto, rbNetto);
    rbEinnahme->setObjectName(u"rbEinnahme"_s);
    rbAusgabe->setObjectName(u"rbAusgabe"_s);
    rbBrutto->setObjectName(u"rbBrutto"_s);
    rbNetto->setObjectName(u"rbNetto"_s);

    for (TcxLookupComboBox *box : { lcbBuchkonto, lcbGegenkonto }) {
        box->SetDataBinding(std::make_unique<TcxTIEditDataBinding>(box));
        box->SetImmediatePost(true);
    }
    lcbBuchkonto->setObjectName(u"lcbBuchkonto"_s);
    Bound(lcbBuchkonto, u"BuchkontoOID"_s);
    lcbGegenkonto->setObjectName(u"lcbGegenkonto"_s);
    Bound(lcbGegenkonto, u"GegenkontoOID"_s);
    SetupLookupComboBox(lcbBuchkonto, FBuchkonten);
    SetupLookupComboBox(lcbGegenkonto, FKonten);
    lcbGegenkonto->Properties().Sorted = true;

    edtBelegdatum->DateOnError = deToday;
    cbBuchungskreis->setObjectName(u"cbBuchungskreis"_s);
    cbBuchungskreis->SetDropDownListStyle(lsEditFixedList);
    cbBuchungskreis->SetMaxLength(20);
    // The empty first entry lets the user choose no circle at all; the box takes nothing that is
    // not in its list.
    QStringList kreise { QString() };
    if (const auto *list = ReadCachedList<TBuchungskreisList>())
        for (int i = 0; i < list->Count(); ++i)
            kreise << list->GetItems(i)->Name();
    cbBuchungskreis->SetItems(kreise);
    edtBuchungsnummer->setObjectName(u"edtBuchungsnummer"_s);
    edtBuchungsnummer->SetMaskKind(emkRegExpr);
    edtBuchungsnummer->SetEditMask(u"\\d{1,8}"_s);
    // the number stands beside the circle under the one label "Belegnummer:"
    edtBuchungsnummer->setAccessibleName(u"Belegnummer"_s);
    chkFilterSachkonten->setObjectName(u"chkFilterSachkonten"_s);
    chkFilterSachkonten->setChecked(true);
    cbAusbildung->setObjectName(u"cbAusbildung"_s);
    cbAusbildung->setEnabled(false);
    edtBruttobetrag->setObjectName(u"edtBruttobetrag"_s);
    cbSteuersatz->setObjectName(u"cbSteuersatz"_s);
    // Unlike the circle, the rate may be typed freely; steuersatzLeft deals with a rate the list
    // does not hold.
    cbSteuersatz->SetDropDownListStyle(lsEditList);
    QStringList saetze;
    if (const auto *list = ReadCachedList<TMwStSatzList>())
        for (int i = 0; i < list->Count(); ++i)
            saetze << list->GetItems(i)->MwStSatzAsString();
    cbSteuersatz->SetItems(saetze);
    // Without the completer a typed rate is not extended to a listed one while the user is still
    // writing.
    cbSteuersatz->Combo()->setCompleter(nullptr);
    // The validator also lets through half-typed text such as an empty box or "19,", since it
    // works during typing. buchenParseSteuersatz is stricter and decides whether the text is a
    // rate.
    cbSteuersatz->Combo()->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"\\d{0,2}(,\\d?)?"_s), cbSteuersatz));

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(rgEinnahme, {});
    b->AddItem(lcbBuchkonto, u"Kasse/Bankkonto:"_s).ControlWidth(260);
    b->AddItem(edtBelegdatum, u"Belegdatum:"_s).ControlWidth(120);
    b->BeginRowGroup();
    b->AddItem(cbBuchungskreis, u"Belegnummer:"_s).ControlWidth(120);
    b->AddItem(edtBuchungsnummer, {}).ControlWidth(100);
    b->EndGroup();
    b->BeginRowGroup();
    b->AddItem(lcbGegenkonto, u"Gegenkonto:"_s).ControlWidth(260);
    b->AddItem(chkFilterSachkonten, {});
    b->EndGroup();
    b->AddItem(cbAusbildung, u"Ausbildung:"_s).ControlWidth(260);
    b->AddItem(edtBuchungstext, u"Buchungstext:"_s).ControlWidth(380);
    b->BeginRowGroup();
    b->AddItem(edtBruttobetrag, u"Betrag:"_s).ControlWidth(120);
    b->AddItem(rgBrutto, {});
    b->EndGroup();
    b->BeginRowGroup();
    b->AddItem(cbSteuersatz, u"MwSt.-Satz:"_s).ControlWidth(80);
    b->AddLabel(u"[%]"_s, 0, 0);
    b->EndGroup();
    FinishLayout(*b);

    // the lookups hold cached accounts only while the dialog is shown
    connect(this, &QDialog::finished, this, [this] {
        // The update bracket keeps the change handlers quiet while the two boxes lose their rows,
        // so closing the dialog does not alter the booking.
        BeginUpdate();
        FBuchkonten->Clear();
        FKonten->Clear();
        lcbBuchkonto->RefreshList();
        lcbGegenkonto->RefreshList();
        EndUpdate();
    });
    // One button of the pair is enough, because choosing either of them toggles rbEinnahme.
    connect(rbEinnahme, &QRadioButton::toggled, this, [this] { updateFilter(); });
    connect(chkFilterSachkonten, &QCheckBox::toggled, this, [this] { updateFilter(); });
    connect(lcbGegenkonto, &TcxCustomEdit::EditValueChanged, this, [this] { gegenkontoChanged(); });
    connect(cbBuchungskreis, &TcxCustomEdit::EditValueChanged, this, [this] { buchungskreisChanged(); });
    connect(cbSteuersatz, &TcxCustomEdit::EditValueChanged, this, [this] { steuersatzChanged(); });
    connect(
        cbSteuersatz->Combo()->lineEdit(), &QLineEdit::editingFinished, this, [this] { steuersatzLeft(); });
    // During an update the index moves without being written to the booking; code that changes the
    // box inside a bracket has to set the OID itself, as gegenkontoChanged does. Index -1 gives an
    // empty OID.
    connect(cbAusbildung, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (TBuchung *b = copy(); b && !IsUpdating())
            b->SetAusbildungOID(cbAusbildung->itemData(index).toString());
    });
}

int TfrmDialogBuchen::Execute(TBuchung *buchung, int sperren, bool readOnly)
{
    auto *dialog = Create<TfrmDialogBuchen>();
    // The flags must be in place before RunModal, because showEvent and OkClick read them while
    // the dialog runs.
    dialog->Sperren = sperren;
    return RunModal(dialog, buchung, readOnly);
}

void TfrmDialogBuchen::FormCreate()
{
    StorePlacementIn(u"DialogBuchen"_s);
}

// Gives null when the edit copy is not a booking, or there is none, so the handlers test the
// result before they write.
TBuchung *TfrmDialogBuchen::copy() const
{
    return qobject_cast<TBuchung *>(EditCopy());
}

// Anything but a booking is ignored and leaves the dialog as it was. The client's accounts are
// collected first, since the last used account is checked against them. The presets then go into
// the copy, not into the booking passed in. Direction, training, circle, amount and rate have no
// data binding and are set by hand inside the update bracket.
void TfrmDialogBuchen::SetDataObject(QObject *value)
{
    const auto *quelle = qobject_cast<const TBuchung *>(value);
    if (!quelle)
        return;
    ReadCachedList<TKontoList>();
    ReadCachedList<TAusbildungList>();
    FBuchkonten->Clear();
    if (const auto *konten = ReadCachedList<TBuchkontoList>())
        for (int i = 0; i < konten->Count(); ++i)
            if (konten->GetItems(i)->MandantOID() == quelle->MandantOID())
                FBuchkonten->Add(konten->GetItems(i));
    TfrmStammdatenDialog::SetDataObject(value);
    TBuchung *b = copy();
    BeginUpdate();
    // the last used account only when it is one of this client's
    if (b->BuchkontoOID().isEmpty() && FBuchkonten->Find(GetOptions().Buchhaltung()->LastBuchkontoOID))
        b->SetBuchkontoOID(GetOptions().Buchhaltung()->LastBuchkontoOID);
    // Zero counts as not numbered yet and gets the next number of the booking's circle; a number
    // that is already there is kept.
    if (b->Buchungsnummer() == 0)
        if (const auto *journal = ReadCachedList<TBuchungList>())
            b->SetBuchungsnummer(journal->GetNextBuchungsnummer(b->Buchungskreis()));
    const TKonto *konto = TdmDataBase::Instance()->FindKonto(b->GegenkontoOID());
    // Without an amount there is no sign to read, so the counter account decides: an expense
    // account selects "Ausgabe", another one or none selects "Einnahme". Otherwise the sign
    // decides: -50 selects "Ausgabe", and the amount box below shows 50.
    const bool zero = quelle->Bruttobetrag().IsZero();
    rbAusgabe->setChecked(zero ? konto && konto->IsAusgabenkonto() : quelle->Bruttobetrag() < Currency());
    rbEinnahme->setChecked(!rbAusgabe->isChecked());
    cbBuchungskreis->SetEditValue(b->Buchungskreis());
    if (konto) {
        chkFilterSachkonten->setChecked(!konto->IsSchuelerkonto());
        fillAusbildungen(konto);
        const int selected = cbAusbildung->findData(b->AusbildungOID());
        // A stored training that is still offered is selected, and the box is enabled only when
        // there is another one to choose. If none is stored, or it is no longer offered, nothing
        // is selected and the box is enabled as soon as it has an entry.
        if (!b->AusbildungOID().isEmpty() && selected >= 0) {
            cbAusbildung->setCurrentIndex(selected);
            cbAusbildung->setEnabled(cbAusbildung->count() > 1);
        } else {
            cbAusbildung->setCurrentIndex(-1);
            cbAusbildung->setEnabled(cbAusbildung->count() > 0);
        }
    }
    const Currency brutto = b->Bruttobetrag();
    edtBruttobetrag->SetEditValue(QVariant::fromValue(brutto < Currency() ? -brutto : brutto));
    // A booking that belongs to an invoice shows an empty rate box instead of its rate.
    cbSteuersatz->SetEditValue(
        b->RechnungOID().trimmed().isEmpty() ? buchenSteuersatzText(b->Steuersatz()) : QString());
    // Has to come after the direction and "Nur Sachkonten" are set, because acceptsKonto reads
    // both and their signals do not refill the list during the update.
    fillKonten();
    // The base call came before the copy got its preset account and number and before the counter
    // accounts were listed, so these editors read their values again.
    for (TcxCustomEdit *edit :
        std::initializer_list<TcxCustomEdit *> { lcbBuchkonto, lcbGegenkonto, edtBuchungsnummer })
        edit->DataBinding()->RefreshEditor();
    EndUpdate();
}

void TfrmDialogBuchen::SetReadOnly(bool value)
{
    TfrmStammdatenDialog::SetReadOnly(value);
    // Plain Qt widgets have no common read-only state, so these are disabled instead. Passing
    // false leaves each one as it is rather than enabling it, which keeps a training box without a
    // choice disabled.
    for (QWidget *w : { static_cast<QWidget *>(rgEinnahme), rgBrutto,
             static_cast<QWidget *>(chkFilterSachkonten), static_cast<QWidget *>(cbAusbildung) })
        w->setEnabled(!value && w->isEnabled());
    edtBruttobetrag->SetReadOnly(value);
    cbSteuersatz->SetReadOnly(value);
    cbBuchungskreis->SetReadOnly(value);
}

void TfrmDialogBuchen::showEvent(QShowEvent *event)
{
    const TBuchung *quelle = qobject_cast<const TBuchung *>(DataObject());
    // Saving and starting anew is offered only for a booking that is being created, when neither
    // the lock flag nor read-only mode forbids it.
    btnRetry->setVisible(
        quelle && quelle->ObjectState() == posCreate && !(Sperren & spKeinNeu) && !ReadOnly());
    // The locks are bits and can be combined: 5 is spGegenkonto plus spBetrag. They only disable
    // controls; nothing is enabled again here.
    if (Sperren & spGegenkonto) {
        lcbGegenkonto->setEnabled(false);
        chkFilterSachkonten->setEnabled(false);
    }
    if (Sperren & spBuchungstext)
        edtBuchungstext->setEnabled(false);
    if (Sperren & spBetrag) {
        edtBruttobetrag->setEnabled(false);
        cbSteuersatz->setEnabled(false);
        rgBrutto->setEnabled(false);
    }
    TfrmStammdatenDialog::showEvent(event);
    rbEinnahme->setFocus();
}

// The first rule that applies decides. An account must pass KontoImFilter; a learner account is
// then offered only while "Nur Sachkonten" is off, whatever the direction; a financial account is
// offered for both directions; the rest must be income or expense accounts to match the chosen
// direction.
bool TfrmDialogBuchen::acceptsKonto(const TKonto &konto) const
{
    if (!KontoImFilter(konto))
        return false;
    if (konto.IsSchuelerkonto())
        return !chkFilterSachkonten->isChecked();
    if (konto.IsFinanzkonto())
        return true;
    return rbEinnahme->isChecked() ? konto.IsEinnahmenkonto() : konto.IsAusgabenkonto();
}

void TfrmDialogBuchen::updateFilter()
{
    if (!IsUpdating())
        fillKonten();
}

void TfrmDialogBuchen::fillKonten()
{
    FKonten->Clear();
    if (const auto *konten = ReadCachedList<TKontoList>())
        for (int i = 0; i < konten->Count(); ++i)
            if (acceptsKonto(*konten->GetItems(i)))
                FKonten->Add(konten->GetItems(i));
    // The box shows the rows of FKonten, so it is refreshed only after the list is complete.
    lcbGegenkonto->RefreshList();
}

// Takes over what the new counter account implies, its training and its VAT rate. An empty choice
// or an unknown account changes nothing.
void TfrmDialogBuchen::gegenkontoChanged()
{
    TBuchung *b = copy();
    const QString oid = lcbGegenkonto->EditValue().toString();
    if (IsUpdating() || !b || oid.isEmpty())
        return;
    const TKonto *konto = TdmDataBase::Instance()->FindKonto(oid);
    if (!konto)
        return;
    // The bracket silences the handlers of the training and rate boxes, which is why both values
    // are also written to the booking directly.
    BeginUpdate();
    fillAusbildungen(konto);
    cbAusbildung->setEnabled(konto->IsSchuelerkonto());
    // A single training is selected at once. With several the user has to choose, and until then
    // the booking's training OID is empty.
    cbAusbildung->setCurrentIndex(cbAusbildung->count() == 1 ? 0 : -1);
    b->SetAusbildungOID(cbAusbildung->currentData().toString());
    // The account's rate is adopted only when the VAT-rate list knows it; otherwise the box and
    // the booking keep the rate they had.
    if (const auto *saetze = ReadCachedList<TMwStSatzList>();
        saetze && saetze->FindByMwStSatz(konto->Steuersatz())) {
        cbSteuersatz->SetEditValue(buchenSteuersatzText(konto->Steuersatz()));
        b->SetSteuersatz(konto->Steuersatz());
    }
    EndUpdate();
}

// The box is emptied first, so an account that is not a learner account leaves it without entries.
// Callers must hold an update bracket: clear() and the first addItem() move the current index, and
// the connected handler would overwrite the booking's training.
void TfrmDialogBuchen::fillAusbildungen(const TKonto *konto)
{
    cbAusbildung->clear();
    if (!konto || !konto->IsSchuelerkonto())
        return;
    // a learner account has its learner's OID
    if (const auto *list = ReadCachedList<TAusbildungList>())
        for (int i = 0; i < list->Count(); ++i) {
            TAusbildung *a = list->Items(i);
            if (a->Aktiv() && a->FahrschuelerOID() == konto->OIDAsString())
                cbAusbildung->addItem(a->GetAusbildungsartCaption(), a->OIDAsString());
        }
}

void TfrmDialogBuchen::buchungskreisChanged()
{
    TBuchung *b = copy();
    if (IsUpdating() || !b)
        return;
    b->SetBuchungskreis(cbBuchungskreis->Text());
    // A change of circle replaces the number, even one typed by hand, with the next number of the
    // new circle.
    if (const auto *journal = ReadCachedList<TBuchungList>())
        b->SetBuchungsnummer(journal->GetNextBuchungsnummer(b->Buchungskreis()));
    // The number was set in the copy, not in the editor, so the editor reads it again; selecting
    // the text lets the user type over it.
    edtBuchungsnummer->DataBinding()->RefreshEditor();
    edtBuchungsnummer->SelectAll();
}

// Text that is not a complete rate, such as "19,", is passed over, and the booking keeps the last
// rate that could be read.
void TfrmDialogBuchen::steuersatzChanged()
{
    double rate = 0;
    if (TBuchung *b = copy(); b && !IsUpdating() && buchenParseSteuersatz(cbSteuersatz->Text(), rate))
        b->SetSteuersatz(rate);
}

void TfrmDialogBuchen::steuersatzLeft()
{
    const QString text = cbSteuersatz->Text().trimmed();
    // The text itself is compared with the entries of the box, so an empty box or a listed rate
    // ends the check here without a question.
    if (text.isEmpty() || cbSteuersatz->Items().contains(text))
        return;
    double rate = 0;
    if (!buchenParseSteuersatz(text, rate)) {
        ShowMessageDlg(u"Sie haben keinen gültigen Steuersatz eingegeben!"_s, mtError, mbOK);
        return;
    }
    if (ShowMessageDlg(u"Sie haben einen Steuersatz eingegeben, der nicht in der Liste\r\n"
                       u"vorhanden ist. Um den Steuersatz zu benutzen, müßen Sie ihn\r\n"
                       u"in die Liste aufnehmen.\r\n\r\n"
                       u"Wollen Sie den Steuersatz in die Liste aufnehmen?"_s,
            mtConfirmation, mbYes | mbNo)
        == mrNo)
        return;
    if (auto *saetze = ReadCachedList<TMwStSatzList>()) {
        auto *satz = new TMwStSatz;
        satz->SetMwStSatz(rate);
        saetze->Add(satz);
    }
    // The box keeps texts of its own, so the new rate has to be added here as well as to the
    // cached list. The items come first, then the value that selects one of them.
    cbSteuersatz->SetItems(cbSteuersatz->Items() << text);
    cbSteuersatz->SetEditValue(text);
}

// Collects the captions of all missing fields, so that a single CheckMandatory call covers them
// together. Without a booking there is nothing to check and the input passes.
bool TfrmDialogBuchen::ValidateInput()
{
    const TBuchung *b = copy();
    if (!b)
        return true;
    QStringList empty;
    // an account of another client shows as none
    if (b->BuchkontoOID().isEmpty() || !FBuchkonten->Find(b->BuchkontoOID()))
        empty << u"Kasse/Bankkonto"_s;
    if (b->Belegdatum() == 0)
        empty << u"Belegdatum"_s;
    // An empty box counts as missing here, whatever number the copy still holds.
    if (edtBuchungsnummer->Text().trimmed().isEmpty())
        empty << u"Belegnummer"_s;
    if (b->GegenkontoOID().isEmpty())
        empty << u"Gegenkonto"_s;
    if (b->Buchungstext().trimmed().isEmpty())
        empty << u"Buchungstext"_s;
    return CheckMandatory(empty);
}

void TfrmDialogBuchen::OkClick()
{
    TBuchung *b = copy();
    if (!b)
        return;
    // An amount that cannot be posted stops the OK before anything is written to the copy.
    if (!edtBruttobetrag->PostEditValue()) {
        ShowEditorError(edtBruttobetrag);
        return;
    }
    // The typed amount stays in the editor; a refused OK computes it again from there.
    Currency betrag = edtBruttobetrag->Value();
    // A typed minus is dropped, because only the radio buttons give the direction: -50 under
    // "Einnahme" is booked as 50.
    if (betrag < Currency())
        betrag = -betrag;
    // A net amount is raised by the booking's rate: 100 at 19 percent becomes 119. A locked amount
    // is taken as gross and not converted.
    if (rbNetto->isChecked() && !(Sperren & spBetrag))
        betrag = BruttoFromNetto(betrag, b->Steuersatz());
    // The signed amount must be in the copy before the base class handles the OK. Expenses are
    // stored as negative amounts, the same sign SetDataObject reads when it sets the direction.
    b->SetBruttobetrag(rbAusgabe->isChecked() ? -betrag : betrag);
    TfrmStammdatenDialog::OkClick();
    if (InputAccepted)
        GetOptions().Buchhaltung()->LastBuchkontoOID = b->BuchkontoOID();
}

// Runs the normal OK first and turns its result into mrRetry only when the input was accepted, so
// Execute can tell its caller that another booking is wanted. Refused input leaves the result
// alone.
void TfrmDialogBuchen::retryClick()
{
    OkClick();
    if (InputAccepted && ModalResult() == mrOk)
        SetModalResult(mrRetry);
}
