/*
 * Builds the short dialog for date and number of an invoice, both bound to the working copy, which
 * is checked for missing fields before it is accepted.
 */
#include "Gui/Uebersicht/frm_UebersichtRechung.h"

#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Uebersicht/fm_UebersichtKonto.h"
#include "Models/u_MainBOM.h"

using namespace Qt::StringLiterals;

TfrmUebersichtRechung::TfrmUebersichtRechung(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , edtRechnungDatum(Bound(NewDateEdit(u"edtRechnungDatum"_s), u"Rechnungsdatum"_s))
    , edtRechnungNummer(Bound(NewTextEdit(u"edtRechnungNummer"_s, 12), u"Rechnungsnummer"_s))
{
    setWindowTitle(u"Rechnung"_s);
    edtRechnungDatum->DateOnError = deToday;
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtRechnungDatum, u"Rechn.- Datum:"_s).ControlWidth(120);
    b->AddItem(edtRechnungNummer, u"Rechn.- Nummer:"_s).ControlWidth(120);
    FinishLayout(*b);
}

void TfrmUebersichtRechung::FormCreate()
{
    StorePlacementIn(u"Uebersicht Rechung"_s);
}

// Asks the working copy which mandatory fields are empty and focuses the first of them: with date
// and number both missing, the date gets the focus while the message is given the whole list.
bool TfrmUebersichtRechung::ValidateInput()
{
    const auto *rechnung = qobject_cast<const TRechnung *>(EditCopy());
    if (!rechnung)
        return true;
    const QStringList empty = rechnung->LeerePflichtfelder();
    if (empty.isEmpty())
        return true;
    if (empty.first() == u"Rechnungsdatum"_s)
        edtRechnungDatum->setFocus();
    else
        edtRechnungNummer->setFocus();
    return CheckMandatory(empty);
}

// Puts the free number into the working copy's edit, so the user can simply press OK again.
void TfrmUebersichtRechung::SaveFailed()
{
    ProposeFreeRechnungsnummer(qobject_cast<TRechnung *>(EditCopy()), edtRechnungNummer);
}
