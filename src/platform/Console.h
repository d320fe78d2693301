#pragma once

#include <QString>

// The terminal of a command-line tool: a POSIX terminal, or a Windows
// console with its own code pages.
namespace velmorath::Console {

// Whether standard input is a terminal a user types into (not a pipe or a
// file).
bool interactive();

// Shows the prompt on standard error and reads one line from the terminal
// without showing what is typed.
QString readSecret(const QString &prompt);

// One line of standard input without its line end, decoded as what the
// system sends there.
QString readLine();

// Writes the text to standard error so that the terminal shows its accents.
void message(const QString &text);

} // namespace velmorath::Console
