/*
 * Builds a training's account statement as HTML, shows it in a text browser and prints that same
 * document. KontostatusHtml does the calculating and formatting in one pass, from the balance down
 * to the invoice table and the open invoice amounts. SetDataObject shows the statement for the
 * objects as they are in memory, while Print first reloads the details and rebuilds the text, so
 * that paper and screen agree.
 */
#include "Gui/Uebersicht/frm_UebersichtKontostatus.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Models/u_MainBOM.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Button.h"
#include "Platform/Widgets/Forms.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// Day numbers below 1 count as no date: 0 and a bare time such as 0.5 both give an empty cell.
QString dateOrEmpty(TDateTime value)
{
    return value >= 1 ? DateToStr(value) : QString();
}

// Makes one table row; the colour fills the amount cell only. Caption and amount are escaped here,
// so callers pass plain text, but the colour goes into the style as it is and must be a valid
// colour name.
QString line(const QString &caption, const QString &amount, const QString &color = {})
{
    const QString style = color.isEmpty() ? QString() : u" style=\"background-color:%1\""_s.arg(color);
    return u"<tr><td width=\"340\">%1</td><td%2>%3</td></tr>"_s.arg(esc(caption), style, esc(amount));
}

} // namespace

QString KontostatusHtml(TAusbildung &ausbildung)
{
    const TOptionsFarbenSettings &farben = *GetOptions().Farben();
    // The gross amounts read further down, in the table and in the open total, rest on this
    // calculation, so it has to run first. It is also why the training is not passed as const.
    TRechnungList &rechnungen = ausbildung.Rechnungen();
    for (int i = 0; i < rechnungen.Count(); ++i)
        rechnungen.Items(i)->CalcBetraege();
    // true totals, also where items that came by import add up beyond the money range
    CurrencySum forderungen;
    const TKostenpostenList &posten = ausbildung.Kostenposten();
    for (int i = 0; i < posten.Count(); ++i)
        forderungen += posten.Items(i)->Betrag();
    const Currency zahlungen = ausbildung.GetSummeZahlungen();
    const CurrencySum saldo = forderungen - zahlungen;

    QString html = u"<html><body style=\"font-family:'MS Sans Serif',sans-serif; font-size:10pt\">"_s;
    html += u"<p style=\"font-size:12pt; font-weight:bold; margin-bottom:0.3cm\">%1</p>"_s.arg(
        esc(u"Aktueller Kontostand: %1"_s.arg(ausbildung.FahrschuelerCaption())));
    const QString subHeader
        = u"<p style=\"font-weight:bold; text-decoration:underline; margin-bottom:0.1cm\">%1</p>"_s;
    html += subHeader.arg(u"Übersicht Ausbildungskonto"_s);
    html += u"<table cellspacing=\"0\" cellpadding=\"1\">"_s;
    html += line(u"Gesamtsumme aller Forderungen:"_s, FormatMoney(forderungen));
    html += line(u"Gesamtsumme aller Zahlungen:"_s, FormatMoney(zahlungen));
    // Claims of 500 and payments of 300 give 200 outstanding; claims of 300 and payments of 500
    // give -200, shown as a credit of 200 with the sign turned. An even account falls in the first
    // case and shows 0 outstanding.
    if (saldo >= CurrencySum())
        html += line(
            u"Ausstehende Zahlungen:"_s, FormatMoney(saldo), ColorToQColor(farben.InfoFarbeGelb()).name());
    else
        html += line(u"Guthaben:"_s, FormatMoney(-saldo), ColorToQColor(farben.InfoFarbeGruen()).name());
    html += u"</table><p></p>"_s;
    html += subHeader.arg(u"Übersicht Rechnungen"_s);
    html += u"<p style=\"margin-bottom:0.1cm\">Alle erstellten Rechnungen für die aktuelle Ausbildung:</p>"_s;
    const QString headerColor = ColorToQColor(farben.GroupHeaderColor()).name();
    html += u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr style=\"background-color:%1\">"_s
                .arg(headerColor);
    // A twip is 1/1440 inch, so dividing by 15 gives pixels at 96 to the inch: 1605 twips become
    // 107. Widths, headers and the cells of each row must keep the same six columns in the same
    // order.
    const int widths[] = { 33, 107, 187, 87, 107, 107 }; // twips / 15
    const QString headers[]
        = { {}, u"Rech.Datum"_s, u"Rech.Nummer"_s, u"Betrag"_s, u"Druckdatum"_s, u"Buchdatum"_s };
    for (int c = 0; c < 6; ++c)
        html += u"<th width=\"%1\" align=\"center\" nowrap>%2</th>"_s.arg(widths[c]).arg(headers[c]);
    html += u"</tr>"_s;
    CurrencySum offen;
    for (int i = 0; i < rechnungen.Count(); ++i) {
        const TRechnung *r = rechnungen.Items(i);
        // The five texts go in with a single arg call, which replaces %2 to %6 in one pass, so an
        // invoice number that itself contains "%5" stays as it is.
        html += u"<tr><td align=\"center\">%1</td><td>%2</td><td>%3</td><td align=\"right\">%4</td>"
                u"<td>%5</td><td>%6</td></tr>"_s.arg(i + 1)
                    .arg(dateOrEmpty(r->Rechnungsdatum()), esc(r->Rechnungsnummer()),
                        FormatMoney(r->Bruttobetrag()), dateOrEmpty(r->Druckdatum()),
                        dateOrEmpty(r->GebuchtAm()));
        // Only printed invoices that are neither booked nor ignored count as open. With 100
        // printed, 50 printed and booked, and 30 not printed, the total is 100. It comes from the
        // invoices alone and can differ from the balance above.
        if (r->IsGedruckt() && !r->IsGebuchtOderIgnoriert())
            offen += r->Bruttobetrag();
    }
    html += u"</table><p></p><table cellspacing=\"0\" cellpadding=\"1\">"_s;
    html += line(u"Offene Rechnungsbeträge:"_s, FormatMoney(offen));
    html += u"</table><p></p><p>Stand: %1</p></body></html>"_s.arg(DateToStr(Today()));
    return html;
}

TfrmUebersichtKontostatus::TfrmUebersichtKontostatus(QWidget *owner)
    : TfrmCustomDialog(owner)
    , WPRichText(new QTextBrowser(ClientArea()))
    , btnDrucken(AddStripButton(u"btnDrucken"_s, u"&Drucken..."_s, [this] { Print(); }))
{
    setWindowTitle(u"Kontostatus"_s);
    setMinimumSize(300, 300);
    WPRichText->setObjectName(u"WPRichText"_s);
    WPRichText->setFocusPolicy(Qt::NoFocus);
    WPRichText->setTextInteractionFlags(Qt::NoTextInteraction);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(WPRichText);
    MakeCloseButton(btnCancel);
    resize(760, 560);
}

void TfrmUebersichtKontostatus::FormCreate()
{
    StorePlacementIn(u"Uebersicht Kontostatus"_s);
}

// An object that is not a training, or none, empties the view.
void TfrmUebersichtKontostatus::SetDataObject(QObject *value)
{
    TfrmCustomDialog::SetDataObject(value);
    auto *ausbildung = qobject_cast<TAusbildung *>(value);
    WPRichText->setHtml(ausbildung ? KontostatusHtml(*ausbildung) : QString());
}

void TfrmUebersichtKontostatus::Print()
{
    // the paper and the document show the invoices and items as stored now
    if (auto *ausbildung = qobject_cast<TAusbildung *>(DataObject())) {
        // When the reload fails, the message is shown and nothing is printed; the text on screen
        // stays as it was.
        try {
            ausbildung->RefreshDetails();
        } catch (const Exception &e) {
            ShowMessageDlg(e.Message(), mtError, mbOK);
            return;
        }
        WPRichText->setHtml(KontostatusHtml(*ausbildung));
    }
    QPrinter printer;
    printer.setPageSize(QPageSize(QPageSize::A4));
    // 1882 / 1440 inch times 25.4 is 33.2 mm, which leaves 143.6 mm of the 210 mm page for text.
    printer.setPageMargins(QMarginsF(33.2, 20, 33.2, 20), QPageLayout::Millimeter); // 1882 twips
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(u"Drucken"_s);
    // Cancelling prints nothing, but the view keeps the refreshed statement.
    if (ShowModal(dialog) == mrOk)
        WPRichText->document()->print(&printer);
}
