#pragma once
// Small file helpers and byte-exact reference files.
#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <sys/stat.h>

inline QByteArray ReadBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

/// The permission bits of a file or folder (0700, 0644, ...); -1 when it does not exist.
inline int FileMode(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

/// The file's inode: a file replaced under the same name has another.
inline ino_t FileInode(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

/// Writes the first percent of source's bytes as target, a file cut short; returns target.
inline QString WriteCutCopy(const QString &source, int percent, const QString &target)
{
    const QByteArray bytes = ReadBytes(source);
    EXPECT_FALSE(bytes.isEmpty()) << source.toStdString();
    WriteBytes(target, bytes.left(bytes.size() * percent / 100));
    return target;
}

/// The lines of text that speak English: the texts of the database engine and of the system,
/// which must not reach the user.
inline QStringList EnglishLines(const QString &text)
{
    static const QRegularExpression english(
        QStringLiteral("\\b(the|error|press|exiting|such|expected|incomplete|volume|record|continuing|denied|"
                       "failed)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList lines;
    for (const QString &line : text.split(u'\n'))
        if (english.match(line).hasMatch())
            lines << line;
    return lines;
}

/// Compares bytes with the reference file and fails with both when they differ or the
/// reference is missing. With LENZORA_WRITE_REFERENCES=1 it writes the reference instead
/// (the one explicit command for new references).
inline void ExpectGoldenBytes(const QString &referenceFile, const QByteArray &bytes)
{
    if (qEnvironmentVariable("LENZORA_WRITE_REFERENCES") == QLatin1String("1")) {
        WriteBytes(referenceFile, bytes);
        return;
    }
    if (!QFile::exists(referenceFile)) {
        ADD_FAILURE() << "missing reference " << referenceFile.toStdString()
                      << " (write it with LENZORA_WRITE_REFERENCES=1); actual bytes:\n"
                      << bytes.toStdString();
        return;
    }
    EXPECT_EQ(bytes.toStdString(), ReadBytes(referenceFile).toStdString())
        << "reference " << referenceFile.toStdString();
}
