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
    connect(cbPruefungen->Combo(), &QComboBox::activated, this, [this] { pruefungChosen(); });
}

void TfrmUebersichtWiederholungsbetrag::SetDataObject(QObject *value)
{
    TfrmStammdatenDialog::SetDataObject(value);
    FPruefungen.clear();
    const auto *posten = qobject_cast<const TKostenposten *>(EditCopy());
    const TAusbildung *a = posten ? posten->GetAusbildung() : nullptr;
    if (a) {
        const TPruefungsterminList &pruefungen = a->Pruefungstermine();
        for (int i = 0; i < pruefungen.Count(); ++i) {
            TPruefungstermin *p = pruefungen.Items(i);
            if (p->Pruefart() == u"T"_s
                && !a->Kostenposten().FindByKategorieQuellLink(u"G"_s, p->OIDAsString()))
                FPruefungen << p;
        }
        // the first exam is no repetition
        if (FPruefungen.size() > 1)
            FPruefungen.removeOne(*std::min_element(FPruefungen.cbegin(), FPruefungen.cend(),
                [](const TPruefungstermin *x, const TPruefungstermin *y) {
                    return x->Datum() < y->Datum();
                }));
    }
    QStringList texts;
    for (const TPruefungstermin *p : std::as_const(FPruefungen))
        texts << u"Klasse %1 (%2)"_s.arg(klasseName(p->Klasse()), DateToStr(p->Datum()));
    BeginUpdate();
    cbPruefungen->SetItems(texts);
    cbPruefungen->SetItemIndex(-1);
    EndUpdate();
    if (FPruefungen.size() == 1) {
        cbPruefungen->SetItemIndex(0);
        pruefungChosen();
    }
}

void TfrmUebersichtWiederholungsbetrag::pruefungChosen()
{
    auto *posten = qobject_cast<TKostenposten *>(EditCopy());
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
    edtBetrag->SetEditValue(QVariant::fromValue(preis.Betrag));
}

bool TfrmUebersichtWiederholungsbetrag::ValidateInput()
{
    const auto *posten = qobject_cast<const TKostenposten *>(EditCopy());
    if (posten && IsNullOID(posten->QuellLinkOID())) {
        cbPruefungen->setFocus();
        return CheckMandatory({ u"Prüfungen"_s });
    }
    return true;
}
