#pragma once
// Patterns with placeholders in angle brackets ("<FSNachname>_<Datum>"), expanded from a
// list of variables; the folder and file-name variants clean the result for their use.
#include <QList>
#include <QString>

class TCustomPatternEngine
{
public:
    explicit TCustomPatternEngine(const QString &pattern);
    virtual ~TCustomPatternEngine() = default;
    TCustomPatternEngine(const TCustomPatternEngine &) = delete;
    TCustomPatternEngine &operator=(const TCustomPatternEngine &) = delete;

    /// The pattern, stored trimmed.
    const QString &Pattern() const { return FPattern; }
    void SetPattern(const QString &pattern) { FPattern = pattern.trimmed(); }

    /// Sets the value of the placeholder name (given without brackets); an empty name is ignored.
    void AddVariable(const QString &name, const QString &value);
    /// The variables as "<Name>" and value, in the order they were first added.
    const QList<std::pair<QString, QString>> &Variables() const { return FVariables; }

    /// The expansion; the pattern itself when it is empty or there are no variables,
    /// an empty text when the expansion fails.
    QString Execute() const;

    static QString GetDefaultPattern() { return {}; }

protected:
    /// Replaces every known placeholder of GetPatternText by its value, names compared
    /// case-insensitively; unknown placeholders stay. Values are inserted as they are,
    /// never expanded again.
    virtual QString Expand() const;
    virtual QString GetPatternText() const;

    QChar OpenChar() const { return FOpenChar; }
    QChar CloseChar() const { return FCloseChar; }

private:
    QString FPattern;
    QChar FOpenChar = u'<';
    QChar FCloseChar = u'>';
    QList<std::pair<QString, QString>> FVariables;
};

/// Folders: every placeholder and every text run is a folder level of its own.
class TFilePathPatternEngine : public TCustomPatternEngine
{
public:
    using TCustomPatternEngine::TCustomPatternEngine;

protected:
    /// The pattern cut into placeholders and text runs, joined with one '/' at each seam.
    QString GetPatternText() const override;
    /// Drops control characters and " * < > ? |, then trailing '_'.
    QString Expand() const override;
};

/// File names: a name without folder.
class TFileNamePatternEngine : public TCustomPatternEngine
{
public:
    using TCustomPatternEngine::TCustomPatternEngine;

protected:
    /// Drops control characters and " * / : < > ? \ |, turns blanks into '_' and drops
    /// trailing '_'.
    QString Expand() const override;
};
