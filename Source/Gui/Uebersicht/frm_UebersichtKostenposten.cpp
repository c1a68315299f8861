/*
 * Edits the amount and VAT rate of one cost item next to its read-only booking text. SetDataObject
 * starts with the rate locked and decides from the item's invoice whether the lock button is shown
 * at all; unlockToggled then asks before it enables the rate. ValidateInput checks the amount in
 * the edit copy before the input is accepted.
 */
#include "Gui/Uebersicht/frm_UebersichtKostenposten.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_MainBOM.h"
#include "Models/u_MwStSatzBOM.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

TfrmUebersichtKostenposten::TfrmUebersichtKostenposten(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , edtBuchtext(Bound(NewTextEdit(u"edtBuchtext"_s, 80), u"Buchtext"_s))
    , edtBetrag(Bound(new TcxTICurrencyEdit(this), u"Betrag"_s))
    , cbMwStSatz(Bound(new TcxTIImageComboBox(this), u"Steuersatz"_s))
    , btnUnlock(new QToolButton(this))
{
    setWindowTitle(u"Kostenposten"_s);
    edtBuchtext->SetReadOnly(true);
    edtBetrag->setObjectName(u"edtBetrag"_s);
    cbMwStSatz->setObjectName(u"cbMwStSatz"_s);
    cbMwStSatz->SetImmediatePost(true);
    btnUnlock->setObjectName(u"btnUnlock"_s);
    btnUnlock->setCheckable(true);
    btnUnlock->setText(u"Gesperrt"_s);
    btnUnlock->setToolTip(u"Schülerauswahl entsperren"_s);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtBuchtext, u"Buchtext:"_s).ControlWidth(320);
    b->AddItem(edtBetrag, u"Betrag:"_s).ControlWidth(120);
    b->BeginRowGroup();
    b->AddItem(cbMwStSatz, u"MwSt.-Satz:"_s).ControlWidth(120);
    b->AddItem(btnUnlock, {});
    b->EndGroup();
    FinishLayout(*b);
    connect(btnUnlock, &QToolButton::toggled, this, [this](bool locked) { unlockToggled(locked); });
}

void TfrmUebersichtKostenposten::FormCreate()
{
    StorePlacementIn(u"Uebersicht Kostenposten"_s);
    // 350 to 650 pixels wide; as high as the fields need
    setMinimumWidth(350);
    setMaximumWidth(650);
    setFixedHeight(sizeHint().height());
}

void TfrmUebersichtKostenposten::SetDataObject(QObject *value)
{
    // The rates are in the combo box before the base class receives the item, so the bound value
    // meets a filled list.
    if (TdmDataBase *dm = TdmDataBase::Instance())
        FillMwStSatzImageComboBox(cbMwStSatz, dm->Cached<TMwStSatzList>());
    TfrmStammdatenDialog::SetDataObject(value);
    const auto *posten = qobject_cast<const TKostenposten *>(value);
    // Stays true for an item without an invoice, and also when its training or invoice is not
    // found; only a printed or booked invoice turns it off.
    bool changeable = true;
    if (posten && !IsNullOID(posten->RechnungOID()))
        if (const TAusbildung *a = posten->GetAusbildung())
            if (const TRechnung *r = a->FindRechnung(posten->RechnungOID()))
                changeable = !r->IsGedruckt() && !r->IsGebucht();
    // Checked means locked. The signal is blocked because a toggle would run unlockToggled; the
    // rate is disabled directly below instead.
    const QSignalBlocker blocker(btnUnlock);
    btnUnlock->setChecked(true);
    btnUnlock->setVisible(changeable);
    cbMwStSatz->setEnabled(false);
}

void TfrmUebersichtKostenposten::unlockToggled(bool locked)
{
    // Only releasing the button asks. MB_DEFBUTTON2 makes No the default, and every answer but
    // IDYES leaves the rate locked.
    if (!locked
        && ShowMessageBox(u"Der MwSt.-Satz wurde aus der Preisliste entnommen.\r\n"
                          u"Wollen Sie wirklich einen anderen MwSt.-Satz eingeben?\r\n\r\n"
                          u"Wir empfehlen Ihnen hier mit \"NEIN\" zu antworten!"_s,
               mtWarning, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
            != IDYES) {
        const QSignalBlocker blocker(btnUnlock);
        btnUnlock->setChecked(true);
        return;
    }
    cbMwStSatz->setEnabled(!locked);
}

bool TfrmUebersichtKostenposten::ValidateInput()
{
    const auto *posten = qobject_cast<const TKostenposten *>(EditCopy());
    // Both limits are allowed: 0,00 and 10.000,00 pass, while -0,01 and 10.000,01 are refused.
    if (posten && (posten->Betrag() < Currency() || posten->Betrag() > Currency(10000))) {
        ShowMessageDlg(u"Der Betrag muss zwischen 0,00 € und 10.000,00 € liegen."_s, mtError, mbOK);
        edtBetrag->setFocus();
        return false;
    }
    return true;
}
