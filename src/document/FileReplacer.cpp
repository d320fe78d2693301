/*
 * Ties a document's path and backup folder to the names SaveCopies gives temporary and kept
 * copies, then leaves the replacing to ReplaceFile, passing copyPath_ along for copyPath() to
 * report.
 */
#include "document/FileReplacer.h"
#include "document/SaveCopies.h"

#include <utility>

namespace velmorath {

FileReplacer::FileReplacer(QString fileName, QString backupFolder)
    : fileName_(std::move(fileName)), backupFolder_(std::move(backupFolder))
{
}

FileReplacer::Result FileReplacer::replace(const Content &content)
{
    const ReplaceFile::Request request{
        fileName_,
        backupFolder_,
        {SaveCopies::TempPrefix, SaveCopies::PartialPrefix, &SaveCopies::wholeCopyName}};
    return ReplaceFile::replace(request, content, copyPath_);
}

} // namespace velmorath
