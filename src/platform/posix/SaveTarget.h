#pragma once

#include <QString>
#include <sys/stat.h>

namespace velmorath::SaveTarget {

// Where a name chosen for a save leads. Symbolic links are followed in user
// space, so the kernel's protection of links in sticky world-writable folders
// (fs.protected_symlinks) never applies by itself: its rule is applied here.
enum class Found {
    File,    // path names the file to write (not itself a link)
    Missing, // path names nothing yet
    Refused, // a link another user planted in a sticky world-writable folder
    Failed   // the name could not be followed (a loop, a lost folder)
};

struct Target {
    Found found = Found::Failed;
    QString path;
};

Target resolve(const QString &fileName);

// Exclusive advisory lock (flock) on an open file or folder, released when
// the object goes. Two saves of one file, in one program or two, never
// interleave.
class Lock {
public:
    Lock() = default;
    ~Lock();
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

    // Opens path (never through a link) and waits for the lock, for as long
    // as waitMs at most. Once locked, path must still name the file opened:
    // a save that replaced it meanwhile is followed to the new file.
    bool lockFile(const QByteArray &path, int waitMs);
    bool lockFolder(const QByteArray &path, int waitMs);

    int fd() const { return fd_; }
    const struct stat &status() const { return status_; }
    // The file is locked by someone else (the wait ran out).
    bool busy() const { return busy_; }

private:
    void release();

    int fd_ = -1;
    struct stat status_ {};
    bool busy_ = false;
};

// How long a save waits for another save of the same file, the window
// standing still meanwhile: a save of 50 MB takes about a second.
constexpr int LockWaitMs = 2000;

} // namespace velmorath::SaveTarget
