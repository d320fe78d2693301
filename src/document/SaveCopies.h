#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmorath::SaveCopies {

// The files a save leaves beside a file while it runs, named by what they
// are. Every name fits the 255-byte limit of a name, however long the file's
// own name is.
//
// - ".~velmorath-temp-XXXXXX": the new content of a file replaced whole,
//   before it is renamed over the file.
// - ".~velmorath-copia-parcial-XXXXXX": a copy of the old content of a file
//   rewritten in place, while it is being written.
// - "~velmorath-copia-XXXXXX-NAME": that copy once whole and on disk; NAME is
//   the file's name (its start, for a long one), and the full path of the
//   file is kept with the copy (an extended attribute, where the file system
//   keeps them). It is removed when the save ends well; one left behind
//   holds the file's content from before a save that did not end.
inline const QString TempPrefix = QStringLiteral(".~velmorath-temp-");
inline const QString PartialPrefix = QStringLiteral(".~velmorath-copia-parcial-");
inline const QString WholePrefix = QStringLiteral("~velmorath-copia-");

// The name of the whole copy of fileName; unique is the XXXXXX part of its
// partial copy.
QString wholeCopyName(const QString &unique, const QString &fileName);

// The whole copies left of the file at path by saves that did not end, in
// its folder and in copiesFolder, oldest first.
QStringList keptCopiesOf(const QString &path, const QString &copiesFolder);

// What the user reads about them: empty when there are none.
QString keptCopiesNotice(const QString &fileName, const QStringList &copies);

} // namespace velmorath::SaveCopies
