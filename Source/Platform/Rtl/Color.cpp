/*
 * Translates TColor values to and from text and QColor. One name table serves both text
 * directions, with a number as the fallback for colours that have no name. For QColor a value is
 * read in one of two ways: a top byte of 0xFF marks an index resolved through the application
 * palette, any other value holds red in the lowest byte, then green and blue. The way back has no
 * access to that index, so a system colour doesn't survive the round trip as such.
 */
#include "Platform/Rtl/Color.h"

#include "Platform/Rtl/Format.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// name points to a string literal, so the table owns nothing and can be constexpr.
struct NamedColor
{
    TColor color;
    const char16_t *name;
};

// The class library's names, in its order.
constexpr std::array<NamedColor, 52> ColorNames = { {
    { clBlack, u"clBlack" },
    { clMaroon, u"clMaroon" },
    { clGreen, u"clGreen" },
    { clOlive, u"clOlive" },
    { clNavy, u"clNavy" },
    { clPurple, u"clPurple" },
    { clTeal, u"clTeal" },
    { clGray, u"clGray" },
    { clSilver, u"clSilver" },
    { clRed, u"clRed" },
    { clLime, u"clLime" },
    { clYellow, u"clYellow" },
    { clBlue, u"clBlue" },
    { clFuchsia, u"clFuchsia" },
    { clAqua, u"clAqua" },
    { clWhite, u"clWhite" },
    { clMoneyGreen, u"clMoneyGreen" },
    { clSkyBlue, u"clSkyBlue" },
    { clCream, u"clCream" },
    { clMedGray, u"clMedGray" },
    { clActiveBorder, u"clActiveBorder" },
    { clActiveCaption, u"clActiveCaption" },
    { clAppWorkSpace, u"clAppWorkSpace" },
    { clBackground, u"clBackground" },
    { clBtnFace, u"clBtnFace" },
    { clBtnHighlight, u"clBtnHighlight" },
    { clBtnShadow, u"clBtnShadow" },
    { clBtnText, u"clBtnText" },
    { clCaptionText, u"clCaptionText" },
    { clDefault, u"clDefault" },
    { clGradientActiveCaption, u"clGradientActiveCaption" },
    { clGradientInactiveCaption, u"clGradientInactiveCaption" },
    { clGrayText, u"clGrayText" },
    { clHighlight, u"clHighlight" },
    { clHighlightText, u"clHighlightText" },
    { clHotLight, u"clHotLight" },
    { clInactiveBorder, u"clInactiveBorder" },
    { clInactiveCaption, u"clInactiveCaption" },
    { clInactiveCaptionText, u"clInactiveCaptionText" },
    { clInfoBk, u"clInfoBk" },
    { clInfoText, u"clInfoText" },
    { clMenu, u"clMenu" },
    { clMenuBar, u"clMenuBar" },
    { clMenuHighlight, u"clMenuHighlight" },
    { clMenuText, u"clMenuText" },
    { clNone, u"clNone" },
    { clScrollBar, u"clScrollBar" },
    { cl3DDkShadow, u"cl3DDkShadow" },
    { cl3DLight, u"cl3DLight" },
    { clWindow, u"clWindow" },
    { clWindowFrame, u"clWindowFrame" },
    { clWindowText, u"clWindowText" },
} };

// The palette has fewer roles than there are indexes, so several indexes share one. It is fetched
// on each call, so a changed application palette takes effect at once. Index 25 and those above 30
// have no case and give an invalid QColor.
QColor systemColor(int index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 1:
    case 4:
    case 10:
    case 11:
    case 30:
        return palette.color(QPalette::Window);
    case 2:
    case 13:
    case 27:
    case 29:
        return palette.color(QPalette::Highlight);
    case 3:
    case 22:
    case 28:
        return palette.color(QPalette::Midlight);
    case 5:
        return palette.color(QPalette::Base);
    case 6:
    case 7:
        return palette.color(QPalette::WindowText);
    case 8:
        return palette.color(QPalette::Text);
    case 9:
    case 14:
        return palette.color(QPalette::HighlightedText);
    case 12:
    case 16:
        return palette.color(QPalette::Dark);
    case 0:
    case 15:
        return palette.color(QPalette::Button);
    case 17:
        // The only role taken from the Disabled group; the plain Text role would give the normal
        // text colour.
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18:
    case 19:
        return palette.color(QPalette::ButtonText);
    case 20:
        return palette.color(QPalette::Light);
    case 21:
        return palette.color(QPalette::Shadow);
    case 23:
        return palette.color(QPalette::ToolTipText);
    case 24:
        return palette.color(QPalette::ToolTipBase);
    case 26:
        return palette.color(QPalette::Link);
    default:
        return {};
    }
}

} // namespace

QString ColorToString(TColor color)
{
    for (const auto &c : ColorNames)
        if (c.color == color)
            return QString::fromUtf16(c.name);
    // The unsigned cast keeps a minus sign out of the digits, and padding gives a fixed width of
    // eight: 0xABCD becomes $0000ABCD.
    return u'$' + QString::number(static_cast<uint32_t>(color), 16).toUpper().rightJustified(8, u'0');
}

// Names are tried before numbers, ignoring case and surrounding blanks. When neither fits, color
// keeps its old value, because the number is parsed into a local first.
bool TryStringToColor(const QString &text, TColor &color)
{
    const QString s = text.trimmed();
    for (const auto &c : ColorNames)
        if (s.compare(QString::fromUtf16(c.name), Qt::CaseInsensitive) == 0) {
            color = c.color;
            return true;
        }
    int value;
    if (!TryStrToInt(s, value))
        return false;
    color = value;
    return true;
}

QColor ColorToQColor(TColor color)
{
    // These two stand for no concrete colour and must be caught before the bit tests, which would
    // read them as an index or as RGB parts.
    if (color == clNone || color == clDefault)
        return {};
    const auto bits = static_cast<uint32_t>(color);
    // Only the lowest byte counts as the index: 0xFF000005 asks for index 5, the palette's Base
    // colour.
    if ((bits & 0xFF000000u) == 0xFF000000u)
        return systemColor(static_cast<int>(bits & 0xFF));
    // 0x00FF8000 gives red 0, green 128 and blue 255; the top byte is ignored here.
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
        static_cast<int>((bits >> 16) & 0xFF));
}

// Alpha is dropped. An invalid colour becomes clNone, so clDefault passed through ColorToQColor
// and back also ends as clNone.
TColor QColorToColor(const QColor &color)
{
    if (!color.isValid())
        return clNone;
    return RGBColor(color.red(), color.green(), color.blue());
}
