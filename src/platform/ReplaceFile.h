#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

namespace velmorath::ReplaceFile {

// Replacing a file's content with the system's own means, so that a failure
// never loses the old content and success means every byte has reached the
// disk.
//
// On POSIX systems the file keeps its identity: owner, group, mode and hard
// links; a symbolic link is written through to its target, except one that
// another user planted in a sticky world-writable folder. The file is locked
// (flock) for the whole save, so two saves of it, in one program or two, take
// turns. When a new file with the same owner, group and mode can be made
// beside it and nothing else names it (one link, no extended attributes), the
// new content is written there, without the access list the folder would
// give it, synced and renamed over the old file. Otherwise the file is
// rewritten in place: the room for the new content is reserved first, a
// complete copy of the old content is kept beside (or, in a folder that may
// not be written, in the backup folder) and synced, and the copy is removed
// only once the new content is synced. A failure part-way writes the old
// content back.
//
// On Windows the new content is written unbuffered beside the file and
// renamed over it (QSaveFile).
enum class Result {
    Written,
    CannotOpen,    // the file could not be opened or created for writing, or
                   // another save held it too long
    NotWritten,    // failed or refused; the old content is intact
    CopyKept,      // failed and the old content could not be written back:
                   // it is in the copy's path
    NotConfirmed,  // the new content is in place but the disk did not confirm it
    CopyNotRemoved // written, but the copy of the old content stays
};

// The names of the files a save leaves beside the file while it runs; the
// caller chooses them.
struct CopyNames {
    QString tempPrefix;    // the new content of a file replaced whole
    QString partialPrefix; // a copy of the old content, while it is written
    // The copy once whole and on disk, from the six characters that follow
    // the partial prefix and the file's name.
    std::function<QString(const QString &unique, const QString &fileName)> whole;
};

struct Request {
    QString fileName;
    // Receives the copy of the old content when the file's own folder may not
    // be written.
    QString backupFolder;
    CopyNames names;
};

// The new content: its exact size, and a producer that hands its bytes in
// order, in pieces, to a sink, so that they need not be whole in memory. The
// sink returns false when a piece could not be written; the producer then
// stops and returns false, as it does when it cannot go on itself.
struct Content {
    using Sink = std::function<bool(QByteArrayView piece)>;
    qint64 size = 0;
    std::function<bool(const Sink &sink)> produce;

    static Content of(const QByteArray &bytes)
    {
        return {bytes.size(), [bytes](const Sink &sink) { return sink(QByteArrayView(bytes)); }};
    }
};

// copyPath receives where the old content was kept after CopyKept or
// CopyNotRemoved. Content that does not come to exactly its size is not
// written.
Result replace(const Request &request, const Content &content, QString &copyPath);

// The full path of the file a kept copy was made of, as the save recorded it
// with the copy; empty where the file system keeps no such record.
QString originOf(const QString &copy);

} // namespace velmorath::ReplaceFile
