#pragma once

#include <QByteArray>
#include <QString>

namespace velmorath {

namespace SaveTarget {
class Lock;
}

// Replaces the content of a file so that a failure never loses the old
// content and success means every byte has reached the disk. The file keeps
// its identity: owner, group, mode and hard links; a symbolic link is written
// through to its target, except one that another user planted in a sticky
// world-writable folder (see SaveTarget). The file is locked for the whole
// save, so two saves of it, in one program or two, take turns.
//
// When a new file with the same owner, group and mode can be made beside it
// and nothing else names it (one link, no extended attributes), the new
// content is written there, without the access list the folder would give
// it, synced and renamed over the old file. Otherwise
// the file is rewritten in place: the room for the new content is reserved
// first, a complete copy of the old content is kept beside (or, in a folder
// that may not be written, in the backup folder) and synced, and the copy is
// removed only once the new content is synced. A failure part-way writes the
// old content back.
class FileReplacer {
public:
    enum class Result {
        Written,
        CannotOpen,    // the file could not be opened or created for writing, or
                       // another save held it too long
        NotWritten,    // failed or refused; the old content is intact
        CopyKept,      // failed and the old content could not be written back:
                       // it is in copyPath()
        NotConfirmed,  // the new content is in place but the disk did not confirm it
        CopyNotRemoved // written, but the copy of the old content stays in copyPath()
    };

    // backupFolder receives the copy of the old content when the file's own
    // folder may not be written.
    FileReplacer(QString fileName, QString backupFolder);

    Result replace(const QByteArray &bytes);

    // Where the old content was kept after CopyKept or CopyNotRemoved.
    QString copyPath() const { return copyPath_; }

private:
    Result replaceByRename(const QByteArray &bytes, const SaveTarget::Lock &lock, bool &tried);
    Result rewriteInPlace(const QByteArray &bytes, const SaveTarget::Lock &lock);
    Result createNew(const QByteArray &bytes);

    QString fileName_;
    QString backupFolder_;
    QString target_;
    QString copyPath_;
};

} // namespace velmorath
