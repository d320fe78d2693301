/*
 * Puts messages to the user in modal boxes and turns exceptions leaving a command into them.
 * Errors caught by run go through showError, which completes the punctuation, while plain messages
 * are shown unaltered; both end in showBox, which returns once the user has dismissed the box.
 */
#include "common/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <new>

namespace velmorath::ErrorBox {

QString withFullStop(const QString &text)
{
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

static void showBox(QMessageBox::Icon icon, const QString &text, const char *name)
{
    QMessageBox box(icon, AppTitle, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QString::fromLatin1(name));
    box.exec();
}

void showError(const QString &text)
{
    showBox(QMessageBox::Critical, withFullStop(text), "ErrorBox");
}

void showMessage(const QString &text)
{
    showBox(QMessageBox::NoIcon, text, "MessageBox");
}

void run(const std::function<void()> &command)
{
    // The specific types come before std::exception, their common base, which would otherwise
    // catch them first and show a cancelled command as an error.
    try {
        command();
    } catch (const CommandCancelled &) {
    } catch (const CommandError &error) {
        showError(error.text());
    } catch (const std::bad_alloc &) {
        showError(QString::fromUtf8("Memória insuficiente para concluir o comando"));
    } catch (const std::exception &error) {
        showError(QString::fromStdString(error.what()));
    }
}

} // namespace velmorath::ErrorBox
