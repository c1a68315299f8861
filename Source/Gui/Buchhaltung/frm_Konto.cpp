/*
 * Edits the name, VAT rate and type of one account through fields bound to the edit copy. Once an
 * account is loaded, the type in that copy decides whether name and type may be changed, and
 * ValidateInput requires both of them.
 */
#include "Gui/Buchhaltung/frm_Konto.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_KontoBOM.h"

using namespace Qt::StringLiterals;

namespace {

TPerObjList *kontotypen()
{
    TdmDataBase *dm = TdmDataBase::Instance();
    // Without a data module the lookup is built with no list.
    return dm ? &dm->LkpKontotyp() : nullptr;
}

} // namespace

TfrmKonto::TfrmKonto(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , edtKontoname(Bound(NewTextEdit(u"edtKontoname"_s, 40), u"Kontoname"_s))
    , edtSteuersatz(Bound(new TcxTISpinEdit(this), u"Steuersatz"_s))
    , lcbKontotyp(Bound(NewStaticLookup(u"lcbKontotyp"_s, kontotypen()), u"Kontotyp"_s))
{
    setWindowTitle(u"Konto"_s);
    edtSteuersatz->setObjectName(u"edtSteuersatz"_s);
    edtSteuersatz->SetValueType(vtFloat);
    edtSteuersatz->SetDecimals(1);
    // With one decimal this is the range the booking dialog accepts for a typed rate, 0 to 99.9.
    edtSteuersatz->SetRange(0, 99.9);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtKontoname, u"Kontoname:"_s).ControlWidth(280);
    b->AddItem(edtSteuersatz, u"Steuersatz:"_s).ControlWidth(80);
    b->AddItem(lcbKontotyp, u"Kontotyp:"_s).ControlWidth(180);
    FinishLayout(*b);
}

void TfrmKonto::FormCreate()
{
    StorePlacementIn(u"Konto"_s);
}

void TfrmKonto::SetDataObject(QObject *value)
{
    // The base call comes first, because the lock is judged by the edit copy. Both fields are set
    // either way, so loading another type enables them again.
    TfrmStammdatenDialog::SetDataObject(value);
    const auto *konto = qobject_cast<const TKonto *>(EditCopy());
    const bool schuelerkonto = konto && konto->Kontotyp() == u"S"_s;
    edtKontoname->setEnabled(!schuelerkonto);
    lcbKontotyp->setEnabled(!schuelerkonto);
}

bool TfrmKonto::ValidateInput()
{
    const auto *konto = qobject_cast<const TKonto *>(EditCopy());
    if (!konto)
        return true;
    QStringList empty;
    if (konto->Kontoname().trimmed().isEmpty())
        empty << u"Kontoname"_s;
    if (konto->Kontotyp().isEmpty())
        empty << u"Kontotyp"_s;
    return CheckMandatory(empty);
}
