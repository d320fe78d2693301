#pragma once

#include "platform/ReplaceFile.h"

#include <QByteArray>
#include <QString>

namespace velmorath {

// Replaces the content of a document file so that a failure never loses the
// old content and success means every byte has reached the disk; the file
// keeps its identity where the system allows (see platform/ReplaceFile). The
// files a save leaves beside the file are named as SaveCopies says, and a
// copy of the old content that cannot go beside the file goes to the backup
// folder.
class FileReplacer {
public:
    using Result = ReplaceFile::Result;
    using Content = ReplaceFile::Content;

    FileReplacer(QString fileName, QString backupFolder);

    Result replace(const Content &content);
    Result replace(const QByteArray &bytes) { return replace(Content::of(bytes)); }

    // Where the old content was kept after CopyKept or CopyNotRemoved.
    QString copyPath() const { return copyPath_; }

private:
    QString fileName_;
    QString backupFolder_;
    QString copyPath_;
};

} // namespace velmorath
