// Sets the password of Velmorath's password window. The password is read
// from the terminal (twice, not echoed) or from one line of standard input,
// and only its salted hash is stored in the program's settings.
//
//   velmorath-password           set a new 7-character password
//   velmorath-password --reset   go back to the default password
#include "common/Settings.h"
#include "password/PasswordCheck.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

#ifndef _WIN32
#include <termios.h>
#include <unistd.h>
#endif

namespace {

bool fromTerminal()
{
#ifndef _WIN32
    return isatty(STDIN_FILENO);
#else
    return false;
#endif
}

std::string readSecret(const char *prompt)
{
    std::string line;
#ifndef _WIN32
    if (fromTerminal()) {
        std::cerr << prompt << std::flush;
        termios old{};
        tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::getline(std::cin, line);
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::cerr << '\n';
        return line;
    }
#endif
    (void)prompt;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The same settings file as the program's.
    QCoreApplication::setApplicationName(QStringLiteral("velmorath"));
    QCoreApplication::setOrganizationName(QStringLiteral("velmorath"));

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const std::string settingsFile = velmorath::Settings::fileName().toStdString();
    using velmorath::Settings::WriteResult;
    QString busyText;
    if (arguments == QStringList{QStringLiteral("--reset")}) {
        switch (velmorath::Settings::resetPassword(&busyText)) {
        case WriteResult::Written:
            std::cerr << "A senha voltou a ser a original.\n";
            return 0;
        case WriteResult::Busy:
            std::cerr << busyText.toStdString() << ".\n";
            return 1;
        case WriteResult::Failed:
            break;
        }
        std::cerr << "Não foi possível gravar " << settingsFile
                  << ". Apague ou renomeie esse arquivo e tente de novo.\n";
        return 1;
    }
    if (!arguments.isEmpty()) {
        std::cerr << "Uso: velmorath-password [--reset]\n";
        return 2;
    }

    const QString password = QString::fromStdString(readSecret("Nova senha (7 caracteres): "));
    if (velmorath::PasswordCheck::characterCount(password) != velmorath::PasswordCheck::Length) {
        std::cerr << "A senha deve ter exatamente 7 caracteres.\n";
        return 1;
    }
    if (fromTerminal() && QString::fromStdString(readSecret("Repita a senha: ")) != password) {
        std::cerr << "As senhas não conferem.\n";
        return 1;
    }
    switch (
        velmorath::Settings::setPasswordHash(velmorath::PasswordCheck::hash(password), &busyText)) {
    case WriteResult::Written:
        break;
    case WriteResult::Busy:
        std::cerr << busyText.toStdString() << ".\n";
        return 1;
    case WriteResult::Failed:
        std::cerr << "Não foi possível gravar " << settingsFile << ".\n";
        return 1;
    }
    std::cerr << "Senha gravada.\n";
    return 0;
}
