#pragma once
// Shared by the formatting tests: readers of the text area's formatting and
// the steps of its dialogs (the window is the main window fixture's).

#include "TestSupport.h"
#include "formatting/ColourDialog.h"
#include "formatting/FontDialog.h"
#include "mainwindow/Editor.h"
#include "textarea/RichEdit.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace velmorath::test {

inline QFont textFont(const TForm1 &form)
{
    return form.RichE->font();
}

inline QColor textColour(const TForm1 &form)
{
    return form.RichE->palette().color(QPalette::Text);
}

inline QColor backgroundColour(const TForm1 &form)
{
    return form.RichE->palette().color(QPalette::Base);
}

// The four style flags as a string "BIUS", "-" where a flag is off.
inline QString styleOf(const QFont &font)
{
    QString flags;
    flags += font.bold() ? QLatin1Char('B') : QLatin1Char('-');
    flags += font.italic() ? QLatin1Char('I') : QLatin1Char('-');
    flags += font.underline() ? QLatin1Char('U') : QLatin1Char('-');
    flags += font.strikeOut() ? QLatin1Char('S') : QLatin1Char('-');
    return flags;
}

// Presses a dialog's OK or Cancel button with the mouse.
inline void pressDialogButton(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QPushButton *button = buttons->button(which);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types a colour into the colour dialog's HTML field, as a user may.
inline void typeColour(QWidget *dialog, const QColor &colour)
{
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
        if (qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            continue;
        edit->selectAll();
        QTest::keyClicks(edit, colour.name());
        QTest::keyClick(edit, Qt::Key_Tab);
        return;
    }
    QFAIL("the colour dialog has no HTML field");
}

// Clicks an entry of one of the font dialog's lists: 0 faces, 1 styles,
// 2 sizes.
inline void clickFontList(QWidget *dialog, int list, const QString &entry)
{
    const QList<QListView *> lists = dialog->findChildren<QListView *>();
    QCOMPARE(lists.size(), 3);
    QListView *view = lists.at(list);
    const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
                                                       entry, 1, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(entry));
    view->scrollTo(found.first());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(found.first()).center());
}

// Runs a command that opens a modal dialog; answer handles the dialog.
template <typename Command>
bool runWithDialog(Command command, std::function<void(QWidget *)> answer)
{
    auto seen = std::make_shared<bool>(false);
    whenModalOpens([seen, answer](QWidget *dialog) {
        *seen = true;
        answer(dialog);
    });
    command();
    return *seen;
}

} // namespace velmorath::test
