/*
 * Expands bracketed placeholders in one pass from left to right. Execute is the entry: it hands
 * back the trimmed pattern when there is nothing to replace, otherwise it calls the virtual
 * Expand, which reads its text through the virtual GetPatternText. The folder variant overrides
 * both steps, the file-name variant only Expand. Both clean the text after the values are
 * inserted, so characters that come from values are filtered as well.
 */
#include "Core/u_CustomPatternEngine.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace {

QString patternRemoveChars(const QString &text, QStringView removed)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 32 || removed.contains(c))
            continue;
        result += c;
    }
    return result;
}

QString patternChopTrailing(QString text, QChar c)
{
    while (text.endsWith(c))
        text.chop(1);
    return text;
}

} // namespace

TCustomPatternEngine::TCustomPatternEngine(const QString &pattern)
    : FPattern(pattern.trimmed())
{
}

void TCustomPatternEngine::AddVariable(const QString &name, const QString &value)
{
    if (name.isEmpty())
        return;
    // The key is stored with its brackets, so Expand can compare it directly with the slice it
    // cuts from the pattern.
    const QString key = FOpenChar + name + FCloseChar;
    for (auto &variable : FVariables) {
        if (variable.first.compare(key, Qt::CaseInsensitive) == 0) {
            // A name added again in another case replaces the value but keeps its position and
            // first spelling.
            variable.second = value;
            return;
        }
    }
    FVariables.append({ key, value });
}

QString TCustomPatternEngine::Execute() const
{
    if (FPattern.isEmpty() || FVariables.isEmpty())
        return FPattern;
    try {
        return Expand();
    } catch (const std::exception &) {
        return {};
    }
}

QString TCustomPatternEngine::GetPatternText() const
{
    return FPattern;
}

QString TCustomPatternEngine::Expand() const
{
    const QString text = GetPatternText();
    if (!text.contains(FOpenChar) && !text.contains(FCloseChar))
        return text;
    QString result;
    result.reserve(text.size() * 2);
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(FOpenChar, pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(FCloseChar, open + 1);
        // Without a complete placeholder ahead, the rest is copied literally, including an open
        // sign that is never closed.
        if (close < 0) {
            result += QStringView(text).mid(pos);
            break;
        }
        // A second open sign before the close sign starts the placeholder anew.
        const qsizetype start = text.lastIndexOf(FOpenChar, close);
        // For "<a<Name>" close is 7 and start is 2: "<a" is copied as text and "<Name>" is looked
        // up.
        result += QStringView(text).mid(pos, start - pos);
        const QStringView placeholder = QStringView(text).mid(start, close - start + 1);
        const auto found = std::find_if(FVariables.begin(), FVariables.end(),
            [&](const auto &v) { return placeholder.compare(v.first, Qt::CaseInsensitive) == 0; });
        result += found != FVariables.end() ? QStringView(found->second) : placeholder;
        pos = close + 1;
    }
    return result;
}

QString TFilePathPatternEngine::GetPatternText() const
{
    QStringList pieces;
    QString piece;
    for (const QChar c : Pattern()) {
        // An open sign ends the running text piece and a close sign ends the placeholder.
        // "<A>_<B>" gives the pieces "<A>", "_" and "<B>", joined below to "<A>/_/<B>".
        if (c == OpenChar()) {
            if (!piece.isEmpty())
                pieces.append(piece);
            piece = c;
        } else if (c == CloseChar()) {
            piece += c;
            pieces.append(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);

    QString result;
    for (const QString &p : pieces) {
        if (result.isEmpty()) {
            result = p;
            continue;
        }
        const bool a = result.endsWith(u'/');
        const bool b = p.startsWith(u'/');
        if (a && b)
            result += QStringView(p).mid(1);
        else if (a || b)
            result += p;
        else
            result += u'/' + p;
    }
    return result;
}

QString TFilePathPatternEngine::Expand() const
{
    // Characters are removed before the chop because removal can expose an underscore: "Ab_?"
    // becomes "Ab_", then "Ab". An unknown placeholder loses its brackets here but keeps its name.
    // Slashes inside values stay and add folder levels.
    return patternChopTrailing(patternRemoveChars(TCustomPatternEngine::Expand(), u"\"*<>?|"), u'_');
}

QString TFileNamePatternEngine::Expand() const
{
    QString name = patternRemoveChars(TCustomPatternEngine::Expand(), u"\"*/:<>?\\|");
    // Blanks must be replaced before the chop, so that a trailing one goes too: "Plan 1 " becomes
    // "Plan_1_", then "Plan_1".
    name.replace(u' ', u'_');
    return patternChopTrailing(name, u'_');
}
