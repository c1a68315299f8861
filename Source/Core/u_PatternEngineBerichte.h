#pragma once
// The print-copy folders and file names of invoices and training records: the concrete
// patterns with their variables, and the builders of a learner's print-copy file name.
#include "Core/u_CustomPatternEngine.h"
#include "Platform/Rtl/DateTime.h"

/// The user's documents folder (XDG documents folder, else the home folder).
QString UserDocumentsFolder();
/// The documents folder shared by all users of the machine: /var/lib/Brevanto, beside
/// the common data folder.
QString CommonDocumentsFolder();

/// Folders of the reports: "BerichtBVZ" and "BerichtAlleBVZ".
class TFilePathPatternBerichte : public TFilePathPatternEngine
{
public:
    explicit TFilePathPatternBerichte(const QString &pattern);
};

class TFilePathPatternRechnung : public TFilePathPatternBerichte
{
public:
    explicit TFilePathPatternRechnung(const QString &pattern);
    static QString GetDefaultPattern() { return QStringLiteral("<BV-Rechnungen>"); }
    static QString Evaluate(const QString &pattern);
    /// The default folder: Evaluate of GetDefaultPattern.
    static QString EvaluateDefaultPattern() { return Evaluate(GetDefaultPattern()); }
};

class TFilePathPatternAusbildungsnachweis : public TFilePathPatternBerichte
{
public:
    explicit TFilePathPatternAusbildungsnachweis(const QString &pattern);
    static QString GetDefaultPattern() { return QStringLiteral("<BV-Ausbildungsnachweise>"); }
    static QString Evaluate(const QString &pattern);
    static QString EvaluateDefaultPattern() { return Evaluate(GetDefaultPattern()); }
};

/// File names with the learner's and the current date's variables; every date and time
/// value comes from one reading of the clock when the engine is made.
class TFileNamePatternBerichte : public TFileNamePatternEngine
{
public:
    TFileNamePatternBerichte(
        const QString &pattern, const QString &vorname, const QString &nachname, TDateTime geburtsdatum);
    static QString GetDefaultPattern()
    {
        return QStringLiteral("<FSNachname>_<FSVorname>_G<FSGeburtsdatum>_<DatumZeit>");
    }
    /// The expansion for the sample learner Emma Mustermann, born 24.12.1980.
    static QString Evaluate(const QString &pattern);
    static QString EvaluateForStudent(
        const QString &pattern, const QString &vorname, const QString &nachname, TDateTime geburtsdatum);
};

class TFileNamePatternRechnung : public TFileNamePatternBerichte
{
public:
    using TFileNamePatternBerichte::TFileNamePatternBerichte;
};

class TFileNamePatternAusbildungsnachweis : public TFileNamePatternBerichte
{
public:
    using TFileNamePatternBerichte::TFileNamePatternBerichte;
};

/// The first count words of text, split at commas and blanks (a part in double quotes
/// stays one word), joined with single blanks; empty for count <= 0.
QString GetFirstWords(const QString &text, int count);

/// Builds the full print-copy file name (without extension) of one learner.
class TCustomFileNameBuilderBerichte
{
public:
    virtual ~TCustomFileNameBuilderBerichte() = default;
    QString Vorname;
    QString Nachname;
    TDateTime Geburtsdatum = NoDate;

    virtual QString GetDefaultFolder() const = 0;
    /// The folder and the name joined; a name that expands to nothing leaves the last part
    /// empty ("folder/"), so that the result never names the folder itself.
    virtual QString BuildFileName() const = 0;
    /// The file name, with its folder ready: a folder below the default folder is created,
    /// any other must exist. Empty, after an error message, when the name pattern gives no
    /// name for the learner or the folder is not usable.
    QString PrintCopyFileName() const;
    /// The folder check of BuildPrintCopyFileName, without the message.
    bool CheckFolder(const QString &fileName) const;
};

class TFileNameBuilderRechnung : public TCustomFileNameBuilderBerichte
{
public:
    QString GetDefaultFolder() const override;
    QString BuildFileName() const override;
    static QString BuildPrintCopyFileName(
        const QString &vorname, const QString &nachname, TDateTime geburtsdatum);
};

class TFileNameBuilderAusbildungsnachweis : public TCustomFileNameBuilderBerichte
{
public:
    QString GetDefaultFolder() const override;
    QString BuildFileName() const override;
    static QString BuildPrintCopyFileName(
        const QString &vorname, const QString &nachname, TDateTime geburtsdatum);
};
