/*
 * Turns a cross table into a report template in XML and into the dataset that fills it. The two
 * halves meet only by name: Template refers to the dataset Kreuztabelle with the fields Gruppe,
 * Zeile and S0, S1 and so on, and Dataset creates exactly these. Both must therefore be called on
 * the same, completely filled table. Columns that do not fit on one page are spread over further
 * pages, each running through all rows again with its own slice of columns.
 */
#include "Gui/Statistik/u_Kreuztabelle.h"

#include "Gui/Statistik/fm_CustomStatistik.h"
#include "Platform/Report/ReportValue.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// QString::number writes a decimal point whatever the locale, so 27.5 becomes "27.5" and not
// "27,5" in the XML.
QString mm(double value)
{
    return QString::number(value, 'f', 1);
}

// The content goes into the XML as it is, so plain captions have to pass through ReportLiteral
// first, while expressions in brackets come in directly. All values are filled in by one arg call;
// a "%1" inside a caption is thus not taken for a placeholder.
QString text(
    double left, double top, double width, double height, const QString &content, const QString &extra = {})
{
    return u"<text left=\"%1\" top=\"%2\" width=\"%3\" height=\"%4\"%5>%6</text>\n"_s.arg(
        mm(left), mm(top), mm(width), mm(height), extra.isEmpty() ? QString() : u' ' + extra, content);
}

} // namespace

QString TKreuztabelle::Template() const
{
    const double pageWidth = Querformat ? 297 : 210;
    const double pageHeight = Querformat ? 210 : 297;
    // The 30 are the left and right margins of 15 each that the page element sets below.
    const double content = pageWidth - 30;
    const int columns = static_cast<int>(Spalten.size());
    const double available = content - Zeilenkopfbreite;
    // More columns than fit at the narrowest readable width continue on further pages,
    // each with the row captions again.
    constexpr double narrowest = 13;
    // Upright with a row caption of 50, 180 - 50 = 130 remain, so 10 columns fit on a page. The
    // minimum of 1 also keeps the page loop below advancing when the caption takes nearly the
    // whole width.
    const int perPage = std::max(1, static_cast<int>(available / narrowest));
    const int shown = std::min(columns, perPage);
    // Few columns are capped at 30: four would get 32.5 each. Ten get 13 and with it the smaller
    // font. The width is the same on all pages, even if the last one holds fewer columns.
    const double columnWidth = shown > 0 ? std::min(30.0, available / shown) : 0;
    const int size = columnWidth < 14 ? 7 : 9;
    const bool oberzeile = !Obergruppen.isEmpty();
    const double headerHeight = oberzeile ? 18 : 11;

    QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report version=\"1\" title=\"%1\">\n"_s.arg(
        ReportLiteral(Titel));
    xml += u"<variable name=\"Stand\"/>\n"_s;
    // With 12 columns and 10 per page, the first pass covers 0 to 9 and the second 10 and 11. The
    // lower bound of 1 gives a table without columns one page all the same.
    for (int first = 0; first < std::max(columns, 1); first += perPage) {
        const int last = std::min(columns, first + perPage);
        // Each page's data band gets its own name, MasterData, MasterData2 and so on, so the
        // closing sums can name the band they belong to.
        const QString band = first == 0 ? u"MasterData"_s : u"MasterData%1"_s.arg(first / perPage + 1);
        auto cells = [&](double top, double height, const QString &valueExpression, const QString &extra) {
            QString out;
            for (int c = first; c < last; ++c) {
                QString expression = Zellformat;
                QString value = valueExpression.arg(c);
                // The first arg fills only the lowest placeholder, the column number, and leaves
                // "%2" standing. Only the closing sums have it, and it takes the band name.
                if (value.contains(u"%2"_s))
                    value = value.arg(band);
                // The value replaces every {} of the cell format. With the hours format of the
                // vehicle statistic, 135 minutes become 135 div 60 = 2 and 135 mod 60 = 15, shown
                // as "2:15"; 125 minutes get the extra zero, "2:05".
                expression.replace(u"{}"_s, value);
                out += text(Zeilenkopfbreite + (c - first) * columnWidth, top, columnWidth, height,
                    u'[' + expression + u']',
                    u"size=\"%1\" align=\"right\" frame=\"all\"%2"_s.arg(size).arg(extra));
            }
            return out;
        };
        auto x = [&](int c) { return Zeilenkopfbreite + (c - first) * columnWidth; };

        xml += u"<page name=\"Seite\" width=\"%1\" height=\"%2\" marginLeft=\"15\" marginTop=\"15\" "
               "marginRight=\"15\" marginBottom=\"15\">\n"_s.arg(mm(pageWidth), mm(pageHeight));
        xml += u"<band height=\"32\">\n"_s;
        xml += text(0, 0, content - 55, 8, ReportLiteral(Titel), u"size=\"14\" bold=\"true\""_s);
        xml += text(
            content - 55, 1, 55, 6, u"Stand: [SaveDateToStr(Stand)]"_s, u"size=\"9\" align=\"right\""_s);
        xml += text(0, 11, 25, 6, u"Zeitraum:"_s, u"bold=\"true\""_s);
        // Inserted without ReportLiteral, unlike the title, because the period contains
        // expressions that the report has to evaluate.
        xml += text(25, 11, content - 25, 6, Zeitraum);
        xml += text(0, 18, content, 6, ReportLiteral(Anmerkung), u"size=\"9\" italic=\"true\""_s);
        xml += u"</band>\n"_s;

        xml += u"<data name=\"%1\" dataset=\"Kreuztabelle\">\n"_s.arg(band);
        xml += u"<header height=\"%1\" repeat=\"true\">\n"_s.arg(mm(headerHeight));
        xml += text(0, 0, Zeilenkopfbreite, headerHeight, ReportLiteral(Zeilenkopf),
            u"size=\"9\" bold=\"true\" valign=\"bottom\" frame=\"all\" fill=\"#e8e8e8\""_s);
        // The upper captions take 7 of the 18, which leaves the column captions the same 11 they
        // have without an upper line.
        const double captionTop = oberzeile ? 7 : 0;
        for (int c = first; c < last;) {
            if (oberzeile) {
                // Neighbours with equal upper captions share one cell: 2023, 2023, 2023, 2024,
                // 2024 give spans of 3 and 2. The span ends at the page's last column, so a group
                // broken by the page gets its caption again on the next one.
                int span = 1;
                while (c + span < last && Obergruppen.value(c + span) == Obergruppen.value(c))
                    ++span;
                xml += text(x(c), 0, span * columnWidth, 7, ReportLiteral(Obergruppen.value(c)),
                    u"size=\"%1\" bold=\"true\" align=\"center\" frame=\"all\" fill=\"#e8e8e8\""_s.arg(size));
                for (int s = c; s < c + span; ++s)
                    xml += text(x(s), captionTop, columnWidth, headerHeight - captionTop,
                        ReportLiteral(Spalten.value(s)),
                        u"size=\"%1\" bold=\"true\" align=\"center\" valign=\"center\" wrap=\"true\" "
                        u"frame=\"all\" "
                        "fill=\"#e8e8e8\""_s.arg(size));
                c += span;
            } else {
                xml += text(x(c), 0, columnWidth, headerHeight, ReportLiteral(Spalten.value(c)),
                    u"size=\"%1\" bold=\"true\" align=\"center\" valign=\"center\" wrap=\"true\" "
                    u"frame=\"all\" "
                    "fill=\"#e8e8e8\""_s.arg(size));
                ++c;
            }
        }
        xml += u"</header>\n"_s;
        if (Gruppiert) {
            xml += u"<group condition=\"Kreuztabelle.Gruppe\">\n<header height=\"7\">\n"_s;
            // a group caption of two lines (a vehicle and its plate) grows its band
            xml += text(0, 0, content, 7, u"[Kreuztabelle.Gruppe]"_s,
                u"size=\"9\" bold=\"true\" wrap=\"true\" grow=\"true\""_s);
            xml += u"</header>\n<footer height=\"7\">\n"_s;
            xml += text(0, 0, Zeilenkopfbreite, 6, u"Summe"_s, u"size=\"9\" bold=\"true\" frame=\"all\""_s);
            xml += cells(0, 6, u"SUM(Kreuztabelle.S%1)"_s, u" bold=\"true\""_s);
            xml += u"</footer>\n</group>\n"_s;
        }
        xml += u"<row height=\"6\">\n"_s;
        xml += text(0, 0, Zeilenkopfbreite, 6, u"[Kreuztabelle.Zeile]"_s, u"size=\"9\" frame=\"all\""_s);
        xml += cells(0, 6, u"Kreuztabelle.S%1"_s, {});
        xml += u"</row>\n<footer height=\"8\">\n"_s;
        xml += text(0, 1, Zeilenkopfbreite, 6, u"Gesamtsumme"_s, u"size=\"9\" bold=\"true\" frame=\"all\""_s);
        // Unlike the group sums, the closing sum names its band; column 3 on the first page
        // becomes SUM(Kreuztabelle.S3, 'MasterData').
        xml += cells(1, 6, u"SUM(Kreuztabelle.S%1, '%2')"_s, u" bold=\"true\""_s);
        xml += u"</footer>\n</data>\n</page>\n"_s;
    }
    xml += u"</report>\n"_s;
    return xml;
}

std::unique_ptr<TMemoryDataset> TKreuztabelle::Dataset() const
{
    // The order of the fields is the order in which the values of each row are appended below.
    QStringList fields { u"Gruppe"_s, u"Zeile"_s };
    for (int c = 0; c < Spalten.size(); ++c)
        fields << u"S%1"_s.arg(c);
    auto dataset = std::make_unique<TMemoryDataset>(u"Kreuztabelle"_s, fields);
    for (const Zeile &zeile : Zeilen) {
        QList<TReportValue> values { TReportValue::FromText(zeile.Gruppe),
            TReportValue::FromText(zeile.Text) };
        // Runs over the columns, not over the row's values: value() gives 0 for a missing cell, so
        // a short row still fills every field.
        for (int c = 0; c < Spalten.size(); ++c)
            values << TReportValue::FromInteger(zeile.Werte.value(c));
        dataset->AppendRow(values);
    }
    return dataset;
}
