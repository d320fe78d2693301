// Sets the password of Velmorath's password window. The password is read
// from the terminal (twice, not echoed) or from one line of standard input,
// and only its salted hash is stored in the program's settings.
//
//   velmorath-password           set a new 7-character password
//   velmorath-password --reset   go back to the default password
#include "common/Settings.h"
#include "password/PasswordCheck.h"
#include "platform/Console.h"

#include <QCoreApplication>

using velmorath::Console::message;

namespace {

// From a terminal the password is asked for without echo and twice; from a
// pipe or a file it is one line.
QString readPassword(const QString &prompt)
{
    if (velmorath::Console::interactive())
        return velmorath::Console::readSecret(prompt);
    return velmorath::Console::readLine();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The same settings file as the program's.
    QCoreApplication::setApplicationName(QStringLiteral("velmorath"));
    QCoreApplication::setOrganizationName(QStringLiteral("velmorath"));

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString settingsFile = velmorath::Settings::fileName();
    using velmorath::Settings::WriteResult;
    QString busyText;
    if (arguments == QStringList{QStringLiteral("--reset")}) {
        switch (velmorath::Settings::resetPassword(&busyText)) {
        case WriteResult::Written:
            message(QString::fromUtf8("A senha voltou a ser a original.\n"));
            return 0;
        case WriteResult::Busy:
            message(busyText + QString::fromUtf8(".\n"));
            return 1;
        case WriteResult::Failed:
            break;
        }
        message(QString::fromUtf8("Não foi possível gravar ") + settingsFile +
                QString::fromUtf8(". Apague ou renomeie esse arquivo e tente de novo.\n"));
        return 1;
    }
    if (!arguments.isEmpty()) {
        message(QString::fromUtf8("Uso: velmorath-password [--reset]\n"));
        return 2;
    }

    const QString password = readPassword(QString::fromUtf8("Nova senha (7 caracteres): "));
    if (velmorath::PasswordCheck::characterCount(password) != velmorath::PasswordCheck::Length) {
        message(QString::fromUtf8("A senha deve ter exatamente 7 caracteres.\n"));
        return 1;
    }
    if (velmorath::Console::interactive() &&
        velmorath::Console::readSecret(QString::fromUtf8("Repita a senha: ")) != password) {
        message(QString::fromUtf8("As senhas não conferem.\n"));
        return 1;
    }
    switch (
        velmorath::Settings::setPasswordHash(velmorath::PasswordCheck::hash(password), &busyText)) {
    case WriteResult::Written:
        break;
    case WriteResult::Busy:
        message(busyText + QString::fromUtf8(".\n"));
        return 1;
    case WriteResult::Failed:
        message(QString::fromUtf8("Não foi possível gravar ") + settingsFile +
                QString::fromUtf8(".\n"));
        return 1;
    }
    message(QString::fromUtf8("Senha gravada.\n"));
    return 0;
}
