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
