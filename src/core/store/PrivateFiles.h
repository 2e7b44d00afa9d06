#pragma once
#include <QString>

namespace clb::store {

// The books are personal: archives, backups, attachments and the folders that
// hold them are readable by their owner only (0600 files, 0700 folders),
// whatever the umask. The modes are set explicitly after creation because the
// umask may strip bits from the mode asked at creation time.

// Makes the folder and any missing parent; each folder it creates is 0700
// (folders that already existed keep their mode). True when the folder exists.
bool makePrivateDir(const QString& path);
// Sets an existing file to 0600.
bool makePrivateFile(const QString& path);
// Creates a new, empty file of mode 0600; false when it exists or cannot be made.
bool createPrivateFile(const QString& path);
// Copies a folder tree (files and sub-folders) to a new place, each copy
// private; false at the first failure (the caller removes the partial copy).
bool copyTreePrivate(const QString& from, const QString& to);
// Flushes a file's data to the disk; a folder's entries for a folder path.
bool syncPath(const QString& path);

} // namespace clb::store
