#pragma once
// Pictures for templates, found by name in the configured picture folders. A template
// names a picture only ("Logo"); the file is the first entry of the folders, in folder
// order, whose name without extension equals it (case-insensitive). Names with path
// separators or ".." are refused, so a template can never reach a file elsewhere.
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QList>
#include <QStringList>

class TReportPictureFolders
{
public:
    /// Folders in search order; missing folders are skipped.
    void SetFolders(const QStringList &folders);
    const QStringList &Folders() const { return FFolders; }

    /// Lists the folders again and forgets loaded pictures (once per run, so that files
    /// added meanwhile are found).
    void Rescan();
    /// The full path of the picture file, empty when there is none or the name is not allowed.
    QString FindFile(const QString &name);
    /// The picture of that name; a null image when there is none or it cannot be read.
    QImage Picture(const QString &name);

private:
    QStringList FFolders;
    QList<QFileInfo> FEntries;
    QHash<QString, QImage> FLoaded; // by file path
    bool FScanned = false;
};
