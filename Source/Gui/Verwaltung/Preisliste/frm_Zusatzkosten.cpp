/*
 * Edits one extra cost through editors bound by property name, and adds a pair of radio buttons
 * that choose between the default VAT rate and a free one. The choice is not stored: SetDataObject
 * derives it from the rate, and rbSteuerClick turns a click back into a rate on the edit copy. The
 * rate editor is usable only while the other rate is chosen and the dialog is not read-only.
 */
#include "Gui/Verwaltung/Preisliste/frm_Zusatzkosten.h"

#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_MwStSatzBOM.h"
#include "Models/u_Preis_ZusatzkostenBOM.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Compares with a tolerance because the rates are floating point. It grows with the default rate
// but never falls below 1e-9: for a default of 19 it is 1.9e-8, so 19.01 counts as another rate.
bool isDefaultRate(double rate)
{
    const double standard = DefaultMwStSatz();
    return std::fabs(rate - standard) <= 1e-9 * std::max(1.0, std::fabs(standard));
}

} // namespace

TfrmZusatzkosten::TfrmZusatzkosten(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , edtBuchtext(Bound(NewTextEdit(u"edtBuchtext"_s, 100), u"Buchtext"_s))
    , edtBetrag(Bound(new TcxTICurrencyEdit(this), u"Betrag"_s))
    , rbSteuerNormal(new QRadioButton(u"normaler Mehrwertsteuersatz"_s, this))
    , rbSteuerAndere(new QRadioButton(u"anderer Steuersatz"_s, this))
    , edtSteuersatz(Bound(new TcxTISpinEdit(this), u"Steuersatz"_s))
{
    setWindowTitle(u"Zusatzkosten"_s);
    edtBetrag->setObjectName(u"edtBetrag"_s);
    rbSteuerNormal->setObjectName(u"rbSteuerNormal"_s);
    rbSteuerAndere->setObjectName(u"rbSteuerAndere"_s);
    edtSteuersatz->setObjectName(u"edtSteuersatz"_s);
    edtSteuersatz->SetValueType(vtFloat);
    edtSteuersatz->SetDecimals(2);
    edtSteuersatz->SetRange(0, 99.99);
    edtSteuersatz->setEnabled(false);
    rbSteuerNormal->setChecked(true);
    auto *steuer = new QButtonGroup(this);
    steuer->addButton(rbSteuerNormal, 1);
    steuer->addButton(rbSteuerAndere, 2);
    // idClicked comes from user clicks and not from setChecked, so the preselection in code does
    // not write a rate.
    connect(steuer, &QButtonGroup::idClicked, this, [this](int tag) { rbSteuerClick(tag); });

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtBuchtext, u"Buchtext:"_s).ControlWidth(320);
    b->AddItem(edtBetrag, u"Betrag:"_s).ControlWidth(120).AlignHorz(ahLeft);
    b->AddItem(rbSteuerNormal, {});
    b->BeginRowGroup();
    b->AddItem(rbSteuerAndere, {});
    b->AddItem(edtSteuersatz, {}).ControlWidth(80);
    b->EndGroup();
    FinishLayout(*b);
}

void TfrmZusatzkosten::FormCreate()
{
    StorePlacementIn(u"Zusatzkosten"_s);
}

void TfrmZusatzkosten::SetDataObject(QObject *value)
{
    TfrmStammdatenDialog::SetDataObject(value);
    const auto *kosten = qobject_cast<const TZusatzkosten *>(EditCopy());
    if (!kosten)
        return;
    // Another rate that equals the default is shown as the normal one when the object is opened
    // again, since only the number tells them apart.
    const bool andere = !isDefaultRate(kosten->Steuersatz());
    BeginUpdate();
    (andere ? rbSteuerAndere : rbSteuerNormal)->setChecked(true);
    edtSteuersatz->setEnabled(andere && !ReadOnly());
    EndUpdate();
}

void TfrmZusatzkosten::SetReadOnly(bool value)
{
    TfrmStammdatenDialog::SetReadOnly(value);
    rbSteuerNormal->setEnabled(!value);
    rbSteuerAndere->setEnabled(!value);
    // Set after the base call and from both conditions, so leaving read-only mode does not open
    // the rate editor while the default rate is chosen.
    edtSteuersatz->setEnabled(!value && rbSteuerAndere->isChecked());
}

void TfrmZusatzkosten::rbSteuerClick(int tag)
{
    auto *kosten = qobject_cast<TZusatzkosten *>(EditCopy());
    if (IsUpdating() || !kosten)
        return;
    edtSteuersatz->setEnabled(tag == 2);
    // The default rate goes straight into the edit copy, past the bound editor, which therefore
    // has to be refreshed to show it. Tag 2 leaves the rate as it is and only moves the focus to
    // its editor.
    if (tag == 1) {
        kosten->SetSteuersatz(DefaultMwStSatz());
        edtSteuersatz->DataBinding()->RefreshEditor();
    } else if (edtSteuersatz->isVisible())
        edtSteuersatz->setFocus();
}

bool TfrmZusatzkosten::ValidateInput()
{
    const auto *kosten = qobject_cast<const TZusatzkosten *>(EditCopy());
    // Without an edit copy there is nothing to check and the input passes. A booking text of
    // blanks alone counts as missing.
    return !kosten
        || CheckMandatory(
            kosten->Buchtext().trimmed().isEmpty() ? QStringList { u"Buchtext"_s } : QStringList());
}
