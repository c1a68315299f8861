#pragma once
// An ini file in the conventions of the class library the settings were designed on:
// sections and keys without regard to case, values in fixed German forms (decimal
// comma, "dd.mm.yyyy", colour names). Our own, because QSettings rewrites values that
// hold commas or quotes and always rewrites the whole file.
#include "Platform/Rtl/Color.h"
#include "Platform/Rtl/DateTime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

/// The whole file is read when the object is made; writes change only the lines of the
/// keys they touch (every other line keeps its bytes) and stay in memory until
/// UpdateFile, which replaces the file through a temporary file and an atomic rename.
///
/// The file is read as UTF-8; byte sequences that are not valid UTF-8 are read as
/// Windows-1252, so older files keep their umlauts. Written lines are UTF-8.
class TIniFile
{
public:
    /// Reads fileName; a missing file is an empty ini file.
    explicit TIniFile(QString fileName);

    const QString &FileName() const { return FFileName; }

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    /// Section names in file order.
    QStringList ReadSections() const;
    /// Keys of section in file order.
    QStringList ReadSection(const QString &section) const;
    /// "key=value" lines of section in file order.
    QStringList ReadSectionValues(const QString &section) const;

    /// Every Read… gives defaultValue when the key is missing or its text cannot be read.
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    /// Decimal, "$…" or "0x…".
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    qint64 ReadInt64(const QString &section, const QString &key, qint64 defaultValue) const;
    /// Any integer other than 0 is true.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    double ReadFloat(const QString &section, const QString &key, double defaultValue) const;
    /// The whole day of "dd.mm.yyyy".
    TDateTime ReadDate(const QString &section, const QString &key, TDateTime defaultValue) const;
    /// The time of day of "hh:nn:ss".
    TDateTime ReadTime(const QString &section, const QString &key, TDateTime defaultValue) const;
    TColor ReadColor(const QString &section, const QString &key, TColor defaultValue) const;

    /// Raises Exception for a key that an ini file cannot hold and for a value with a
    /// line break; nothing is changed then.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteInt64(const QString &section, const QString &key, qint64 value);
    /// "1" or "0".
    void WriteBool(const QString &section, const QString &key, bool value);
    /// Up to 15 significant digits with a decimal comma; 19 is "19".
    void WriteFloat(const QString &section, const QString &key, double value);
    void WriteDate(const QString &section, const QString &key, TDateTime value);
    void WriteTime(const QString &section, const QString &key, TDateTime value);
    void WriteColor(const QString &section, const QString &key, TColor value);

    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);

    /// True when a write changed the contents since reading or the last UpdateFile.
    bool Modified() const { return FModified; }
    /// Writes the file when it was modified. Raises Exception "In %s kann nicht
    /// geschrieben werden" when that fails, and also when the file existed but could not
    /// be read, so that a save never replaces a file whose contents were not seen.
    void UpdateFile();

private:
    struct Line
    {
        enum Kind { Other, Section, Entry };
        QByteArray raw; // as read; replaced only when the line is rewritten
        Kind kind = Other;
        QString name; // section name or key
        QString value; // entries only
    };

    qsizetype findSection(const QString &section) const;
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype findEntry(const QString &section, const QString &key) const;
    /// Line numbers of the entries of the first section of that name, in file order.
    std::vector<qsizetype> entriesOf(const QString &section) const;
    void read();

    QString FFileName;
    std::vector<Line> FLines;
    QByteArray FLineBreak = "\n";
    bool FUtf8Bom = false;
    bool FReadFailed = false;
    bool FModified = false;
};
