// Shared by the document, clipboard and caret tests: the main window as the
// user meets it, real files in a temporary folder, answers to its dialogs.
#pragma once

#include "TestSupport.h"
#include "common/ErrorBox.h"
#include "document/FileDialogs.h"
#include "mainwindow/Editor.h"
#include "textarea/RichEdit.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>
#include <optional>

namespace velmorath::test {

inline const QString Untitled = AppTitle + QStringLiteral(" - Sem nome");

inline QString titled(const QString &fileName)
{
    return AppTitle + QStringLiteral(" - ") + fileName;
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// What a file dialog offered when it opened, and how it ended.
struct FileDialogSeen {
    bool seen = false;
    QString title, folder, offeredName;
    int offeredFilter = 0;
    QStringList filterTexts;
    bool stayedOpen = false;
    std::optional<MessageCatcher> message;
};

// Names listed by a file dialog's view.
inline QStringList listedNames(QFileDialog *dialog)
{
    auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
    QStringList names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Waits until the dialog's list has stopped changing.
inline QStringList waitUntilListed(QFileDialog *dialog)
{
    QStringList names = listedNames(dialog);
    int steady = 0;
    for (int tries = 0; tries < 60 && steady < 3; ++tries) {
        QTest::qWait(30);
        const QStringList now = listedNames(dialog);
        steady = now == names ? steady + 1 : 0;
        names = now;
    }
    return names;
}

enum class Reply {
    Accept,       // type the name and press the accept button
    Cancel,       // cancel without typing
    TypeAndCancel // type the name, choose the filter, then cancel
};

// Answers the next file dialog like a user. chooseFilter (1-based, 0 for
// none) picks a file type from the list first. With catchMessageMs, the next
// message box within that time after the accept button (a refusal of the
// dialog or the command's error) is caught and closed. afterAccept runs once
// the dialog has closed, before the command goes on.
inline std::shared_ptr<FileDialogSeen>
answerFileDialog(const QString &typed, Reply reply = Reply::Accept, int chooseFilter = 0,
                 int catchMessageMs = 0, std::function<void()> afterAccept = {})
{
    auto seen = std::make_shared<FileDialogSeen>();
    whenModalOpens([=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        // The dialog fills in its list and selection from a worker thread;
        // a user types once it has settled.
        waitUntilListed(dialog);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        seen->seen = true;
        seen->title = dialog->windowTitle();
        seen->folder = dialog->directory().absolutePath();
        seen->offeredName = name->text();
        seen->offeredFilter = types->currentIndex() + 1;
        for (int i = 0; i < types->count(); ++i)
            seen->filterTexts << types->itemText(i);
        if (chooseFilter > 0) {
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Home);
            for (int i = 1; i < chooseFilter; ++i)
                QTest::keyClick(types, Qt::Key_Down);
        }
        if (reply == Reply::Cancel) {
            dialog->reject();
            return;
        }
        name->setFocus();
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Delete);
        name->insert(typed);
        if (reply == Reply::TypeAndCancel) {
            dialog->reject();
            return;
        }
        if (catchMessageMs > 0)
            seen->message.emplace(catchMessageMs);
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        for (QAbstractButton *button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                QTest::mouseClick(button, Qt::LeftButton);
                break;
            }
        }
        seen->stayedOpen = dialog->isVisible();
        if (afterAccept)
            afterAccept();
        if (seen->stayedOpen)
            dialog->reject();
    });
    return seen;
}

// The three edit flags; each menu item and its toolbar button must agree.
struct EditFlags {
    bool cut, copy, paste;
    bool operator==(const EditFlags &) const = default;
};

inline EditFlags editFlags(const TForm1 &form)
{
    [&] {
        QCOMPARE(form.Recortar1->isEnabled(), form.ToolButton7->isEnabled());
        QCOMPARE(form.Copiar1->isEnabled(), form.ToolButton6->isEnabled());
        QCOMPARE(form.Colar1->isEnabled(), form.ToolButton9->isEnabled());
    }();
    return {form.Recortar1->isEnabled(), form.Copiar1->isEnabled(), form.Colar1->isEnabled()};
}

inline char *toString(const EditFlags &flags)
{
    return qstrdup(QByteArray("cut=") + (flags.cut ? "on" : "off") + " copy=" +
                   (flags.copy ? "on" : "off") + " paste=" + (flags.paste ? "on" : "off"));
}

inline QString caretPanel(const TForm1 &form)
{
    return form.Status->panelText(2);
}

// A fresh main window, shown and exposed, for each test function.
class WindowFixture {
public:
    MainWindowFixture form;
    std::unique_ptr<QTemporaryDir> dir;

    bool start()
    {
        dir = std::make_unique<QTemporaryDir>();
        return form.open() && dir->isValid();
    }
    QString folder() const { return dir->path(); }
    QString path(const QString &name) const { return dir->filePath(name); }
    void stop()
    {
        form.close();
        dir.reset();
    }
};

} // namespace velmorath::test

namespace QTest {
template <> inline char *toString(const velmorath::test::EditFlags &flags)
{
    return velmorath::test::toString(flags);
}
} // namespace QTest
