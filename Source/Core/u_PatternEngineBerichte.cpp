/*
 * Turns the patterns for invoices and training records into the path of a learner's print copy.
 * Each engine registers its placeholders in its constructor and expands the pattern with Execute;
 * the static Evaluate functions wrap both steps. A builder is filled with the learner's data, then
 * PrintCopyFileName calls the virtual BuildFileName, which expands name and folder separately and
 * joins them. The result is checked for a name first and for a usable folder second, and an empty
 * string tells the caller that no copy is to be written.
 */
#include "Core/u_PatternEngineBerichte.h"

#include "Core/u_FileUtils.h"
#include "Core/u_Options.h"
#include "Platform/System/PrivateFiles.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Relative on purpose: it is joined below the user's own and the common documents folder alike.
const QString BerichteSubFolder = u"Lenzora/Berichte"_s;

QString patternTwoDigits(int value)
{
    // The width is a minimum, so 7 becomes "07", while a longer number is not cut; callers reduce
    // a year with % 100 first.
    return u"%1"_s.arg(value, 2, 10, QLatin1Char('0'));
}

QString patternFourDigits(int value)
{
    return u"%1"_s.arg(value, 4, 10, QLatin1Char('0'));
}

QString patternIsoDate(int year, int month, int day)
{
    // Zero-padded and ordered year, month, day, so that names sort by date as plain text: 2024, 3,
    // 7 gives "2024-03-07".
    return patternFourDigits(year) + u'-' + patternTwoDigits(month) + u'-' + patternTwoDigits(day);
}

} // namespace

QString UserDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation returns an empty string when the location cannot be determined; without the
    // fallback the report folders would become relative paths, which CheckFolder refuses.
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QString CommonDocumentsFolder()
{
    return u"/var/lib/Brevanto"_s;
}

// --- folders ------------------------------------------------------------------------------

TFilePathPatternBerichte::TFilePathPatternBerichte(const QString &pattern)
    : TFilePathPatternEngine(pattern)
{
    // The base constructor runs before those of the derived engines, so both report roots are also
    // known to the invoice and training record patterns.
    AddVariable(u"BerichtBVZ"_s, JoinPath(UserDocumentsFolder(), BerichteSubFolder));
    AddVariable(u"BerichtAlleBVZ"_s, JoinPath(CommonDocumentsFolder(), BerichteSubFolder));
}

TFilePathPatternRechnung::TFilePathPatternRechnung(const QString &pattern)
    : TFilePathPatternBerichte(pattern)
{
    // This placeholder holds only the subfolder's name, to be put behind one of the report roots;
    // "BV-Rechnungen" holds the whole path below the user's documents and is what the default
    // pattern uses.
    AddVariable(u"BerichtUVZRechnungen"_s, u"Rechnungen"_s);
    AddVariable(
        u"BV-Rechnungen"_s, JoinPath(JoinPath(UserDocumentsFolder(), BerichteSubFolder), u"Rechnungen"_s));
}

QString TFilePathPatternRechnung::Evaluate(const QString &pattern)
{
    return TFilePathPatternRechnung(pattern).Execute();
}

TFilePathPatternAusbildungsnachweis::TFilePathPatternAusbildungsnachweis(const QString &pattern)
    : TFilePathPatternBerichte(pattern)
{
    // As with the invoices, one placeholder is the bare subfolder and the other the complete path.
    AddVariable(u"BerichtUVZAusbildungsnachweise"_s, u"Ausbildungsnachweise"_s);
    AddVariable(u"BV-Ausbildungsnachweise"_s,
        JoinPath(JoinPath(UserDocumentsFolder(), BerichteSubFolder), u"Ausbildungsnachweise"_s));
}

QString TFilePathPatternAusbildungsnachweis::Evaluate(const QString &pattern)
{
    return TFilePathPatternAusbildungsnachweis(pattern).Execute();
}

// --- file names ---------------------------------------------------------------------------

TFileNamePatternBerichte::TFileNamePatternBerichte(
    const QString &pattern, const QString &vorname, const QString &nachname, TDateTime geburtsdatum)
    : TFileNamePatternEngine(pattern)
{
    AddVariable(u"FSVorname"_s, vorname);
    AddVariable(u"FSNachname"_s, nachname);
    // A learner without birth date leaves the birth-date placeholders empty.
    const QDate birth = ToQDate(geburtsdatum);
    // All birth placeholders depend on this one flag, so they are either all filled or all empty;
    // zero and negative values count as no date too.
    const bool hasBirth = geburtsdatum != NoDate && birth.isValid() && geburtsdatum > 0;
    AddVariable(
        u"FSGeburtsdatum"_s, hasBirth ? patternIsoDate(birth.year(), birth.month(), birth.day()) : QString());
    // The remainder drops the century: 1980 gives "80" and 2005 gives "05".
    AddVariable(u"FSGeburtJahrFmt2"_s, hasBirth ? patternTwoDigits(birth.year() % 100) : QString());
    AddVariable(u"FSGeburtJahrFmt4"_s, hasBirth ? patternFourDigits(birth.year()) : QString());
    AddVariable(u"FSGeburtMonatFmt2"_s, hasBirth ? patternTwoDigits(birth.month()) : QString());
    AddVariable(u"FSGeburtTagFmt2"_s, hasBirth ? patternTwoDigits(birth.day()) : QString());

    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    const TDateTime now = Now();
    DecodeDate(now, year, month, day);
    DecodeTime(now, hour, minute, second, msec);
    // A hyphen separates hour and minute, so 14:05 becomes "14-05"; the seconds are available only
    // through their own placeholder.
    const QString time = patternTwoDigits(hour) + u'-' + patternTwoDigits(minute);
    // On 7 March 2024 at 14:05 this is "D2024-03-07-Z14-05".
    AddVariable(u"DatumZeit"_s, u"D"_s + patternIsoDate(year, month, day) + u"-Z"_s + time);
    AddVariable(u"Datum"_s, patternIsoDate(year, month, day));
    AddVariable(u"DatumJahrFmt2"_s, patternTwoDigits(year % 100));
    AddVariable(u"DatumJahrFmt4"_s, patternFourDigits(year));
    AddVariable(u"DatumMonatFmt2"_s, patternTwoDigits(month));
    AddVariable(u"DatumTagFmt2"_s, patternTwoDigits(day));
    AddVariable(u"Zeit"_s, time);
    AddVariable(u"ZeitStundeFmt2"_s, patternTwoDigits(hour));
    AddVariable(u"ZeitMinuteFmt2"_s, patternTwoDigits(minute));
    AddVariable(u"ZeitSekundeFmt2"_s, patternTwoDigits(second));
}

// Only the learner is a sample here; date and time come from the clock, so the result changes
// between calls.
QString TFileNamePatternBerichte::Evaluate(const QString &pattern)
{
    return EvaluateForStudent(pattern, u"Emma"_s, u"Mustermann"_s, EncodeDate(1980, 12, 24));
}

QString TFileNamePatternBerichte::EvaluateForStudent(
    const QString &pattern, const QString &vorname, const QString &nachname, TDateTime geburtsdatum)
{
    return TFileNamePatternBerichte(pattern, vorname, nachname, geburtsdatum).Execute();
}

// Scans once, character by character: Anna Maria Luise with count 2 gives "Anna Maria", while
// "Anna Maria" Luise Eva, with those quotes in the text, gives "Anna Maria Luise", because the
// quoted part counts as one word.
QString GetFirstWords(const QString &text, int count)
{
    if (count <= 0)
        return {};
    QStringList words;
    QString word;
    bool quoted = false;
    // Kept apart from word being empty, because a pair of quotes with nothing between them still
    // counts as a word.
    bool inWord = false;
    // Does nothing between words, so a comma followed by a blank separates once and adds no empty
    // word.
    const auto endWord = [&] {
        if (inWord)
            words.append(word);
        word.clear();
        inWord = false;
    };
    for (const QChar c : text) {
        // A quote is dropped from the result and does not end the word it stands in; if the
        // closing one is missing, the rest of the text belongs to the same word.
        if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == u',' || c.isSpace())) {
            endWord();
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no separator behind it and would be lost without this call.
    endWord();
    // mid stops at the end of the list, so a text with fewer words than count is returned with all
    // it has.
    return words.mid(0, count).join(u' ');
}

// --- print-copy file names ----------------------------------------------------------------

QString TCustomFileNameBuilderBerichte::PrintCopyFileName() const
{
    const QString fileName = BuildFileName();
    // The name pattern gives no name for this learner (only placeholders of fields left empty, or
    // separators): there is no file to name, and the folder's own name is none.
    if (QFileInfo(fileName).fileName().isEmpty()) {
        ShowMessageDlg(u"Das Muster für den Dateinamen der PDF-Druckkopie ergibt für diesen Fahrschüler "
                       u"keinen Namen.\n"
                       u"Es wird keine Druckkopie erstellt.\n\n"
                       u"Die Vorgaben finden Sie in den Einstellungen unter Optionen/Druckkopien."_s,
            mtError, mbOK);
        return {};
    }
    // More than a test: a missing folder under the default one is created during this call.
    if (CheckFolder(fileName))
        return fileName;
    ShowMessageDlg(u"Das Verzeichnis für die Ablage der PDF-Druckkopie existiert nicht!\n"
                   u"Wenn Sie beim nächsten Ausdruck eine Druckkopie erstellen wollen,\n"
                   u"müssen Sie vorher das Verzeichnis anlegen.\n\n"
                   u"Die Vorgaben finden Sie in den Einstellungen unter Optionen/Druckkopien."_s,
        mtError, mbOK);
    return {};
}

bool TCustomFileNameBuilderBerichte::CheckFolder(const QString &fileName) const
{
    // Cuts off the last part; a bare name such as "Kopie" leaves ".", which is relative and
    // refused below.
    const QString folder = QFileInfo(fileName).path();
    // A relative folder would depend on the working folder of the moment.
    if (!QDir::isAbsolutePath(folder))
        return false;
    // This comes from the built-in default pattern, not from the user's setting; the setting only
    // decides where fileName points.
    const QString defaultFolder = GetDefaultFolder();
    if (!defaultFolder.isEmpty() && folder.startsWith(defaultFolder, Qt::CaseSensitive))
        return CreatePrivateFolder(folder); // print copies name the learners
    // Outside the default folder nothing is created; a missing path or a plain file gives false.
    return QFileInfo(folder).isDir();
}

namespace {
template <class TFolder, class TName>
QString joinFolderAndName(
    const TCustomFileNameBuilderBerichte &builder, const QString &folderPattern, const QString &namePattern)
{
    // The name engines do not declare EvaluateForStudent themselves, so both kinds of document use
    // the one in TFileNamePatternBerichte. The first name is shortened to two words here, while
    // the builder keeps the full one.
    const QString name = TName::EvaluateForStudent(
        namePattern, GetFirstWords(builder.Vorname, 2), builder.Nachname, builder.Geburtsdatum);
    const QString folder = TFolder::Evaluate(folderPattern);
    // an empty name stays an empty last part, never the folder's own name
    return name.isEmpty() ? IncludeTrailingSeparator(folder) : JoinPath(folder, name);
}

template <class TBuilder>
QString buildPrintCopyFileName(const QString &vorname, const QString &nachname, TDateTime geburtsdatum)
{
    // The fields must be set before PrintCopyFileName, because the BuildFileName it calls reads
    // them from the builder.
    TBuilder builder;
    builder.Vorname = vorname;
    builder.Nachname = nachname;
    builder.Geburtsdatum = geburtsdatum;
    return builder.PrintCopyFileName();
}
} // namespace

QString TFileNameBuilderRechnung::GetDefaultFolder() const
{
    return TFilePathPatternRechnung::EvaluateDefaultPattern();
}

QString TFileNameBuilderRechnung::BuildFileName() const
{
    // The patterns are fetched from the options at each call; the builder keeps no copy of them.
    const TDruckkopienSettings *settings = GetOptions().Druckkopien();
    return joinFolderAndName<TFilePathPatternRechnung, TFileNamePatternRechnung>(*this,
        settings->PrintCopiesFilePathPatternRechnung(), settings->PrintCopiesFileNamePatternRechnung());
}

QString TFileNameBuilderRechnung::BuildPrintCopyFileName(
    const QString &vorname, const QString &nachname, TDateTime geburtsdatum)
{
    return buildPrintCopyFileName<TFileNameBuilderRechnung>(vorname, nachname, geburtsdatum);
}

QString TFileNameBuilderAusbildungsnachweis::GetDefaultFolder() const
{
    return TFilePathPatternAusbildungsnachweis::EvaluateDefaultPattern();
}

QString TFileNameBuilderAusbildungsnachweis::BuildFileName() const
{
    // The same steps as for invoices, but with the training records' own pair of patterns.
    const TDruckkopienSettings *settings = GetOptions().Druckkopien();
    return joinFolderAndName<TFilePathPatternAusbildungsnachweis, TFileNamePatternAusbildungsnachweis>(*this,
        settings->PrintCopiesFilePathPatternAusbildungsnachweis(),
        settings->PrintCopiesFileNamePatternAusbildungsnachweis());
}

QString TFileNameBuilderAusbildungsnachweis::BuildPrintCopyFileName(
    const QString &vorname, const QString &nachname, TDateTime geburtsdatum)
{
    return buildPrintCopyFileName<TFileNameBuilderAusbildungsnachweis>(vorname, nachname, geburtsdatum);
}
