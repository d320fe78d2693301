#include "document/SaveCopies.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace velmorath::SaveCopies {

namespace {

constexpr int NameLimit = 255;
constexpr int UniqueLength = 6;
const char *const OriginAttribute = "user.velmorath.origem";

// When this program started: leftovers older than that belong to no save
// that is still running in it.
const QDateTime programStart = QDateTime::currentDateTimeUtc();

// The start of name that fits in bytes, cut between characters.
QString fitting(const QString &name, int bytes)
{
    QString part = name;
    while (QFile::encodeName(part).size() > bytes)
        part.chop(part.size() >= 2 && part.back().isLowSurrogate() ? 2 : 1);
    return part;
}

QString origin(const QString &copy)
{
#ifdef Q_OS_UNIX
    QByteArray value(4096, Qt::Uninitialized);
    const ssize_t got = ::getxattr(QFile::encodeName(copy).constData(), OriginAttribute,
                                   value.data(), size_t(value.size()));
    return got > 0 ? QFile::decodeName(value.left(got)) : QString();
#else
    Q_UNUSED(copy);
    return QString();
#endif
}

// Whole copies in folder whose name and recorded origin fit path.
QStringList copiesIn(const QString &folder, const QString &path)
{
    const QString tail =
        wholeCopyName(QString(), QFileInfo(path).fileName()).mid(WholePrefix.size() + UniqueLength);
    const qsizetype length = WholePrefix.size() + UniqueLength + tail.size();
    QStringList found;
    const auto entries = QDir(folder).entryInfoList(
        {WholePrefix + QLatin1Char('*')},
        QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System, QDir::Time | QDir::Reversed);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name.size() != length || !name.endsWith(tail))
            continue;
        const QString from = origin(entry.absoluteFilePath());
        if (from.isEmpty() || from == path)
            found << entry.absoluteFilePath();
    }
    return found;
}

} // namespace

QString wholeCopyName(const QString &unique, const QString &fileName)
{
    const QString head =
        WholePrefix + unique.leftJustified(UniqueLength, u'X', true) + QLatin1Char('-');
    return head + fitting(fileName, NameLimit - int(QFile::encodeName(head).size()));
}

QStringList keptCopiesOf(const QString &path, const QString &copiesFolder)
{
    const QFileInfo info(path);
    const QString file = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    QStringList copies = copiesIn(QFileInfo(file).absolutePath(), file);
    if (QFileInfo(copiesFolder).isDir() &&
        QFileInfo(copiesFolder).canonicalFilePath() != QFileInfo(file).canonicalPath())
        copies += copiesIn(copiesFolder, file);
    return copies;
}

QString keptCopiesNotice(const QString &fileName, const QStringList &copies)
{
    if (copies.isEmpty())
        return QString();
    return QString::fromUtf8("Uma gravação do arquivo %1 não terminou. O conteúdo que ele tinha "
                             "antes está guardado em %2.")
        .arg(fileName, copies.join(QStringLiteral(", ")));
}

#ifdef Q_OS_UNIX

void recordOrigin(int fd, const QString &path)
{
    const QByteArray value = QFile::encodeName(path);
    ::fsetxattr(fd, OriginAttribute, value.constData(), size_t(value.size()), 0);
}

void sweep(const QString &folder)
{
    const auto entries = QDir(folder).entryInfoList(
        {TempPrefix + QLatin1Char('*'), PartialPrefix + QLatin1Char('*')},
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || entry.lastModified() >= programStart)
            continue;
        const QByteArray path = QFile::encodeName(entry.absoluteFilePath());
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A save holds its own files locked while it runs.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

bool makePrivateFolder(const QString &folder)
{
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(QFileInfo(parent).absolutePath()))
        return false;
    for (const QString &each : {parent, folder}) {
        const QByteArray path = QFile::encodeName(each);
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        if (st.st_uid == ::geteuid() && (st.st_mode & 077) && ::chmod(path.constData(), 0700) != 0)
            return false;
    }
    return true;
}

#else

bool makePrivateFolder(const QString &folder)
{
    return QDir().mkpath(folder);
}

#endif

} // namespace velmorath::SaveCopies
