#pragma once
#include <QString>
#include <optional>

namespace clb::store {

// What tells a file's bytes apart without reading them: device, inode, size,
// and the times of the last change of content and of the inode, to the
// nanosecond. Any write, truncation, replacement or restored time changes it.
struct FileStamp {
    QString text;
    static std::optional<FileStamp> of(const QString& path);
    bool operator==(const FileStamp&) const = default;
};

// The archives this program closed cleanly, each with its stamp at that
// moment, in a small private file of the program's folder. An archive whose
// stamp is unchanged is as the program left it, and need not be read through
// to be trusted on the next opening.
class CleanArchives {
public:
    explicit CleanArchives(QString file) : file_(std::move(file)) {}
    bool isClean(const QString& archive) const;
    // Records the archive's stamp now (after a clean close).
    void remember(const QString& archive) const;
    // Drops it: the archive is read through at its next opening.
    void forget(const QString& archive) const;

private:
    void keep(const QString& archive, bool withStamp) const;
    QString file_;
};

} // namespace clb::store
