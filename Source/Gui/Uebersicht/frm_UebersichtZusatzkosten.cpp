/*
 * Edits one cost item in a dialog where the sign of the amount is kept apart as a type, cost or
 * credit. SetDataObject spreads the base class's edit copy over the controls, the change handlers
 * carry a picked template or a tax choice into that copy, and ValidateInput writes the text and
 * the signed amount back. BeginUpdate and EndUpdate bracket changes made by code, so that the text
 * and amount handlers do not take them for entries of the user.
 */
#include "Gui/Uebersicht/frm_UebersichtZusatzkosten.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Preis_ZusatzkostenBOM.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// Positions in the item list of cbbBuchtyp; the order given to SetItems must match them.
constexpr int Kosten = 0;
constexpr int Gutschrift = 1;

Currency absolute(Currency v)
{
    return v < Currency() ? -v : v;
}

} // namespace

// Only the tax rate goes through Bound with a property name. Text, type and amount are moved by
// hand in SetDataObject and ValidateInput, because one stored amount feeds two controls.
TfrmUebersichtZusatzkosten::TfrmUebersichtZusatzkosten(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , cbbBuchtext(new TcxComboBox(this))
    , cbbBuchtyp(new TcxComboBox(this))
    , edtBetrag(new TcxCurrencyEdit(this))
    , rbSteuerNormal(new QRadioButton(u"normaler Mehrwertsteuersatz"_s, this))
    , rbSteuerAndere(new QRadioButton(u"anderer Steuersatz"_s, this))
    , edtSteuersatz(Bound(new TcxTICalcEdit(this), u"Steuersatz"_s))
{
    setWindowTitle(u"Zusatzkosten"_s);
    cbbBuchtext->setObjectName(u"cbbBuchtext"_s);
    cbbBuchtext->SetMaxLength(TKostenposten::BuchtextLaenge);
    cbbBuchtyp->setObjectName(u"cbbBuchtyp"_s);
    cbbBuchtyp->SetItems({ u"Kosten"_s, u"Gutschrift"_s });
    cbbBuchtyp->SetDropDownListStyle(lsFixedList);
    edtBetrag->setObjectName(u"edtBetrag"_s);
    rbSteuerNormal->setObjectName(u"rbSteuerNormal"_s);
    rbSteuerAndere->setObjectName(u"rbSteuerAndere"_s);
    rbSteuerNormal->setChecked(true);
    edtSteuersatz->setObjectName(u"edtSteuersatz"_s);
    // Must agree with the radio button checked above: the rate can be typed only while "anderer
    // Steuersatz" is chosen.
    edtSteuersatz->setEnabled(false);
    edtSteuersatz->SetRange(0, 100, MwStSatzRangeText());
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(cbbBuchtext, u"Buchtext:"_s).ControlWidth(320);
    b->AddItem(cbbBuchtyp, u"Buchtyp:"_s).ControlWidth(140);
    b->AddItem(edtBetrag, u"Betrag:"_s).ControlWidth(140);
    b->AddItem(rbSteuerNormal, {});
    b->BeginRowGroup();
    b->AddItem(rbSteuerAndere, {});
    b->AddItem(edtSteuersatz, {}).ControlWidth(80);
    b->EndGroup();
    FinishLayout(*b);
    connect(cbbBuchtext, &TcxCustomEdit::EditValueChanged, this, [this] { buchtextChanged(); });
    // a negative amount turns positive and switches the type once the entry is complete
    auto *line = qobject_cast<QLineEdit *>(edtBetrag->InnerControl());
    // The inner control is either the line edit itself or a widget that holds one. If neither is
    // found, a typed minus does not switch the type and ValidateInput merely drops it.
    if (!line)
        line = edtBetrag->InnerControl()->findChild<QLineEdit *>();
    if (line)
        connect(line, &QLineEdit::editingFinished, this, [this] { betragChanged(); });
    // clicked comes from the user only, unlike toggled. The setChecked calls in SetDataObject and
    // buchtextChanged therefore do not run steuerClicked, which would replace the item's rate with
    // the default one.
    connect(rbSteuerNormal, &QRadioButton::clicked, this, [this] { steuerClicked(false); });
    connect(rbSteuerAndere, &QRadioButton::clicked, this, [this] { steuerClicked(true); });
}

void TfrmUebersichtZusatzkosten::FormCreate()
{
    StorePlacementIn(u"Uebersicht Zusatzkosten"_s);
}

void TfrmUebersichtZusatzkosten::SetDataObject(QObject *value)
{
    Q_ASSERT(!value || qobject_cast<TKostenposten *>(value));
    TfrmStammdatenDialog::SetDataObject(value);
    const auto *posten = qobject_cast<const TKostenposten *>(EditCopy());
    if (!posten)
        return;
    BeginUpdate();
    QStringList texts;
    // Without the data module the list stays empty and the text can still be typed.
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        auto *vorlagen = dm->Cached<TZusatzkostenList>();
        EnsureRead(vorlagen);
        for (int i = 0; i < vorlagen->Count(); ++i)
            texts << vorlagen->GetItems(i)->Buchtext();
    }
    cbbBuchtext->SetItems(texts);
    // Drops any selection, so that the item's own text does not count as a picked template. It
    // must come before setEditText, because index -1 also empties the edit line.
    cbbBuchtext->Combo()->setCurrentIndex(-1);
    cbbBuchtext->Combo()->setEditText(posten->Buchtext());
    // An amount of -30 shows as 30 with "Gutschrift"; zero counts as "Kosten".
    edtBetrag->SetEditValue(QVariant::fromValue(absolute(posten->Betrag())));
    cbbBuchtyp->SetItemIndex(posten->Betrag() < Currency() ? Gutschrift : Kosten);
    // The item holds no flag for the choice; it is derived by comparing its rate with the default
    // rate.
    const bool andere = !SameMwStSatz(posten->Steuersatz(), GetOptions().GetDefaultMwStSatz());
    rbSteuerAndere->setChecked(andere);
    rbSteuerNormal->setChecked(!andere);
    edtSteuersatz->setEnabled(andere);
    EndUpdate();
}

// Runs for typed text and for a picked template alike. Typed text changes the text only, a
// template also brings its amount and tax rate.
void TfrmUebersichtZusatzkosten::buchtextChanged()
{
    auto *posten = qobject_cast<TKostenposten *>(EditCopy());
    if (IsUpdating() || !posten)
        return;
    const int index = cbbBuchtext->Combo()->currentIndex();
    TZusatzkostenList *vorlagen
        = TdmDataBase::Instance() ? TdmDataBase::Instance()->Cached<TZusatzkostenList>() : nullptr;
    // A template's text may be longer than the box holds; the box shows its beginning.
    const bool picked = vorlagen && index >= 0 && index < vorlagen->Count()
        && cbbBuchtext->Text() == vorlagen->GetItems(index)->Buchtext().left(TKostenposten::BuchtextLaenge);
    if (!picked) {
        posten->SetBuchtext(cbbBuchtext->Text());
        return;
    }
    const TZusatzkosten *vorlage = vorlagen->GetItems(index);
    posten->SetBuchtext(vorlage->Buchtext());
    posten->SetBetrag(vorlage->Betrag());
    posten->SetSteuersatz(vorlage->Steuersatz());
    const bool andere = !SameMwStSatz(vorlage->Steuersatz(), GetOptions().GetDefaultMwStSatz());
    rbSteuerAndere->setChecked(andere);
    rbSteuerNormal->setChecked(!andere);
    edtSteuersatz->setEnabled(andere);
    edtSteuersatz->SetEditValue(posten->Steuersatz());
    edtBetrag->SetEditValue(QVariant::fromValue(posten->Betrag()));
    // Setting the value by code does not raise editingFinished, so the handler is called by hand.
    betragChanged(); // a negative one switches the type
    cbbBuchtext->setFocus();
}

// Turns the sign into a type: -15 with "Kosten" becomes 15 with "Gutschrift", and -15 with
// "Gutschrift" becomes 15 with "Kosten".
void TfrmUebersichtZusatzkosten::betragChanged()
{
    if (IsUpdating())
        return;
    const Currency betrag = edtBetrag->Value();
    if (betrag >= Currency())
        return;
    BeginUpdate();
    edtBetrag->SetEditValue(QVariant::fromValue(-betrag));
    cbbBuchtyp->SetItemIndex(cbbBuchtyp->ItemIndex() == Gutschrift ? Kosten : Gutschrift);
    EndUpdate();
}

// The normal rate is written to the item at once. The other choice only opens the field and leaves
// the item's rate as it is until a new one is entered.
void TfrmUebersichtZusatzkosten::steuerClicked(bool andere)
{
    auto *posten = qobject_cast<TKostenposten *>(EditCopy());
    edtSteuersatz->setEnabled(andere);
    if (andere) {
        edtSteuersatz->setFocus();
        return;
    }
    if (posten)
        posten->SetSteuersatz(GetOptions().GetDefaultMwStSatz());
    edtSteuersatz->SetEditValue(GetOptions().GetDefaultMwStSatz());
}

bool TfrmUebersichtZusatzkosten::ValidateInput()
{
    auto *posten = qobject_cast<TKostenposten *>(EditCopy());
    if (!posten)
        return true;
    posten->SetBuchtext(cbbBuchtext->Text().trimmed());
    // Takes over an amount still being typed; an entry that is refused keeps the dialog from being
    // accepted.
    if (!edtBetrag->PostEditValue())
        return false;
    const Currency betrag = absolute(edtBetrag->Value());
    // The type box alone decides the sign: 25 with "Gutschrift" is stored as -25.
    posten->SetBetrag(cbbBuchtyp->ItemIndex() == Gutschrift ? -betrag : betrag);
    // Tested after trimming, so a text of blanks counts as missing.
    if (posten->Buchtext().isEmpty()) {
        cbbBuchtext->setFocus();
        return CheckMandatory({ u"Buchtext"_s });
    }
    // a rate that came with a template is held to the typed one's bound
    if (!IsValidMwStSatz(posten->Steuersatz())) {
        ShowMessageDlg(MwStSatzRangeText(), mtError, mbOK);
        // A disabled field cannot take the focus, so with the normal rate only the message
        // appears.
        if (edtSteuersatz->isEnabled())
            edtSteuersatz->setFocus();
        return false;
    }
    return true;
}
