/*
 * Edits the name and client of one account and guards a change of client. SetDataObject remembers
 * the client the account was stored with, and ValidateInput compares the edit copy against it,
 * asking for confirmation when bookings exist under the old client. The client lookup and the
 * captions in messages draw on the same cached client list.
 */
#include "Gui/Buchhaltung/frm_Buchkonto.h"

#include "Core/u_Utilities.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Models/u_BuchkontoBOM.h"
#include "Models/u_HelperMandantAnzahlKontobuchungen.h"
#include "Models/u_MandantBOM.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

namespace {

TMandantList *mandanten()
{
    auto *list = qobject_cast<TMandantList *>(CachedListOf<TMandantList>());
    if (list)
        EnsureRead(list);
    return list;
}

} // namespace

// Searches the client list from the start and falls back to the OID itself when there is no list
// or no match, so a message still names something.
QString MandantCaption(const QString &oid)
{
    if (TMandantList *list = mandanten())
        for (int i = 0; i < list->Count(); ++i)
            if (list->GetItems(i)->OID().AsString() == oid)
                return list->GetItems(i)->Caption();
    return oid;
}

TfrmBuchkonto::TfrmBuchkonto(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , lcbMandant(new TcxLookupComboBox(this))
    , edtName(Bound(NewTextEdit(u"edtName"_s, 50), u"Name"_s))
{
    setWindowTitle(u"Buchkonto"_s);
    lcbMandant->setObjectName(u"lcbMandant"_s);
    lcbMandant->SetDataBinding(std::make_unique<TcxTIEditDataBinding>(lcbMandant));
    lcbMandant->SetImmediatePost(true);
    Bound(lcbMandant, u"MandantOID"_s);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(lcbMandant, u"Mandant:"_s).ControlWidth(280);
    b->AddItem(edtName, u"Name:"_s).ControlWidth(280);
    FinishLayout(*b);
}

void TfrmBuchkonto::FormCreate()
{
    StorePlacementIn(u"Buchkonto"_s);
}

void TfrmBuchkonto::SetDataObject(QObject *value)
{
    SetupLookupComboBox(lcbMandant, mandanten());
    // Only an object in state posClean supplies the client to compare with; for others the field
    // stays untouched, and without a valid OID in it ValidateInput skips the question about
    // bookings.
    if (const auto *konto = qobject_cast<const TBuchkonto *>(value);
        konto && konto->ObjectState() == posClean)
        FGespeicherterMandantOID = konto->MandantOID();
    TfrmStammdatenDialog::SetDataObject(value);
}

bool TfrmBuchkonto::ValidateInput()
{
    const auto *konto = qobject_cast<const TBuchkonto *>(EditCopy());
    if (!konto)
        return true;
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    if (!IsValidOID(konto->MandantOID()))
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Mandant"_s });
    else if (IsValidOID(FGespeicherterMandantOID) && konto->MandantOID() != FGespeicherterMandantOID) {
        int anzahl = 0;
        try {
            anzahl = THelperMandantAnzahlKontobuchungen::GetAnzahl(
                FGespeicherterMandantOID, konto->OIDAsString());
        } catch (const Exception &e) {
            // Without a count the change can't be judged, so the input is refused at once, before
            // the name is checked.
            ShowMessageDlg(e.Message(), mtError, mbOK);
            return false;
        }
        // With 0 bookings the change passes without a question. With 3, the question appears with
        // No preselected; any answer but Yes adds a bullet naming the old client, so validation
        // fails until it is chosen again or the change is confirmed.
        if (anzahl > 0
            && ShowMessageBox(
                   u"Im Journal gibt es %1 Buchung(en) für dieses Buchkonto\r\nund diesen Mandanten. "
                   u"Bestehende Buchungen sind von\r\neiner Änderung des Mandanten nicht "
                   u"betroffen.\r\n\r\nWollen Sie den Mandanten wirklich ändern?"_s.arg(anzahl),
                   mtWarning, MB_YESNO | MB_DEFBUTTON2)
                != IDYES)
            msg.AddBulletFmt(u"Das Eingabefeld Mandant muss auf \"%s\" gesetzt werden."_s,
                { MandantCaption(FGespeicherterMandantOID) });
    }
    // Checked independently of the client, so one message can list both problems.
    if (konto->Name().trimmed().isEmpty())
        msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Name"_s });
    if (msg.BulletCount() == 0)
        return true;
    msg.ShowError();
    return false;
}
