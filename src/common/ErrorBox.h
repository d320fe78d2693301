#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

class QWidget;

namespace velmorath {

// The program's title: captions of the error box and of plain messages.
inline const QString AppTitle = QStringLiteral("|§Velmorath§|");

// An error that ends the command raising it and reaches the user through the
// error box. Carries its text as the user will read it.
class CommandError : public std::runtime_error {
public:
    explicit CommandError(const QString &text) : std::runtime_error(text.toStdString()), text_(text)
    {
    }
    const QString &text() const { return text_; }

private:
    QString text_;
};

// Ends a command the user stopped (Cancelar in its progress window): what it
// began is undone and nothing is reported.
class CommandCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "cancelled"; }
};

namespace ErrorBox {

// Appends a full stop unless the text's last character sorts at or below ".",
// so texts ending in ".", "!" or a blank keep their end.
QString withFullStop(const QString &text);

// The one place where errors meet the user: stop icon, program title, OK.
void showError(const QString &text);

// A plain message: program title, no icon, OK.
void showMessage(const QString &text);

// Runs a command; an error leaving it is shown in the error box and what the
// command did before the error stays done. A cancelled command ends quietly.
void run(const std::function<void()> &command);

} // namespace ErrorBox

} // namespace velmorath
