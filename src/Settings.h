#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <memory>

namespace velmorath::Settings {

// The program's settings live in the user's settings folder
// (~/.config/velmorath/velmorath.conf on Linux). Nothing writes them but the
// password tool; every value has a default.

// The settings file and the store on it (written when the store goes). The
// file is named explicitly: Qt's default location is shared with Qt's own
// dialogs, which the program keeps from writing (see Application).
QString fileName();
std::unique_ptr<QSettings> store();

// Salted hash of the password (ASCII upper case); empty means the default.
QByteArray passwordHash();
void setPasswordHash(const QByteArray &hash);
void resetPassword();

// The author's address shown in the About window and used by its mail link.
QString authorEmail();
inline const QString DefaultAuthorEmail = QStringLiteral("velmorath@example.com");

// The calculator started by the bottom bar's button.
QString calculatorPath();
// Desktop calculators looked for, in this order, when none is set.
QStringList knownCalculators();

// The folder that stands for "C:\" on systems without drive letters.
QString driveCFolder();
QString defaultDriveCFolder();

// The file that stands in for the HKEY_CURRENT_USER registry elsewhere.
QString registryFile();

// Setting names, for the documentation and the tests.
inline const QString PasswordHashKey = QStringLiteral("password/hash");
inline const QString AuthorEmailKey = QStringLiteral("about/email");
inline const QString CalculatorKey = QStringLiteral("calculator/path");
inline const QString DriveCKey = QStringLiteral("windows/drive_c");

} // namespace velmorath::Settings
