/*
 * Reads and writes the program's settings in an INI file and works out its paths, with defaults
 * for values that are not set. Functions that need the file open a temporary QSettings through
 * store, so no settings object is held between calls, and a change is written out at the latest
 * when that temporary is destroyed at the end of the statement.
 */
#include "Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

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

QByteArray passwordHash()
{
    return store()->value(PasswordHashKey).toByteArray();
}

void setPasswordHash(const QByteArray &hash)
{
    // Stored as a string because QSettings would wrap a QByteArray in "@ByteArray(...)" in the
    // file.
    store()->setValue(PasswordHashKey, QString::fromLatin1(hash));
}

void resetPassword()
{
    store()->remove(PasswordHashKey);
}

QString authorEmail()
{
    // Trimming makes a value of spaces alone count as unset.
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
        // The list order is the preference: with kcalc and xcalc both on the search path, kcalc is
        // chosen.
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
    // The stored calculator setting is not consulted on Windows.
    return QStringLiteral("C:\\Windows\\Calc.exe");
#else
    const QString path = store()->value(CalculatorKey).toString();
    // A stored path is returned as it stands; the search runs anew on each call without one.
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
    // Cleaning turns "/srv//c/../d/" into "/srv/d".
    return folder.isEmpty() ? defaultDriveCFolder() : QDir::cleanPath(folder);
}

QString registryFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/velmorath/HKEY_CURRENT_USER.reg");
}

} // namespace velmorath::Settings
