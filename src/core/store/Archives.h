#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

namespace clb::store::archives {

// The archive files (*.clb) directly inside the archive folder, full paths,
// by name; folders and sub-folders are left out.
QStringList list(const QString& archiveDir);

// The caption of an archive in the list: its file name with the first ".clb" removed.
QString displayName(const QString& path);

// The characters the name field discards as they are typed or pasted.
QString stripForbidden(const QString& typed);

enum class NameProblem { None, Blank, Invalid };
// A name is refused when blank after trimming, or made only of dots, or when
// it holds a path separator or any discarded character.
NameProblem checkName(const QString& name);

// archiveDir + "/" + name + ".clb"
QString pathFor(const QString& archiveDir, const QString& name);

// The proposed backup name: "Casa.clb" on 5/3/2026 gives "Casa_5-3-2026".
QString backupName(const QString& fileName, const QDate& today);

// Moves the archive file to newPath; on success also renames its attachments
// folder (same folder, file name without extension), ignoring a failure there.
bool rename(const QString& oldPath, const QString& newPath);
// Copies the archive file to newPath, never replacing an existing file.
bool duplicate(const QString& path, const QString& newPath);

} // namespace clb::store::archives