/*
 * Turns the XML text of a report template into a tree of pages, sections, bands and items, and
 * writes such a tree back as XML. FromXml() runs a pull parser that descends through one method
 * per kind of element and throws EReportError with the line number at the first thing that does
 * not fit, so a half-read template is never returned. ToXml() walks the same tree and leaves out
 * many attributes that equal the reader's fallback, which is why the defaults in reader and writer
 * must be changed together. AllObjects() and FindObject() flatten the tree for lookups.
 */
#include "Platform/Report/ReportTemplate.h"

#include "Platform/Report/ReportError.h"

#include <QBuffer>
#include <QDate>
#include <QImageReader>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Written into each template and the single version that readReport() accepts, so raising it makes
// existing templates unreadable unless the reader learns to take both.
constexpr int FormatVersion = 1;
constexpr double MaxLength = 10000; // mm; anything larger is a typing error

// --- reading -------------------------------------------------------------------------------

class TTemplateReader
{
public:
    explicit TTemplateReader(const QString &text)
        : FXml(text)
    {
    }

    // Skips the prolog up to the first start element, lets readReport() consume that element
    // through its end tag, then checks what follows it.
    TReportTemplate Read()
    {
        TReportTemplate t;
        while (!FXml.atEnd()) {
            FXml.readNext();
            // Without a document type no template can declare entities of its own, so nested
            // entities cannot expand into huge texts.
            if (FXml.isDTD() || FXml.isEntityReference())
                error(u"Dokumenttyp-Angaben und Entitäten sind nicht erlaubt."_s);
            if (FXml.isStartElement()) {
                readReport(t);
                break;
            }
        }
        // atEnd() is also true after a parser error, so leaving the loop does not prove success.
        // Without this check, a text that breaks off before its root element would come back as an
        // empty template.
        if (FXml.hasError())
            xmlError();
        // Comments and blank lines after the root element are accepted; the rest is read to its
        // end so that malformed trailing text is still noticed.
        if (!FXml.atEnd()) {
            while (!FXml.atEnd()) {
                FXml.readNext();
                if (FXml.isStartElement())
                    error(u"Nach dem Element „report“ darf nichts mehr folgen."_s);
            }
            if (FXml.hasError())
                xmlError();
        }
        return t;
    }

private:
    QXmlStreamReader FXml;
    // Attributes of one element at a time. The next beginAttributes() overwrites them, so a method
    // must take all its attributes and call endAttributes() before it descends with children().
    QXmlStreamAttributes FAttrs;
    // Names the getters have asked for since beginAttributes(); endAttributes() compares the
    // attributes present with this set.
    QSet<QString> FUsed;
    // Number of children() calls now open: 1 inside the report, 2 inside a page, 3 inside a band
    // directly on it. It is not restored when an error is thrown, as the reader is then discarded.
    int FDepth = 0;

    [[noreturn]] void error(const QString &message) const
    {
        throw EReportError(
            u"Die Berichtsvorlage ist fehlerhaft (Zeile %1): %2"_s.arg(FXml.lineNumber()).arg(message));
    }

    // Call this only when the parser has reported an error. A text that merely breaks off gets a
    // message of its own, because the parser's wording says little to someone editing a template.
    [[noreturn]] void xmlError() const
    {
        if (FXml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            error(u"Der Text endet mitten in der Vorlage."_s);
        error(u"Kein gültiges XML: %1"_s.arg(FXml.errorString()));
    }

    // Attributes of the current element; every attribute must be taken by the reader.
    void beginAttributes()
    {
        FAttrs = FXml.attributes();
        FUsed.clear();
    }

    // An attribute no getter has asked for is unknown to the element. A misspelt "widht" is
    // therefore reported instead of silently leaving the width at its fallback. The names of the
    // element and attribute go into the message, so this must run while the reader still stands on
    // the start tag.
    void endAttributes()
    {
        for (const auto &a : FAttrs)
            if (!FUsed.contains(a.name().toString()))
                error(u"Das Element „%1“ kennt das Attribut „%2“ nicht."_s.arg(
                    FXml.name().toString(), a.name().toString()));
    }

    bool has(const QString &name) const { return FAttrs.hasAttribute(name); }

    // Asking for an attribute is what makes it known to endAttributes(), so a new attribute needs
    // no other registration.
    QString text(const QString &name, const QString &fallback = {})
    {
        FUsed.insert(name);
        return FAttrs.hasAttribute(name) ? FAttrs.value(name).toString() : fallback;
    }

    // Checks presence only: an attribute that is there but empty passes, and callers that need
    // content must test for it.
    QString required(const QString &name)
    {
        if (!FAttrs.hasAttribute(name))
            error(u"Dem Element „%1“ fehlt das Attribut „%2“."_s.arg(FXml.name().toString(), name));
        return text(name);
    }

    // Returns the fallback unchecked when the attribute is missing; a given value must lie between
    // min and MaxLength. Blanks around the number are ignored, so " 12.5 " gives 12.5, while
    // "12,5" and an empty value are errors.
    double number(const QString &name, double fallback, double min = -MaxLength)
    {
        if (!has(name)) {
            FUsed.insert(name);
            return fallback;
        }
        const QString s = text(name);
        bool ok = false;
        const double v = s.trimmed().toDouble(&ok); // C locale: the point is the decimal sign
        if (!ok || !std::isfinite(v) || v < min || v > MaxLength)
            error(u"Der Wert „%1“ des Attributs „%2“ ist keine erlaubte Zahl."_s.arg(s, name));
        return v;
    }

    // Reads through number(), so "300.0" and "3e2" both give 300, while "300.5" is refused. A
    // value below min is already rejected there, with the message of number(). The range check
    // comes before the cast, which is then exact.
    int integer(const QString &name, int fallback, int min, int max)
    {
        const double v = number(name, fallback, min);
        if (v != std::trunc(v) || v > max)
            error(u"Der Wert des Attributs „%1“ muss eine ganze Zahl zwischen %2 und %3 sein."_s.arg(name)
                      .arg(min)
                      .arg(max));
        return static_cast<int>(v);
    }

    // The spelling must match exactly; "True", "1" or an empty value is an error rather than
    // false.
    bool boolean(const QString &name, bool fallback)
    {
        if (!has(name)) {
            FUsed.insert(name);
            return fallback;
        }
        const QString s = text(name);
        if (s == u"true")
            return true;
        if (s == u"false")
            return false;
        error(u"Das Attribut „%1“ verlangt „true“ oder „false“, nicht „%2“."_s.arg(name, s));
    }

    // "none" yields an invalid QColor, which the writer turns back into "none". It differs from a
    // missing attribute, which yields the fallback: a text without "color" is black, one with
    // color="none" has no valid colour.
    QColor color(const QString &name, const QColor &fallback)
    {
        if (!has(name)) {
            FUsed.insert(name);
            return fallback;
        }
        const QString s = text(name);
        if (s == u"none")
            return {};
        static const QRegularExpression hex(u"^#[0-9a-fA-F]{6}$"_s);
        if (!hex.match(s).hasMatch())
            error(
                u"Die Farbe „%1“ des Attributs „%2“ ist nicht in der Form #rrggbb angegeben."_s.arg(s, name));
        // The pattern guarantees six hex digits, so the conversion cannot fail. "#ff8000" becomes
        // 0xff8000, that is red 255, green 128, blue 0, and opaque.
        return QColor::fromRgb(s.mid(1).toUInt(nullptr, 16));
    }

    template <typename E>
    E choice(const QString &name, E fallback, std::initializer_list<std::pair<const char16_t *, E>> values)
    {
        if (!has(name)) {
            FUsed.insert(name);
            return fallback;
        }
        // A match returns at once, so when the loop ends without one, the list holds all the words
        // and the message can name them.
        const QString s = text(name);
        QStringList allowed;
        for (const auto &[word, value] : values) {
            if (s == QStringView(word))
                return value;
            allowed.append(QString::fromUtf16(word));
        }
        error(u"Das Attribut „%1“ erlaubt „%2“, nicht „%3“."_s.arg(name, allowed.join(u"“, „"_s), s));
    }

    // A missing attribute is compiled as an empty source. Errors of the compiler carry no place in
    // the template, so they are thrown again through error(), which adds the line.
    TReportExpression expression(const QString &name)
    {
        const QString source = text(name);
        try {
            return TReportExpression::Compile(source);
        } catch (const EReportError &e) {
            error(e.Message());
        }
    }

    // With withPrintIf false the attribute is never asked for, so endAttributes() rejects a
    // "printIf" on pages, sub-reports and groups as unknown.
    void readObject(TReportObject &o, bool withPrintIf = true)
    {
        o.Name = text(u"name"_s);
        o.Visible = boolean(u"visible"_s, true);
        if (withPrintIf)
            o.PrintIf = expression(u"printIf"_s);
    }

    [[noreturn]] void unexpected(const QString &parent)
    {
        error(u"Das Element „%1“ ist in „%2“ nicht erlaubt."_s.arg(FXml.name().toString(), parent));
    }

    // Walks the child elements of the current element; f gets each start element's name.
    template <typename F> void children(F f)
    {
        // Bounds the reader's recursion for hostile templates (sub-reports in sub-reports ...).
        if (++FDepth > 64)
            error(u"Die Elemente sind zu tief ineinander verschachtelt."_s);
        // The callback must consume its element through the end tag, by children() or
        // readElementText(). Otherwise the next step would take a grandchild for a sibling, or
        // stop early at the end tag of the child.
        while (FXml.readNextStartElement())
            f(FXml.name().toString());
        // The loop also ends when the parser fails, for example on a text that is cut off, and
        // this must not pass for the end of the element.
        if (FXml.hasError())
            xmlError();
        --FDepth;
    }

    void readReport(TReportTemplate &t)
    {
        if (FXml.name() != u"report")
            error(u"Eine Berichtsvorlage beginnt mit dem Element „report“, nicht mit „%1“."_s.arg(
                FXml.name().toString()));
        beginAttributes();
        // Asked for first, because integer() would turn a missing version into 0 and the message
        // would then speak of version 0.
        required(u"version"_s);
        const int version = integer(u"version"_s, 0, 0, 1000000);
        if (version != FormatVersion)
            error(u"Die Vorlage hat die Version %1; dieses Programm liest Version %2."_s.arg(version).arg(
                FormatVersion));
        t.Title = text(u"title"_s);
        endAttributes();
        // Variables and pages may be mixed; each kind keeps its own document order. A report
        // without any page is accepted.
        children([&](const QString &name) {
            if (name == u"variable")
                readVariable(t);
            else if (name == u"page")
                t.Pages.push_back(readPage());
            else
                unexpected(u"report"_s);
        });
    }

    void readVariable(TReportTemplate &t)
    {
        beginAttributes();
        const QString name = required(u"name"_s);
        if (name.trimmed().isEmpty())
            error(u"Eine Variable braucht einen Namen."_s);
        const QString type = text(u"type"_s);
        // ParseTypedReportValue() would refuse an unknown type as well, but its caller could then
        // only blame the value. Checking here lets the message list the allowed types.
        if (!type.isEmpty() && !ReportValueTypes().contains(type))
            error(u"Das Attribut „type“ erlaubt „%1“, nicht „%2“."_s.arg(
                ReportValueTypes().join(u"“, „"_s), type));
        endAttributes();
        // Reads through the end tag and fails on a child element.
        const QString raw = FXml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (FXml.hasError())
            xmlError();
        // Without a type the variable is Null, so only blanks may stand in the element.
        if (type.isEmpty() && !raw.trimmed().isEmpty())
            error(u"Die Variable „%1“ hat einen Wert, aber keinen Typ."_s.arg(name));
        // The raw text is passed untrimmed, since blanks belong to the value of a text variable;
        // the other types trim it themselves.
        const std::optional<TReportValue> value = ParseTypedReportValue(type, raw);
        if (!value)
            error(u"Der Wert „%1“ passt nicht zum Typ der Variablen „%2“."_s.arg(raw, name));
        // A name that occurs twice is kept twice, in document order.
        t.Variables.append({ name, *value });
    }

    std::unique_ptr<TReportPage> readPage()
    {
        auto page = std::make_unique<TReportPage>();
        beginAttributes();
        readObject(*page, false);
        // The fallback is A4 upright, in millimetres, with margins of 10. writePage() leaves out
        // exactly these values, so both places must change together.
        page->Width = number(u"width"_s, 210, 10);
        page->Height = number(u"height"_s, 297, 10);
        page->MarginLeft = number(u"marginLeft"_s, 10, 0);
        page->MarginTop = number(u"marginTop"_s, 10, 0);
        page->MarginRight = number(u"marginRight"_s, 10, 0);
        page->MarginBottom = number(u"marginBottom"_s, 10, 0);
        endAttributes();
        // Checked after all six values are known, because fallbacks count too: a width of 15 fails
        // with the two default margins, as 10 + 10 is not less than 15. Equality is refused as
        // well, since it would leave no space to print in.
        if (page->MarginLeft + page->MarginRight >= page->Width
            || page->MarginTop + page->MarginBottom >= page->Height)
            error(u"Die Ränder der Seite sind größer als die Seite."_s);
        // Header and footer go into slots of their own, so their place among the children has no
        // effect; the other sections are kept in document order.
        children([&](const QString &name) {
            if (name == u"pageHeader") {
                if (page->PageHeader)
                    error(u"Eine Seite hat höchstens einen Seitenkopf."_s);
                page->PageHeader = readBand(TReportBand::Kind::PageHeader);
            } else if (name == u"pageFooter") {
                if (page->PageFooter)
                    error(u"Eine Seite hat höchstens einen Seitenfuß."_s);
                page->PageFooter = readBand(TReportBand::Kind::PageFooter);
            } else if (!readSection(name, page->Sections)) {
                unexpected(u"page"_s);
            }
        });
        return page;
    }

    // Returns false without moving the reader, so that the caller can report the element with the
    // name of its own parent. Pages and sub-reports share it, so a new kind of section becomes
    // available in both.
    bool readSection(const QString &name, std::vector<std::unique_ptr<TReportObject>> &sections)
    {
        if (name == u"band")
            sections.push_back(readBand(TReportBand::Kind::Static));
        else if (name == u"data")
            sections.push_back(readData());
        else if (name == u"subreport")
            sections.push_back(readSubReport());
        else
            return false;
        return true;
    }

    // Calls readSection() for its children and so may hold further sub-reports; the depth limit in
    // children() bounds this recursion.
    std::unique_ptr<TReportSubReport> readSubReport()
    {
        auto sub = std::make_unique<TReportSubReport>();
        beginAttributes();
        readObject(*sub, false);
        endAttributes();
        children([&](const QString &name) {
            if (!readSection(name, sub->Sections))
                unexpected(u"subreport"_s);
        });
        return sub;
    }

    std::unique_ptr<TReportData> readData()
    {
        auto data = std::make_unique<TReportData>();
        // Copied now, because inside the callback the reader's current name is that of the child.
        const QString element = FXml.name().toString();
        beginAttributes();
        readObject(*data);
        data->Dataset = required(u"dataset"_s);
        endAttributes();
        children([&](const QString &name) {
            // Fills a slot that may be used once. The slot is tested before the band is read, so a
            // duplicate is reported at its start and the first one is not replaced.
            auto once = [&](std::unique_ptr<TReportBand> &slot, TReportBand::Kind kind) {
                if (slot)
                    error(u"Ein Datenbereich hat höchstens ein Element „%1“."_s.arg(name));
                slot = readBand(kind);
            };
            // The slots make the order of header, row and footer in the text irrelevant; groups
            // and nested data areas are kept in the order they appear.
            if (name == u"header")
                once(data->Header, TReportBand::Kind::DataHeader);
            else if (name == u"row")
                once(data->Row, TReportBand::Kind::DataRow);
            else if (name == u"footer")
                once(data->Footer, TReportBand::Kind::DataFooter);
            else if (name == u"group")
                data->Groups.push_back(readGroup());
            else if (name == u"data")
                data->Details.push_back(readData());
            else
                unexpected(element);
        });
        // This can be tested only after all children are read, as the row may come last. The
        // message falls back to the dataset name, which is required, when the area has no name.
        if (!data->Row)
            error(u"Dem Datenbereich „%1“ fehlt das Element „row“."_s.arg(
                data->Name.isEmpty() ? data->Dataset : data->Name));
        return data;
    }

    std::unique_ptr<TReportGroup> readGroup()
    {
        auto group = std::make_unique<TReportGroup>();
        beginAttributes();
        readObject(*group, false);
        // expression() would compile a missing condition as an empty one, so presence is checked
        // first.
        required(u"condition"_s);
        group->Condition = expression(u"condition"_s);
        endAttributes();
        // A second header or footer fails its condition and ends in unexpected(), so it gets the
        // same message as an unknown element.
        children([&](const QString &name) {
            if (name == u"header" && !group->Header)
                group->Header = readBand(TReportBand::Kind::GroupHeader);
            else if (name == u"footer" && !group->Footer)
                group->Footer = readBand(TReportBand::Kind::GroupFooter);
            else
                unexpected(u"group"_s);
        });
        return group;
    }

    std::unique_ptr<TReportBand> readBand(TReportBand::Kind kind)
    {
        auto band = std::make_unique<TReportBand>(kind);
        const QString element = FXml.name().toString();
        beginAttributes();
        readObject(*band);
        band->Height = number(u"height"_s, 0, 0);
        // These three attributes are asked for only on the kind of band they belong to. On any
        // other band endAttributes() rejects them, for instance "repeat" on a page header.
        if (kind == TReportBand::Kind::DataHeader)
            band->Repeat = boolean(u"repeat"_s, false);
        if (kind == TReportBand::Kind::PageHeader)
            band->OnFirstPage = boolean(u"onFirstPage"_s, true);
        if (kind == TReportBand::Kind::PageFooter)
            band->OnLastPage = boolean(u"onLastPage"_s, true);
        endAttributes();
        children([&](const QString &name) {
            if (name == u"text")
                band->Items.push_back(readText());
            else if (name == u"line")
                band->Items.push_back(readLine());
            else if (name == u"picture")
                band->Items.push_back(readPicture());
            else
                unexpected(element);
        });
        return band;
    }

    // minSize: lines may run left or up, so their sizes may be negative.
    void readItem(TReportItem &item, double minSize = 0)
    {
        readObject(item);
        // Positions may be negative, down to -MaxLength, since no minimum is passed; the minimum
        // for the sizes comes from the caller.
        item.Left = number(u"left"_s, 0);
        item.Top = number(u"top"_s, 0);
        item.Width = number(u"width"_s, 0, minSize);
        item.Height = number(u"height"_s, 0, minSize);
        item.Printable = boolean(u"printable"_s, true);
    }

    std::unique_ptr<TReportItem> readText()
    {
        auto t = std::make_unique<TReportTextItem>();
        beginAttributes();
        readItem(*t);
        // The fallbacks for family and size are those of a default-constructed font, the same that
        // writeText() compares with.
        t->Font.Family = text(u"font"_s, t->Font.Family);
        t->Font.Size = number(u"size"_s, t->Font.Size, 1);
        // number() allows values up to MaxLength, which is meant for lengths, so the font size
        // needs a limit of its own.
        if (t->Font.Size > 500)
            error(u"Die Schriftgröße %1 ist zu groß."_s.arg(t->Font.Size));
        t->Font.Bold = boolean(u"bold"_s, false);
        t->Font.Italic = boolean(u"italic"_s, false);
        t->Font.Underline = boolean(u"underline"_s, false);
        t->Color = color(u"color"_s, Qt::black);
        t->Fill = color(u"fill"_s, QColor());
        t->Align = choice<TReportAlign>(u"align"_s, TReportAlign::Left,
            { { u"left", TReportAlign::Left }, { u"center", TReportAlign::Center },
                { u"right", TReportAlign::Right } });
        t->VAlign = choice<TReportVAlign>(u"valign"_s, TReportVAlign::Top,
            { { u"top", TReportVAlign::Top }, { u"center", TReportVAlign::Center },
                { u"bottom", TReportVAlign::Bottom } });
        t->WordWrap = boolean(u"wrap"_s, false);
        t->Html = boolean(u"html"_s, false);
        t->Grow = boolean(u"grow"_s, false);
        t->Frame = frame(text(u"frame"_s));
        t->FrameWidth = number(u"frameWidth"_s, 0.2, 0);
        t->FrameColor = color(u"frameColor"_s, Qt::black);
        t->Edit = choice<TReportEditMode>(u"edit"_s, TReportEditMode::None,
            { { u"none", TReportEditMode::None }, { u"line", TReportEditMode::Line },
                { u"memo", TReportEditMode::Memo } });
        t->EditWidth = integer(u"editWidth"_s, 300, 20, 4000);
        t->EditHeight = integer(u"editHeight"_s, 120, 20, 4000);
        endAttributes();
        // Child elements are an error even with html="true": markup must be escaped or put in a
        // CDATA section, so a bold tag begins with &lt;b&gt; in the file.
        const QString content = FXml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (FXml.hasError())
            xmlError();
        // A fault in the text is reported with the line of the end tag, because the reader has
        // already moved there.
        try {
            t->SetText(content);
        } catch (const EReportError &e) {
            error(e.Message());
        }
        return t;
    }

    // Combines the named sides as bits, so "left bottom" sets two of them and naming a side twice
    // changes nothing. "all" and "none" count only when they stand alone; "left all" is an error.
    int frame(const QString &s)
    {
        if (s.isEmpty() || s == u"none")
            return 0;
        if (s == u"all")
            return ReportFrame::All;
        int sides = 0;
        for (const QString &part : s.split(u' ', Qt::SkipEmptyParts)) {
            if (part == u"left")
                sides |= ReportFrame::Left;
            else if (part == u"top")
                sides |= ReportFrame::Top;
            else if (part == u"right")
                sides |= ReportFrame::Right;
            else if (part == u"bottom")
                sides |= ReportFrame::Bottom;
            else
                error(
                    u"Der Rahmen „%1“ ist unbekannt; erlaubt sind „all“, „none“ oder „left top right bottom“."_s
                        .arg(part));
        }
        return sides;
    }

    std::unique_ptr<TReportItem> readLine()
    {
        auto l = std::make_unique<TReportLineItem>();
        beginAttributes();
        // A line with width -20 runs 20 mm to the left of its starting point, so the sizes need
        // the full negative range.
        readItem(*l, -MaxLength);
        l->Color = color(u"color"_s, Qt::black);
        l->LineWidth = number(u"lineWidth"_s, 0.2, 0);
        endAttributes();
        // A line has no children, but this call is still needed: it moves the reader past the end
        // tag, as the caller's loop expects.
        children([&](const QString &) { unexpected(u"line"_s); });
        return l;
    }

    std::unique_ptr<TReportItem> readPicture()
    {
        auto p = std::make_unique<TReportPictureItem>();
        beginAttributes();
        readItem(*p);
        p->PictureName = text(u"picture"_s);
        p->Fit = choice<TReportFit>(u"fit"_s, TReportFit::Keep,
            { { u"keep", TReportFit::Keep }, { u"stretch", TReportFit::Stretch },
                { u"center", TReportFit::Center } });
        endAttributes();
        const QString lookup = p->LookupName();
        // An empty lookup name is allowed, as a picture may carry its data in the element.
        if (!lookup.isEmpty() && !IsValidPictureName(lookup))
            error(
                u"Der Bildname „%1“ ist nicht erlaubt: Bilder werden nur mit ihrem Namen aus dem Bilderordner geladen."_s
                    .arg(lookup));
        QString data = FXml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (FXml.hasError())
            xmlError();
        // Decoding is strict and would stop at the line breaks that the writer puts after each 76
        // characters, so white space is removed first.
        data.remove(QRegularExpression(u"\\s"_s));
        if (!data.isEmpty()) {
            const auto decoded
                = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                error(u"Die Bilddaten von „%1“ sind kein gültiges Base64."_s.arg(p->Name));
            // The original bytes are kept beside the decoded image, so that writing the template
            // encodes the same data again without loss.
            p->ImageData = *decoded;
            // The buffer reads directly from ImageData, which must be filled before and stay
            // unchanged until the image is read. The reader opens the buffer itself and recognises
            // the format from the content.
            QBuffer buffer(&p->ImageData);
            QImageReader reader(&buffer);
            p->Image = reader.read();
            // Decoding now makes an unreadable picture fail while the template is loaded and not
            // when it is printed.
            if (p->Image.isNull())
                error(u"Die Bilddaten von „%1“ lassen sich nicht lesen: %2"_s.arg(
                    p->Name, reader.errorString()));
        }
        return p;
    }
};

// --- writing -------------------------------------------------------------------------------

QString mm(double v)
{
    // Lengths are rounded to a thousandth of a millimetre, then shortened: "12.500" becomes "12.5"
    // and "10.000" becomes "10".
    QString s = QString::number(v, 'f', 3);
    // The test for the point stops the loop once it has been removed; without it "100.000" would
    // shrink to "1".
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    // A tiny negative value such as -0.0001 is rounded to "-0.000" and cut to "-0".
    return s == u"-0" ? u"0"_s : s;
}

class TTemplateWriter
{
public:
    explicit TTemplateWriter(QString *out)
        : FXml(out)
    {
        FXml.setAutoFormatting(true);
        FXml.setAutoFormattingIndent(2);
    }

    // Variables come first, then the pages, whatever order the text had that was read.
    void Write(const TReportTemplate &t)
    {
        FXml.writeStartElement(u"report"_s);
        FXml.writeAttribute(u"version"_s, QString::number(FormatVersion));
        optional(u"title"_s, t.Title);
        for (const auto &[name, value] : t.Variables)
            writeVariable(name, value);
        for (const auto &page : t.Pages)
            writePage(*page);
        FXml.writeEndElement();
        FXml.writeEndDocument();
    }

private:
    QXmlStreamWriter FXml;

    void optional(const QString &name, const QString &value)
    {
        if (!value.isEmpty())
            FXml.writeAttribute(name, value);
    }
    // Compares the exact value, not the rounded one: a width of 210.0001 is written, as "210". The
    // fallback must be the one the reader passes for the same attribute.
    void number(const QString &name, double value, double fallback)
    {
        if (value != fallback)
            FXml.writeAttribute(name, mm(value));
    }
    void flag(const QString &name, bool value, bool fallback)
    {
        if (value != fallback)
            FXml.writeAttribute(name, value ? u"true"_s : u"false"_s);
    }
    // An invalid colour is written as "none", unless it is itself the fallback, as for "fill". An
    // alpha value is not written, since the reader's form has six digits.
    void color(const QString &name, const QColor &value, const QColor &fallback)
    {
        if (value != fallback)
            FXml.writeAttribute(name, value.isValid() ? value.name(QColor::HexRgb) : u"none"_s);
    }

    void writeVariable(const QString &name, const TReportValue &value)
    {
        FXml.writeStartElement(u"variable"_s);
        FXml.writeAttribute(u"name"_s, name);
        using K = TReportValue::Kind;
        switch (value.GetKind()) {
        // Neither type nor content is written, which the reader takes as Null again.
        case K::Null:
            break;
        case K::Text:
            FXml.writeAttribute(u"type"_s, u"text"_s);
            FXml.writeCharacters(value.AsText());
            break;
        case K::Integer:
            FXml.writeAttribute(u"type"_s, u"integer"_s);
            FXml.writeCharacters(QString::number(value.AsInteger()));
            break;
        case K::Float:
            FXml.writeAttribute(u"type"_s, u"float"_s);
            // The shortest text that reads back as exactly the same double.
            FXml.writeCharacters(QString::number(value.AsFloat(), 'g', QLocale::FloatingPointShortest));
            break;
        case K::Currency: {
            FXml.writeAttribute(u"type"_s, u"currency"_s);
            // The raw amount counts ten-thousandths. For -12.5 it is -125000, so a is 125000 and
            // the text "-12.5000". The sign is taken from raw, because the whole part of -0.5 is 0
            // and would lose it.
            const qint64 raw = value.AsCurrency().Raw();
            // The smallest qint64 has no positive counterpart, so negating it directly would
            // overflow. Adding 1 before the negation and again after it, now unsigned, avoids
            // that.
            const quint64 a = raw < 0 ? quint64(-(raw + 1)) + 1 : quint64(raw);
            FXml.writeCharacters((raw < 0 ? u"-"_s : QString()) + QString::number(a / 10000) + u'.'
                + QString::number(a % 10000).rightJustified(4, u'0'));
            break;
        }
        case K::DateTime: {
            FXml.writeAttribute(u"type"_s, u"date"_s);
            const TDateTime d = value.AsFloat();
            // A value without a fraction has no time of day and is written as a date alone.
            // Otherwise the ISO form contains a "T", by which ParseTypedReportValue() recognises a
            // date with time.
            FXml.writeCharacters(d == std::trunc(d) ? ToQDate(d).toString(Qt::ISODate)
                                                    : ToQDateTime(d).toString(Qt::ISODateWithMs));
            break;
        }
        case K::Boolean:
            FXml.writeAttribute(u"type"_s, u"boolean"_s);
            FXml.writeCharacters(value.AsBoolean() ? u"true"_s : u"false"_s);
            break;
        }
        FXml.writeEndElement();
    }

    void writeObject(const TReportObject &o)
    {
        optional(u"name"_s, o.Name);
        flag(u"visible"_s, o.Visible, true);
        optional(u"printIf"_s, o.PrintIf.Source());
    }

    void writePage(const TReportPage &page)
    {
        FXml.writeStartElement(u"page"_s);
        writeObject(page);
        number(u"width"_s, page.Width, 210);
        number(u"height"_s, page.Height, 297);
        number(u"marginLeft"_s, page.MarginLeft, 10);
        number(u"marginTop"_s, page.MarginTop, 10);
        number(u"marginRight"_s, page.MarginRight, 10);
        number(u"marginBottom"_s, page.MarginBottom, 10);
        // Header and footer precede the sections in the output, even if the text that was read had
        // them elsewhere.
        if (page.PageHeader)
            writeBand(u"pageHeader"_s, *page.PageHeader);
        if (page.PageFooter)
            writeBand(u"pageFooter"_s, *page.PageFooter);
        writeSections(page.Sections);
        FXml.writeEndElement();
    }

    // The type decides the cast, so GetType() must match the real class. An object of any other
    // type is left out of the output.
    void writeSections(const std::vector<std::unique_ptr<TReportObject>> &sections)
    {
        for (const auto &s : sections) {
            if (s->GetType() == TReportObject::Type::Band) {
                writeBand(u"band"_s, static_cast<const TReportBand &>(*s));
            } else if (s->GetType() == TReportObject::Type::Data) {
                writeData(static_cast<const TReportData &>(*s));
            } else if (s->GetType() == TReportObject::Type::SubReport) {
                const auto &sub = static_cast<const TReportSubReport &>(*s);
                FXml.writeStartElement(u"subreport"_s);
                writeObject(sub);
                writeSections(sub.Sections);
                FXml.writeEndElement();
            }
        }
    }

    void writeData(const TReportData &data)
    {
        FXml.writeStartElement(u"data"_s);
        writeObject(data);
        // Written even when empty, as the reader requires it.
        FXml.writeAttribute(u"dataset"_s, data.Dataset);
        if (data.Header)
            writeBand(u"header"_s, *data.Header);
        for (const auto &g : data.Groups) {
            FXml.writeStartElement(u"group"_s);
            // Written here one by one instead of with writeObject(), which could add a "printIf"
            // that the reader refuses on groups.
            optional(u"name"_s, g->Name);
            flag(u"visible"_s, g->Visible, true);
            FXml.writeAttribute(u"condition"_s, g->Condition.Source());
            if (g->Header)
                writeBand(u"header"_s, *g->Header);
            if (g->Footer)
                writeBand(u"footer"_s, *g->Footer);
            FXml.writeEndElement();
        }
        if (data.Row)
            writeBand(u"row"_s, *data.Row);
        for (const auto &d : data.Details)
            writeData(*d);
        if (data.Footer)
            writeBand(u"footer"_s, *data.Footer);
        FXml.writeEndElement();
    }

    // The last three flags are written for any kind of band that differs from the defaults. Code
    // that builds a band must therefore set them only on the kind for which readBand() accepts
    // them, or the result cannot be read back.
    void writeBand(const QString &element, const TReportBand &band)
    {
        FXml.writeStartElement(element);
        writeObject(band);
        number(u"height"_s, band.Height, 0);
        flag(u"repeat"_s, band.Repeat, false);
        flag(u"onFirstPage"_s, band.OnFirstPage, true);
        flag(u"onLastPage"_s, band.OnLastPage, true);
        for (const auto &item : band.Items)
            writeItem(*item);
        FXml.writeEndElement();
    }

    void writeItemGeometry(const TReportItem &item)
    {
        writeObject(item);
        // The geometry is always written: templates are read and written by people.
        FXml.writeAttribute(u"left"_s, mm(item.Left));
        FXml.writeAttribute(u"top"_s, mm(item.Top));
        FXml.writeAttribute(u"width"_s, mm(item.Width));
        FXml.writeAttribute(u"height"_s, mm(item.Height));
        flag(u"printable"_s, item.Printable, true);
    }

    void writeItem(const TReportItem &item)
    {
        switch (item.GetType()) {
        case TReportObject::Type::Text:
            writeText(static_cast<const TReportTextItem &>(item));
            break;
        case TReportObject::Type::Line: {
            const auto &l = static_cast<const TReportLineItem &>(item);
            FXml.writeStartElement(u"line"_s);
            writeItemGeometry(l);
            color(u"color"_s, l.Color, Qt::black);
            number(u"lineWidth"_s, l.LineWidth, 0.2);
            FXml.writeEndElement();
            break;
        }
        case TReportObject::Type::Picture: {
            const auto &p = static_cast<const TReportPictureItem &>(item);
            FXml.writeStartElement(u"picture"_s);
            writeItemGeometry(p);
            optional(u"picture"_s, p.PictureName);
            // Keep is the reader's fallback and is left out.
            if (p.Fit != TReportFit::Keep)
                FXml.writeAttribute(u"fit"_s, p.Fit == TReportFit::Stretch ? u"stretch"_s : u"center"_s);
            if (!p.ImageData.isEmpty()) {
                // The data is broken into lines of 76 characters, each starting on a new line: 100
                // characters give one line of 76 and one of 24. The reader strips these breaks.
                const QString b64 = QString::fromLatin1(p.ImageData.toBase64());
                QString wrapped;
                for (qsizetype i = 0; i < b64.size(); i += 76)
                    wrapped += u'\n' + b64.mid(i, 76);
                FXml.writeCharacters(wrapped + u'\n');
            }
            FXml.writeEndElement();
            break;
        }
        default:
            break;
        }
    }

    void writeText(const TReportTextItem &t)
    {
        FXml.writeStartElement(u"text"_s);
        writeItemGeometry(t);
        const TReportFont font;
        if (t.Font.Family != font.Family)
            FXml.writeAttribute(u"font"_s, t.Font.Family);
        number(u"size"_s, t.Font.Size, font.Size);
        flag(u"bold"_s, t.Font.Bold, false);
        flag(u"italic"_s, t.Font.Italic, false);
        flag(u"underline"_s, t.Font.Underline, false);
        color(u"color"_s, t.Color, Qt::black);
        color(u"fill"_s, t.Fill, QColor());
        if (t.Align != TReportAlign::Left)
            FXml.writeAttribute(u"align"_s, t.Align == TReportAlign::Center ? u"center"_s : u"right"_s);
        if (t.VAlign != TReportVAlign::Top)
            FXml.writeAttribute(u"valign"_s, t.VAlign == TReportVAlign::Center ? u"center"_s : u"bottom"_s);
        flag(u"wrap"_s, t.WordWrap, false);
        flag(u"html"_s, t.Html, false);
        flag(u"grow"_s, t.Grow, false);
        // No frame means no attribute. Single sides come out in a fixed order, so "bottom left" is
        // written as "left bottom".
        if (t.Frame != 0) {
            QStringList sides;
            if (t.Frame == ReportFrame::All) {
                sides << u"all"_s;
            } else {
                if (t.Frame & ReportFrame::Left)
                    sides << u"left"_s;
                if (t.Frame & ReportFrame::Top)
                    sides << u"top"_s;
                if (t.Frame & ReportFrame::Right)
                    sides << u"right"_s;
                if (t.Frame & ReportFrame::Bottom)
                    sides << u"bottom"_s;
            }
            FXml.writeAttribute(u"frame"_s, sides.join(u' '));
        }
        number(u"frameWidth"_s, t.FrameWidth, 0.2);
        color(u"frameColor"_s, t.FrameColor, Qt::black);
        if (t.Edit != TReportEditMode::None)
            FXml.writeAttribute(u"edit"_s, t.Edit == TReportEditMode::Line ? u"line"_s : u"memo"_s);
        // The whole numbers pass through mm() unchanged in value, without decimals, as integer()
        // expects.
        number(u"editWidth"_s, t.EditWidth, 300);
        number(u"editHeight"_s, t.EditHeight, 120);
        // The source with its expressions is written, not an evaluated text; the writer escapes
        // markup characters.
        FXml.writeCharacters(t.Text.Source());
        FXml.writeEndElement();
    }
};

void collectSections(
    const std::vector<std::unique_ptr<TReportObject>> &sections, QList<TReportObject *> &out);

// Adds the band, then its items. Empty slots are passed in as nullptr and skipped, which saves the
// callers a test.
void collectBand(TReportBand *band, QList<TReportObject *> &out)
{
    if (!band)
        return;
    out.append(band);
    for (const auto &item : band->Items)
        out.append(item.get());
}

// Visits the parts in the order in which writeData() writes them, so the list follows the order of
// the XML output. The header and footer of a group both come before the row.
void collectData(TReportData *data, QList<TReportObject *> &out)
{
    out.append(data);
    collectBand(data->Header.get(), out);
    for (const auto &g : data->Groups) {
        out.append(g.get());
        collectBand(g->Header.get(), out);
        collectBand(g->Footer.get(), out);
    }
    collectBand(data->Row.get(), out);
    for (const auto &d : data->Details)
        collectData(d.get(), out);
    collectBand(data->Footer.get(), out);
}

void collectSections(const std::vector<std::unique_ptr<TReportObject>> &sections, QList<TReportObject *> &out)
{
    for (const auto &s : sections) {
        if (s->GetType() == TReportObject::Type::Band) {
            collectBand(static_cast<TReportBand *>(s.get()), out);
        } else if (s->GetType() == TReportObject::Type::Data) {
            collectData(static_cast<TReportData *>(s.get()), out);
        } else {
            // Whatever is neither band nor data is cast to a sub-report. This holds for what
            // readSection() creates; a new kind of section needs its own branch here.
            out.append(s.get());
            collectSections(static_cast<TReportSubReport *>(s.get())->Sections, out);
        }
    }
}

} // namespace

TReportTemplate::TReportTemplate() = default;
TReportTemplate::~TReportTemplate() = default;
TReportTemplate::TReportTemplate(TReportTemplate &&) noexcept = default;
TReportTemplate &TReportTemplate::operator=(TReportTemplate &&) noexcept = default;

// Blank text is caught first, to give a clearer message than the parser's complaint about a
// premature end.
TReportTemplate TReportTemplate::FromXml(const QString &text)
{
    if (text.trimmed().isEmpty())
        throw EReportError(u"Die Berichtsvorlage ist leer."_s);
    return TTemplateReader(text).Read();
}

QString TReportTemplate::ToXml() const
{
    // Written by hand: a writer on a QString leaves the encoding out of the declaration.
    // The auto-formatting writer puts the line break before the root element.
    QString out = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s;
    TTemplateWriter(&out).Write(*this);
    return out;
}

// Builds a new list on each call. The pointers still belong to the template: they let the caller
// change its objects, even through a const template, and become invalid when the object is removed
// or the template destroyed.
QList<TReportObject *> TReportTemplate::AllObjects() const
{
    QList<TReportObject *> out;
    for (const auto &page : Pages) {
        out.append(page.get());
        collectBand(page->PageHeader.get(), out);
        collectBand(page->PageFooter.get(), out);
        collectSections(page->Sections, out);
    }
    return out;
}

// Ignores case and returns the first match in the order of AllObjects(), so on each page the
// header and footer win over the sections. An empty name finds nothing, although unnamed objects
// may exist.
TReportObject *TReportTemplate::FindObject(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TReportObject *o : AllObjects())
        if (o->Name.compare(name, Qt::CaseInsensitive) == 0)
            return o;
    return nullptr;
}

// Accepts a bare file name, so that a lookup cannot leave the picture folder. "Logo 1.png" passes;
// "bilder/logo.png", "C:logo.png" and names with control characters do not. Two dots in a row are
// refused anywhere, so "a..b.png" fails too.
bool IsValidPictureName(const QString &name)
{
    if (name.trimmed().isEmpty() || name.contains(u"..") || name == u".")
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// Must list the same types as the branches of ParseTypedReportValue() and the names
// writeVariable() writes. A type missing here is rejected before its value is looked at.
const QStringList &ReportValueTypes()
{
    static const QStringList types { u"text"_s, u"integer"_s, u"float"_s, u"currency"_s, u"date"_s,
        u"boolean"_s };
    return types;
}

// Returns nullopt when the text does not fit the type or the type is unknown. That differs from a
// contained Null, which an empty type with blank text gives.
std::optional<TReportValue> ParseTypedReportValue(const QString &type, const QString &text)
{
    const QString s = text.trimmed();
    bool ok = true;
    TReportValue value;
    if (type.isEmpty()) {
        ok = s.isEmpty();
    } else if (type == u"text") {
        // Takes the untrimmed text, so leading and trailing blanks survive.
        value = TReportValue::FromText(text);
    } else if (type == u"integer") {
        // "12.0" and numbers beyond 64 bits clear ok.
        value = TReportValue::FromInteger(s.toLongLong(&ok));
    } else if (type == u"float") {
        const double d = s.toDouble(&ok);
        ok = ok && std::isfinite(d);
        value = TReportValue::FromFloat(d);
    } else if (type == u"currency") {
        // Allows at most four decimals, as many as the currency raw value holds: "12.50" and "-3"
        // pass, while "12,50", ".5" and "1.23456" do not. TryParse() runs only on text that
        // matches.
        static const QRegularExpression plain(u"^-?[0-9]{1,14}(\\.[0-9]{1,4})?$"_s);
        Currency c;
        ok = plain.match(s).hasMatch() && Currency::TryParse(s, c);
        value = TReportValue::FromCurrency(c);
    } else if (type == u"date") {
        // The letter T separates date and time, so "2024-02-29" takes the second branch and
        // "2024-03-01T19:00:00" the first. A day that does not exist, such as "2023-02-29", is
        // invalid.
        if (s.contains(u'T')) {
            const QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
            ok = dt.isValid();
            value = TReportValue::FromDateTime(FromQDateTime(dt));
        } else {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            ok = d.isValid();
            value = TReportValue::FromDateTime(FromQDate(d));
        }
    } else if (type == u"boolean") {
        ok = s == u"true" || s == u"false";
        value = TReportValue::FromBoolean(s == u"true");
    } else {
        ok = false;
    }
    // Some branches build a value even from failed input; ok decides here whether it is handed
    // out.
    return ok ? std::optional(value) : std::nullopt;
}
