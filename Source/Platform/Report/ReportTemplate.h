#pragma once
// The in-memory form of a report template: pages made of bands, data bands with
// groups and nested details, switchable sub-reports, and positioned items (texts,
// lines, pictures). Read from and written to the XML text described in README.md.
// All lengths are millimetres.
#include "Platform/Report/ReportExpression.h"
#include "Platform/Report/ReportValue.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPair>
#include <memory>
#include <optional>
#include <vector>

class TReportData;

/// Everything a template can name. Callers switch objects on and off by name before
/// preparing (sub-reports of print dialogs, a background picture that must not print).
class TReportObject
{
public:
    enum class Type { Page, SubReport, Band, Data, Group, Text, Line, Picture };

    explicit TReportObject(Type type)
        : FType(type)
    {
    }
    virtual ~TReportObject() = default;
    TReportObject(const TReportObject &) = delete;
    TReportObject &operator=(const TReportObject &) = delete;

    Type GetType() const { return FType; }

    QString Name;
    /// Hidden objects are left out entirely.
    bool Visible = true;
    /// Printed only when this condition holds; empty: always. Not used by pages and groups.
    TReportExpression PrintIf;

private:
    Type FType;
};

struct TReportFont
{
    static constexpr const char16_t *DefaultFamily = u"DejaVu Sans";
    QString Family = QString::fromUtf16(DefaultFamily);
    double Size = 10; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const TReportFont &) const = default;
};

enum class TReportAlign { Left, Center, Right };
enum class TReportVAlign { Top, Center, Bottom };
enum class TReportFit { Keep, Stretch, Center };
/// How the preview lets the user change a printed text in place.
enum class TReportEditMode { None, Line, Memo };

namespace ReportFrame {
enum Side { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
}

/// A positioned item of a band.
class TReportItem : public TReportObject
{
public:
    using TReportObject::TReportObject;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    /// Non-printable items show in the preview only; printer and PDF leave them out.
    bool Printable = true;
};

class TReportTextItem : public TReportItem
{
public:
    TReportTextItem()
        : TReportItem(Type::Text)
    {
    }

    /// Compiles the text; raises EReportError and keeps the old text for a faulty one.
    void SetText(const QString &source) { Text = TReportText::Compile(source); }

    TReportText Text;
    TReportFont Font;
    QColor Color = Qt::black;
    QColor Fill; // invalid: transparent
    TReportAlign Align = TReportAlign::Left;
    TReportVAlign VAlign = TReportVAlign::Top;
    bool WordWrap = false;
    /// The text carries markup (ReportRichText.h): bold, italic and underlined runs. Values of
    /// its expressions are text, never markup.
    bool Html = false;
    /// Grows downwards (and its band with it) to hold all lines of the text.
    bool Grow = false;
    int Frame = 0; // ReportFrame sides
    double FrameWidth = 0.2;
    QColor FrameColor = Qt::black;
    TReportEditMode Edit = TReportEditMode::None;
    int EditWidth = 300; // pixels of the editor
    int EditHeight = 120;
};

/// A line from (Left, Top) to (Left + Width, Top + Height).
class TReportLineItem : public TReportItem
{
public:
    TReportLineItem()
        : TReportItem(Type::Line)
    {
    }
    QColor Color = Qt::black;
    double LineWidth = 0.2;
};

class TReportPictureItem : public TReportItem
{
public:
    TReportPictureItem()
        : TReportItem(Type::Picture)
    {
    }
    /// The picture file's name without extension in the picture folders; empty: Name.
    QString PictureName;
    /// The name looked up: PictureName, else Name.
    QString LookupName() const { return PictureName.isEmpty() ? Name : PictureName; }
    /// A picture stored in the template; when present, the folders are not searched.
    QByteArray ImageData;
    QImage Image;
    TReportFit Fit = TReportFit::Keep;
};

class TReportBand : public TReportObject
{
public:
    enum class Kind {
        PageHeader,
        PageFooter,
        Static,
        DataHeader,
        DataRow,
        DataFooter,
        GroupHeader,
        GroupFooter
    };

    explicit TReportBand(Kind kind)
        : TReportObject(Type::Band)
        , BandKind(kind)
    {
    }

    Kind BandKind;
    double Height = 0;
    /// Data headers: printed again at the top of every following page of their data band.
    bool Repeat = false;
    /// Page headers: also on the first page.
    bool OnFirstPage = true;
    /// Page footers: also on the last page.
    bool OnLastPage = true;
    std::vector<std::unique_ptr<TReportItem>> Items;
};

/// A group of a data band: a header where Condition changes, a footer before the next change.
class TReportGroup : public TReportObject
{
public:
    TReportGroup()
        : TReportObject(Type::Group)
    {
    }
    TReportExpression Condition;
    std::unique_ptr<TReportBand> Header;
    std::unique_ptr<TReportBand> Footer;
};

/// Rows of one dataset: header, groups (outer first), the row band, nested details, footer.
class TReportData : public TReportObject
{
public:
    TReportData()
        : TReportObject(Type::Data)
    {
    }
    QString Dataset;
    std::unique_ptr<TReportBand> Header;
    std::vector<std::unique_ptr<TReportGroup>> Groups;
    std::unique_ptr<TReportBand> Row;
    /// Printed after each row, each reading its dataset from First again.
    std::vector<std::unique_ptr<TReportData>> Details;
    std::unique_ptr<TReportBand> Footer;
};

/// A named block of sections that callers switch on and off.
class TReportSubReport : public TReportObject
{
public:
    TReportSubReport()
        : TReportObject(Type::SubReport)
    {
    }
    /// TReportBand (static), TReportData or TReportSubReport, printed in order.
    std::vector<std::unique_ptr<TReportObject>> Sections;
};

class TReportPage : public TReportObject
{
public:
    TReportPage()
        : TReportObject(Type::Page)
    {
    }
    double Width = 210;
    double Height = 297;
    double MarginLeft = 10;
    double MarginTop = 10;
    double MarginRight = 10;
    double MarginBottom = 10;
    std::unique_ptr<TReportBand> PageHeader;
    std::unique_ptr<TReportBand> PageFooter;
    /// TReportBand (static), TReportData or TReportSubReport, printed in order.
    std::vector<std::unique_ptr<TReportObject>> Sections;
};

class TReportTemplate
{
public:
    TReportTemplate();
    ~TReportTemplate();
    TReportTemplate(TReportTemplate &&) noexcept;
    TReportTemplate &operator=(TReportTemplate &&) noexcept;

    /// Raises EReportError with the line of the fault.
    static TReportTemplate FromXml(const QString &text);
    QString ToXml() const;

    QString Title;
    /// Declared variables with their values, in order.
    QList<QPair<QString, TReportValue>> Variables;
    std::vector<std::unique_ptr<TReportPage>> Pages;

    /// The first object of that name (case-insensitive), in document order; nullptr when none.
    TReportObject *FindObject(const QString &name) const;
    /// Every object in document order (pages, sections, bands, groups, items).
    QList<TReportObject *> AllObjects() const;
};

/// True for a picture name that names a file directly inside a picture folder:
/// not empty, no path separators, no "..", no drive colon, no control characters.
bool IsValidPictureName(const QString &name);

/// The type names of typed values in templates and sample data.
const QStringList &ReportValueTypes();
/// A value from its text form: "text" (the text as it is), "integer", "float" (7.5),
/// "currency" (-1234.5600), "date" (2024-02-29 or 2024-02-29T13:05:00), "boolean"
/// (true, false); the empty type is null and takes only an empty text. nullopt for a text
/// that does not fit its type or an unknown type.
std::optional<TReportValue> ParseTypedReportValue(const QString &type, const QString &text);
