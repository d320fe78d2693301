#pragma once

#include "platform/ReplaceFile.h"

#include <QString>

// The files a save leaves beside a file, as the POSIX replacement handles
// them.
namespace velmorath::KeptCopies {

// Keeps the file's full path with its copy, where the file system allows.
void recordOrigin(int fd, const QString &path);

// Removes temporary files and partial copies in folder that a save left
// before this program started. One a running save still holds is kept.
void sweep(const QString &folder, const ReplaceFile::CopyNames &names);

// Creates the folder of copies, readable by its owner only, and takes other
// users' access from one made earlier. False when it cannot be had.
bool makePrivateFolder(const QString &folder);

} // namespace velmorath::KeptCopies
