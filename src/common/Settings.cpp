#include "common/Settings.h"

#include "common/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// A settings file that exists must be a readable regular file of UTF-8 text,
// as written by QSettings; anything else may have lost the password.
static bool isReadableText(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    Q_UNUSED(text);
    return !utf8.hasError();
}

StoredPassword storedPassword()
{
    using State = StoredPassword::State;
    if (!isReadableText(fileName()))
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

bool setPasswordHash(const QByteArray &hash)
{
    if (!PrivateFile::prepare(fileName()))
        return false;
    const auto settings = store();
    settings->setValue(PasswordHashKey, QString::fromLatin1(hash));
    settings->sync();
    return settings->status() == QSettings::NoError;
}

bool resetPassword()
{
    if (!PrivateFile::prepare(fileName()))
        return false;
    const auto settings = store();
    settings->remove(PasswordHashKey);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

void tightenFiles()
{
    PrivateFile::tighten(fileName());
    PrivateFile::tighten(registryFile());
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
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Windows\\Calc.exe");
#else
    const QString path = store()->value(CalculatorKey).toString();
    return path.isEmpty() ? firstInstalledCalculator() : path;
#endif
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
