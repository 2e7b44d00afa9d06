#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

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
// What the user is told about a refused name (empty for None).
QString nameProblemText(NameProblem problem);

// archiveDir + "/" + name + ".clb"
QString pathFor(const QString& archiveDir, const QString& name);

// The proposed backup name: "Casa.clb" on 5/3/2026 gives "Casa_5-3-2026".
QString backupName(const QString& fileName, const QDate& today);

// The attachments folder of an archive: the archive's folder + the file name
// without ".clb" (Casa.clb -> Casa). Empty when the file name cannot give a
// folder of its own inside the archive folder: it must be "<name>.clb" with a
// name checkName accepts.
QString attachmentsFolder(const QString& archivePath);
// Whether a file name ("Casa.clb") is one an archive may have.
bool isArchiveFileName(const QString& fileName);
// The rollback journal the engine keeps beside the archive during a save.
QString journalOf(const QString& archivePath);

// Opens the archive through the engine when a journal lies beside it, so a
// save interrupted by a crash is rolled back into the file; a journal left
// over afterwards is stale and removed. True when the archive file can be
// handled as a plain file.
bool settle(const QString& path);

// Whether another program has the archive open: the host of the one that
// writes it (empty when it cannot be told, as for a program that only reads);
// nullopt when none has.
std::optional<QString> openElsewhere(const QString& path);
// "L'archivio \"Casa.clb\" è aperto da un altro programma su <host>: non può
// essere <what>." for the refusals below.
QString inUseRefusal(const QString& path, const QString& host, const QString& what);

// Every action below settles the archive first and never copies the bytes of
// a file that may hold an unfinished save: copies go through the engine into a
// private temporary file that then takes its place in one rename, so a failure
// leaves the destination as it was. An archive that is renamed, deleted or
// replaced is locked for the time of it, and left alone (false) while another
// program has it open.

// Moves the archive to newPath (never replacing a file) with its attachments
// folder; refused when that folder would collide with an existing one.
bool rename(const QString& oldPath, const QString& newPath);
// Copies the archive and its attachments to newPath, never replacing a file.
bool duplicate(const QString& path, const QString& newPath, QString* why = nullptr);
// Copies the archive to target (replacing it) and its attachments into the
// folder beside target named as target without ".clb" (always made, empty
// when there are none, so a restore tells it from an older plain backup).
// When the archive cannot be read (in use, damaged, disk full) `why` says so.
// With pagesPerStep > 0 the engine copies that many pages at a time, so a
// program writing the archive meanwhile waits for a step, not the whole copy.
bool backup(const QString& path, const QString& target, QString* why = nullptr, int pagesPerStep = -1);
// Puts a backup in place as destination (replacing it, its stale journal
// first). A backup with its attachments folder replaces the archive's
// attachments; an older plain backup leaves them as they are.
bool restore(const QString& backupPath, const QString& destination);
// Deletes the archive, its journal and its attachments folder.
bool remove(const QString& path);
// Whether the archive has an attachments folder with anything in it.
bool hasAttachments(const QString& path);

} // namespace clb::store::archives
