#include "common/Settings.h"

#include "common/PrivateFile.h"
#include "common/WriteLock.h"
#include "platform/System.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

namespace velmorath::Settings {

QString fileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/velmorath/velmorath.conf");
}

std::unique_ptr<QSettings> store()
{
    return std::make_unique<QSettings>(fileName(), QSettings::IniFormat);
}

namespace {

const QByteArray PasswordSection = "[password]";
const QByteArray HashName = "hash";

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    Q_UNUSED(text);
    return !utf8.hasError();
}

// Bytes that are not UTF-8 are borne in the values of other settings (a
// path in a local 8-bit encoding, say): QSettings reads the rest of the file
// all the same. Anywhere else they may hide or break the password's setting.
bool passwordReadable(const QByteArray &bytes)
{
    QByteArray section;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.trimmed().startsWith('['))
            section = line.trimmed();
        if (isUtf8(line))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (section.isEmpty() || section == PasswordSection || equals < 0 ||
            !isUtf8(line.left(equals)))
            return false;
    }
    return true;
}

// A settings file that exists must be a readable regular file in which the
// password's setting can be told; anything else may have lost the password.
bool isReadable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return file.error() == QFileDevice::NoError && passwordReadable(bytes);
}

bool isHashLine(const QByteArray &line)
{
    const qsizetype equals = line.indexOf('=');
    return equals > 0 && line.left(equals).trimmed() == HashName;
}

// The settings' bytes with the password's lines taken out and, unless hash
// is empty, its one line put where the first stood (or at the head of the
// password's section, or in a new section at the end). Nothing else changes.
QByteArray withPassword(const QByteArray &bytes, const QByteArray &hash)
{
    QList<QByteArray> lines = bytes.split('\n');
    const QByteArray newLine = "hash=\"" + hash + '"';
    qsizetype header = -1; // of the first password section
    bool placed = hash.isEmpty(), inPassword = false, continued = false;
    for (qsizetype i = 0; i < lines.size();) {
        const QByteArray line = lines.at(i);
        const bool cr = line.endsWith('\r');
        const QByteArray text = cr ? line.chopped(1) : line;
        if (continued) { // the rest of a value taken out
            continued = text.endsWith('\\');
            lines.removeAt(i);
            continue;
        }
        if (text.trimmed().startsWith('[')) {
            inPassword = text.trimmed() == PasswordSection;
            if (inPassword && header < 0)
                header = i;
        } else if (inPassword && isHashLine(text)) {
            continued = text.endsWith('\\');
            if (placed) {
                lines.removeAt(i);
                continue;
            }
            lines[i] = newLine + (cr ? "\r" : "");
            placed = true;
        }
        ++i;
    }
    if (!placed && header >= 0) {
        lines.insert(header + 1, newLine + (lines.at(header).endsWith('\r') ? "\r" : ""));
        placed = true;
    }
    QByteArray out = lines.join('\n');
    if (placed)
        return out;
    if (!out.isEmpty())
        out += out.endsWith('\n') ? "\n" : "\n\n";
    return out + PasswordSection + '\n' + newLine + '\n';
}

// Applies the change to the settings file under the settings' lock; empty
// hash removes the setting.
WriteResult writePassword(const QByteArray &hash, QString *busyText)
{
    const QString path = fileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
    WriteLock lock(path);
    switch (lock.take()) {
    case WriteLock::Result::Taken:
        break;
    case WriteLock::Result::Busy:
        if (busyText)
            *busyText = lock.busyText();
        return WriteResult::Busy;
    case WriteLock::Result::Failed:
        return WriteResult::Failed;
    }
    const QFileInfo info(path);
    if (hash.isEmpty() && !info.exists() && !info.isSymLink())
        return WriteResult::Written; // nothing to take out
    if (info.isSymLink()) {
        // Written through; the target's permissions are the user's choice.
        if (!info.isFile())
            return WriteResult::Failed;
    } else if (!PrivateFile::prepare(path)) {
        return WriteResult::Failed;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return WriteResult::Failed;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return WriteResult::Failed;
    in.close();

    const QByteArray changed = withPassword(bytes, hash);
    if (changed != bytes) {
        // A link's target is replaced, keeping its permissions; the link stays.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return WriteResult::Failed;
        if (out.write(changed) != changed.size()) {
            out.cancelWriting();
            return WriteResult::Failed;
        }
        if (!out.commit())
            return WriteResult::Failed;
    }
    const StoredPassword stored = storedPassword();
    const bool readBack =
        hash.isEmpty() ? stored.state == StoredPassword::State::Missing
                       : stored.state == StoredPassword::State::Present && stored.hash == hash;
    return readBack ? WriteResult::Written : WriteResult::Failed;
}

} // namespace

StoredPassword storedPassword()
{
    using State = StoredPassword::State;
    if (!isReadable(fileName()))
        return {State::Damaged, {}};
    const auto settings = store();
    if (settings->status() != QSettings::NoError)
        return {State::Damaged, {}};
    if (!settings->contains(PasswordHashKey))
        return {State::Missing, {}};
    // Written as a quoted string; anything else (a list, a byte array, a
    // number) was not.
    const QVariant value = settings->value(PasswordHashKey);
    if (value.typeId() != QMetaType::QString)
        return {State::Damaged, {}};
    return {State::Present, value.toString().toUtf8()};
}

WriteResult setPasswordHash(const QByteArray &hash, QString *busyText)
{
    if (hash.isEmpty())
        return WriteResult::Failed;
    return writePassword(hash, busyText);
}

WriteResult resetPassword(QString *busyText)
{
    return writePassword(QByteArray(), busyText);
}

void tightenFiles()
{
    for (const QString &path : {fileName(), registryFile()}) {
        if (!QFileInfo(path).isSymLink())
            PrivateFile::tighten(path);
    }
}

QString authorEmail()
{
    const QString email = store()->value(AuthorEmailKey).toString().trimmed();
    return email.isEmpty() ? DefaultAuthorEmail : email;
}

QStringList knownCalculators()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
            QStringLiteral("mate-calc"),        QStringLiteral("galculator"),
            QStringLiteral("qalculate-qt"),     QStringLiteral("qalculate-gtk"),
            QStringLiteral("speedcrunch"),      QStringLiteral("xcalc")};
}

static QString firstInstalledCalculator()
{
    for (const QString &name : knownCalculators()) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    // None installed: name the first one, so that the button reports it missing.
    return QStringLiteral("/usr/bin/") + knownCalculators().constFirst();
}

QString calculatorPath()
{
    if (const char *fixed = System::fixedCalculator())
        return QString::fromLatin1(fixed);
    const QString path = store()->value(CalculatorKey).toString();
    return path.isEmpty() ? firstInstalledCalculator() : path;
}

QString defaultDriveCFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/velmorath/drive_c");
}

QString driveCFolder()
{
    const QString folder = store()->value(DriveCKey).toString();
    return folder.isEmpty() ? defaultDriveCFolder() : QDir::cleanPath(folder);
}

QString registryFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/velmorath/HKEY_CURRENT_USER.reg");
}

QString documentCopiesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/velmorath/copias");
}

} // namespace velmorath::Settings
