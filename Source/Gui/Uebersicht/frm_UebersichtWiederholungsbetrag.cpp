/*
 * Charges the fee for a repeated theory exam. Opening the dialog lists the repeats that have no
 * cost item yet; choosing one looks up its price and writes text, amount, tax rate and the link to
 * the exam into the working copy of the cost item. That link is what OK checks, and it is also how
 * a charged exam is recognised and left out the next time.
 */
#include "Gui/Uebersicht/frm_UebersichtWiederholungsbetrag.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Platform/Widgets/Forms.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

QString klasseName(int klasse)
{
    return KlassenManager().GetKlasseName(static_cast<TFSKlasse>(klasse));
}

} // namespace

// An exam is a repeat when the same class has an earlier theory exam. On equal dates the one that
// comes first in the list counts as the earlier. Three exams of one class on 3, 10 and 10 March
// give two repeats, both those of the 10th. A repeat is left out once a cost item of category G
// links to it.
QList<TPruefungstermin *> OffeneTheorieWiederholungen(const TAusbildung &ausbildung)
{
    const TPruefungsterminList &pruefungen = ausbildung.Pruefungstermine();
    QList<TPruefungstermin *> theorie;
    for (int i = 0; i < pruefungen.Count(); ++i)
        if (pruefungen.Items(i)->Pruefart() == u"T"_s)
            theorie << pruefungen.Items(i);
    QList<TPruefungstermin *> offen;
    for (qsizetype i = 0; i < theorie.size(); ++i) {
        TPruefungstermin *p = theorie.at(i);
        bool wiederholung = false;
        for (qsizetype j = 0; j < theorie.size() && !wiederholung; ++j) {
            const TPruefungstermin *q = theorie.at(j);
            wiederholung = j != i && q->Klasse() == p->Klasse()
                && (q->Datum() < p->Datum() || (q->Datum() == p->Datum() && j < i));
        }
        if (wiederholung && !ausbildung.Kostenposten().FindByKategorieQuellLink(u"G"_s, p->OIDAsString()))
            offen << p;
    }
    return offen;
}

TfrmUebersichtWiederholungsbetrag::TfrmUebersichtWiederholungsbetrag(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , cbPruefungen(new TcxComboBox(this))
    , edtBetrag(Bound(new TcxTICurrencyEdit(this), u"Betrag"_s))
{
    setWindowTitle(u"Wiederholungsbetrag"_s);
    cbPruefungen->setObjectName(u"cbPruefungen"_s);
    cbPruefungen->SetDropDownListStyle(lsFixedList);
    edtBetrag->setObjectName(u"edtBetrag"_s);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(cbPruefungen, u"Prüfungen:"_s).ControlWidth(220);
    b->AddItem(edtBetrag, u"Betrag:"_s).ControlWidth(120);
    FinishLayout(*b);
    // The signal activated comes only from a choice by the user, not from setting the index in
    // code, so SetDataObject calls pruefungChosen itself.
    connect(cbPruefungen->Combo(), &QComboBox::activated, this, [this] { pruefungChosen(); });
}

void TfrmUebersichtWiederholungsbetrag::SetDataObject(QObject *value)
{
    TfrmStammdatenDialog::SetDataObject(value);
    FPruefungen.clear();
    const auto *posten = qobject_cast<const TKostenposten *>(EditCopy());
    const TAusbildung *a = posten ? posten->GetAusbildung() : nullptr;
    if (a)
        FPruefungen = OffeneTheorieWiederholungen(*a);
    QStringList texts;
    // One text for each exam in the same order, because pruefungChosen uses the combo's index to
    // find the exam in FPruefungen.
    for (const TPruefungstermin *p : std::as_const(FPruefungen))
        texts << u"Klasse %1 (%2)"_s.arg(klasseName(p->Klasse()), DateToStr(p->Datum()));
    BeginUpdate();
    cbPruefungen->SetItems(texts);
    cbPruefungen->SetItemIndex(-1);
    EndUpdate();
    // A single open exam is chosen at once, with its price; with several, the user has to pick.
    if (FPruefungen.size() == 1) {
        cbPruefungen->SetItemIndex(0);
        pruefungChosen();
    }
}

void TfrmUebersichtWiederholungsbetrag::pruefungChosen()
{
    auto *posten = qobject_cast<TKostenposten *>(EditCopy());
    // The index is -1 while nothing is chosen, which the check below turns away.
    const int index = cbPruefungen->ItemIndex();
    const TAusbildung *a = posten ? posten->GetAusbildung() : nullptr;
    if (!a || index < 0 || index >= FPruefungen.size())
        return;
    const TPruefungstermin *p = FPruefungen.at(index);
    TPreisWert preis;
    const bool priced = RunGuarded([&] {
        if (const TdmDataBase *dm = TdmDataBase::Instance())
            dm->GetGrundbetragPreis(
                a->PreislisteOID(), KlasseBit(static_cast<TFSKlasse>(p->Klasse())), true, preis);
    });
    if (!priced) {
        // the message was shown; no exam stays chosen, so that OK refuses without an amount
        cbPruefungen->SetItemIndex(-1);
        // Clears what an earlier choice may have left, so no amount remains linked to an exam
        // whose price could not be found.
        posten->SetQuellLinkOID(NullOIDString());
        posten->SetBetrag(Currency());
        edtBetrag->SetEditValue(QVariant::fromValue(Currency()));
        return;
    }
    posten->SetBuchtext(
        u"Wiederholungsbetrag für die Klasse %1 (%2)"_s.arg(klasseName(p->Klasse()), DateToStr(p->Datum())));
    posten->SetBetrag(preis.Betrag);
    posten->SetSteuersatz(preis.MwStSatz);
    posten->SetQuellLinkOID(p->OIDAsString());
    posten->SetPosIndex(KostenpostenPosIndex(p->Datum()));
    // The amount was set on the working copy directly, so the edit is given the same value to
    // show.
    edtBetrag->SetEditValue(QVariant::fromValue(preis.Betrag));
}

// Judges by the exam link rather than the combo's index; the link is set only after a price lookup
// that did not fail.
bool TfrmUebersichtWiederholungsbetrag::ValidateInput()
{
    const auto *posten = qobject_cast<const TKostenposten *>(EditCopy());
    if (posten && IsNullOID(posten->QuellLinkOID())) {
        cbPruefungen->setFocus();
        return CheckMandatory({ u"Prüfungen"_s });
    }
    return true;
}
