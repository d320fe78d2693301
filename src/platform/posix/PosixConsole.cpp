#include "platform/Console.h"

#include <QByteArray>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace velmorath::Console {

bool interactive()
{
    return isatty(STDIN_FILENO);
}

QString readLine()
{
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line);
}

QString readSecret(const QString &prompt)
{
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    // Echo is off before the prompt shows: nothing typed after it is seen.
    message(prompt);
    const QString line = readLine();
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // The Enter typed was not echoed either.
    message(QStringLiteral("\n"));
    return line;
}

void message(const QString &text)
{
    std::cerr << text.toLocal8Bit().toStdString() << std::flush;
}

} // namespace velmorath::Console
