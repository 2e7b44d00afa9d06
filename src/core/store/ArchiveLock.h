#pragma once
#include <QString>
#include <optional>

namespace clb::store {

// The advisory lock that tells programs about each other on one archive. It
// lives in a file beside the archive ("Casa.clb.lock"), never on the archive:
// the engine's own locks on the archive are dropped when any descriptor of
// that file is closed. The locks are held by the open file, not the process,
// so they end with the program however it ends (a lock file left by a dead
// program blocks nobody), and two openings in one process see each other.
//
// Byte 0 is the writer's, byte 1 is shared by every program that has the
// archive open; the writer keeps its host name and process in the file.
class ArchiveLock {
public:
    enum class Mode {
        Write,       // the one program that may write; readers may come and go
        Read,        // a program that only reads: never creates the lock file
        Exclusive,   // nobody else has it open (delete, rename, restore over it)
    };

    ArchiveLock() = default;
    ~ArchiveLock() { release(); }
    ArchiveLock(const ArchiveLock&) = delete;
    ArchiveLock& operator=(const ArchiveLock&) = delete;

    // Takes the lock; false when another program holds one that excludes it
    // (holder() then names its host when a writer holds it) or when the lock
    // file cannot be made (error() says why).
    bool acquire(const QString& archivePath, Mode mode);
    // Lets the lock go; the lock file goes too when nobody else holds it.
    void release();
    bool held() const { return fd_ >= 0; }

    // The host of the program that holds the archive; empty when unknown (a
    // program that only reads, or one that wrote nothing yet).
    QString holder() const { return holder_; }
    QString error() const { return error_; }

    static QString fileOf(const QString& archivePath);
    // The host of the program that has the archive open for writing, without
    // making or changing any file: nullopt when none has (an empty host when it
    // cannot be told).
    static std::optional<QString> writerOf(const QString& archivePath);

private:
    int fd_ = -1;
    QString path_;
    QString holder_;
    QString error_;
};

// "aperto da un altro programma su <host>": the words every window and the
// command-line tool use for an archive another program holds.
QString heldElsewhere(const QString& host);

} // namespace clb::store
