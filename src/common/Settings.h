#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <memory>

namespace velmorath::Settings {

// The program's settings live in the user's settings folder
// (~/.config/velmorath/velmorath.conf on Linux). Nothing writes them but the
// password tool; every value has a default.

// What the settings hold for the password: nothing (the default password),
// a salted hash of its ASCII upper-cased form, or something damaged (a value
// of the wrong type, a settings file that is not readable text).
struct StoredPassword {
    enum class State { Missing, Present, Damaged };
    State state = State::Missing;
    QByteArray hash;
};
StoredPassword storedPassword();
// Sets or removes the password's one setting under the settings' lock file
// (QSettings' own, see WriteLock), leaving every other byte of the file as
// it was. A settings file that is a symbolic link is written through to its
// target, whose permissions stay as they are. Busy when another writer kept
// the lock (busyText then says which), Failed when the file could not be
// read or written, or does not read back as written.
enum class WriteResult { Written, Busy, Failed };
WriteResult setPasswordHash(const QByteArray &hash, QString *busyText = nullptr);
WriteResult resetPassword(QString *busyText = nullptr);

// The settings file and the store on it (written when the store goes); it is
// readable by its owner only. The file is named explicitly: Qt's default
// location is shared with Qt's own dialogs, which the program keeps from
// writing (see Application).
QString fileName();
std::unique_ptr<QSettings> store();
// Takes other users' permissions from the settings file and the registry
// stand-in, for files written before they were kept private. Symbolic links
// are left alone: their targets are the user's own business.
void tightenFiles();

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

// Where a save keeps the copy of a file's old content while it rewrites the
// file in place, when the file's own folder may not be written.
QString documentCopiesFolder();

// Setting names, for the documentation and the tests.
inline const QString PasswordHashKey = QStringLiteral("password/hash");
inline const QString AuthorEmailKey = QStringLiteral("about/email");
inline const QString CalculatorKey = QStringLiteral("calculator/path");
inline const QString DriveCKey = QStringLiteral("windows/drive_c");

} // namespace velmorath::Settings
