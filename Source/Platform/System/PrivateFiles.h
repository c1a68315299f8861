#pragma once
// Folders and files that only their owner may read: mode 0700 for folders, 0600 for files.
#include <QString>

/// Creates the folder and every missing folder above it with mode 0700; folders that exist
/// keep their mode. False when the folder does not exist afterwards.
bool CreatePrivateFolder(const QString &path);
/// Gives an existing folder of this user mode 0700; a folder of another user or a link is
/// left as it is. False when the mode could not be set.
bool RestrictFolder(const QString &path);
/// Gives a file mode 0600. False when the mode could not be set (a file of another user).
bool RestrictFile(const QString &path);
/// Creates path as a new, empty file of mode 0600: never an existing file, never through a
/// link. With forFolderGroup, a file in a folder whose group may write there is given that group
/// and mode 0660, so that another account of the group (a database server's) can write into it;
/// where it cannot get that group it stays 0600. False when the file could not be created.
bool CreatePrivateFile(const QString &path, bool forFolderGroup = false);
