/*
 * Resolves a picture name to a file through a cached listing of the folders and keeps decoded
 * images by path. Picture asks FindFile, which lists the folders on the first valid name after
 * SetFolders; that listing then stays until Rescan.
 */
#include "Platform/Report/ReportPictures.h"

#include "Platform/Report/ReportTemplate.h"

#include <QDir>
#include <QImageReader>

void TReportPictureFolders::SetFolders(const QStringList &folders)
{
    FFolders = folders;
    FScanned = false;
}

void TReportPictureFolders::Rescan()
{
    FEntries.clear();
    FLoaded.clear();
    for (const QString &folder : FFolders) {
        // QDir takes an empty path as the current directory, which would then be searched.
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        if (dir.exists())
            FEntries += dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    }
    FScanned = true;
}

QString TReportPictureFolders::FindFile(const QString &name)
{
    if (!IsValidPictureName(name))
        return {};
    if (!FScanned)
        Rescan();
    for (const QFileInfo &entry : FEntries)
        if (entry.completeBaseName().compare(name, Qt::CaseInsensitive) == 0)
            return entry.absoluteFilePath();
    return {};
}

QImage TReportPictureFolders::Picture(const QString &name)
{
    const QString path = FindFile(name);
    if (path.isEmpty())
        return {};
    const auto it = FLoaded.constFind(path);
    if (it != FLoaded.cend())
        return it.value();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // A failed read is stored as a null image too, so an unreadable file is not decoded again
    // before the next Rescan.
    FLoaded.insert(path, image);
    return image;
}
