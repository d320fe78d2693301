// The command table: shortcut keys, routers, hints and the error box.
#include "TestSupport.h"

#include "common/ErrorBox.h"
#include "mainwindow/Editor.h"
#include "textarea/RichEdit.h"
#include "widgets/StatusLine.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <memory>

using namespace velmorath;

// Drives the main window's commands the way a user does, by key, toolbar button, menu and mouse,
// and checks which action runs and what it changes. A fresh window is opened for every test
// function and data row. Signal spies on the actions show what ran, while panel 0 of the status
// line shows which hint is current. Commands that open a modal dialog block until it closes, so
// the tests arrange the answer before they trigger the command. The last tests call the error box
// directly and read it through a message catcher.
class CommandsTest : public QObject {
    Q_OBJECT
    test::MainWindowFixture form;

    // Looks through all descendants by object name and gives null for an unknown one. Tests that
    // fetch a column called item have to write this->item, since the local variable hides the
    // method.
    QAction *item(const QString &name) { return form->findChild<QAction *>(name); }

    // The starting point of the hint tests: the pointer on Abrir's button
    // and its hint shown. On a loaded X server a warped pointer was once
    // not followed by any event within five seconds; the warp is made again
    // (by way of the status bar, so that it is a move) rather than trusted.
    bool pointerOnAbrir()
    {
        // The hint text in panel 0 is the proof that the pointer arrived, so it must match the
        // hint of that button exactly.
        const QString hint = QStringLiteral("Abre um arquivo.");
        // With three attempts of up to 3000 milliseconds each, a failing start takes about nine
        // seconds before the caller's check reports it.
        for (int attempt = 0; attempt < 3; ++attempt) {
            QTest::mouseMove(form->ToolButton2);
            if (QTest::qWaitFor([&] { return form->Status->panelText(0) == hint; }, 3000))
                return true;
            QTest::mouseMove(form->Status, QPoint(4, 4));
        }
        return false;
    }
    // Calls a router by name and says what came of it (routersRunTheirItemsCommand).
    QString runRouter(const QString &router, const QString &what)
    {
        const QByteArray name = router.toLatin1();
        // Quitting has an effect only inside a running event loop. The router is therefore queued
        // with a zero timer and runs once the loop below has started.
        if (what == QLatin1String("exit")) {
            bool found = false;
            QTimer::singleShot(0, form.get(),
                               [&] { found = QMetaObject::invokeMethod(form.get(), name); });
            // A watchdog ends the loop if the router does not.
            const test::LoopEnd end = test::execWithWatchdog(300);
            if (!found)
                return QStringLiteral("no handler ") + router;
            if (end.byWatchdog)
                return QStringLiteral("watchdog");
            return end.code == 0 ? QStringLiteral("ended") : QString::number(end.code);
        }
        // The lambda shares ownership of the string, so the string stays valid for as long as the
        // pending timer may still call the lambda.
        auto opened = std::make_shared<QString>();
        // A QPointer turns null when its timer is destroyed, so deleting it further down is
        // harmless whether or not the timer is still there.
        QPointer<QTimer> answer;
        if (what == QLatin1String("dialog"))
            answer = test::whenModalOpens([opened](QWidget *modal) {
                *opened = modal->objectName();
                static_cast<QDialog *>(modal)->reject();
            });
        // The call is made by name, as a string, and returns false when the window has no such
        // slot. That gives the "no handler" answer instead of a result that looks like a disabled
        // item.
        if (!QMetaObject::invokeMethod(form.get(), name))
            return QStringLiteral("no handler ") + router;
        delete answer.data(); // withdrawn when no dialog came (a disabled item)
        // The string is still empty if no dialog came up, which is what the rows expect for a
        // disabled item.
        if (what == QLatin1String("dialog"))
            return *opened;
        if (what == QLatin1String("style")) {
            // Four places stand for bold, italic, underline and strikeout, with a dash where the
            // style is off. Bold and italic together would read "BI--".
            const QFont font = form->RichE->font();
            return QString(font.bold() ? QLatin1Char('B') : QLatin1Char('-')) +
                   (font.italic() ? QLatin1Char('I') : QLatin1Char('-')) +
                   (font.underline() ? QLatin1Char('U') : QLatin1Char('-')) +
                   (font.strikeOut() ? QLatin1Char('S') : QLatin1Char('-'));
        }
        // The bar separates the clipboard from the document: "abc|" means that "abc" is on the
        // clipboard and the text is empty, as after a cut.
        if (what == QLatin1String("clipboard"))
            return QApplication::clipboard()->text() + QLatin1Char('|') +
                   form->RichE->toPlainText();
        return form->RichE->toPlainText();
    }

    // Only popup menus count here, so an action that sits directly in the menu bar gives null. The
    // steps that point at an item need the menu itself for its geometry and its highlight.
    QMenu *menuHolding(QAction *action)
    {
        for (QObject *holder : action->associatedObjects()) {
            if (auto *menu = qobject_cast<QMenu *>(holder))
                return menu;
        }
        return nullptr;
    }

private slots:
    // When this check fails, Qt Test doesn't run the test function for that row, so the tests may
    // use the window without checking it again.
    void init() { QVERIFY(form.open()); }
    void cleanup() { form.close(); }

    void menuItemsShowCaptionShortcutAndPicture_data()
    {
        // The text column is the raw caption with its ampersand and with the shortcut behind a
        // tab. The shortcut shown in the menu is part of this text.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("picture");
        QTest::newRow("Novo1") << "Novo1"
                               << "&Novo\tCtrl+A" << true;
        QTest::newRow("SalvarTudo1") << "SalvarTudo1"
                                     << "&Salvar Como" << true;
        QTest::newRow("Sair1") << "Sair1"
                               << "&Sair\tAlt+F4" << true;
        // This caption shows the same Ctrl+S as Salvar1. The key runs only Salvar1, which
        // ctrlSSavesAndLeavesUnderlineAlone checks.
        QTest::newRow("Sublinhado1") << "Sublinhado1"
                                     << "&Sublinhado\tCtrl+S" << true;
        QTest::newRow("Autor1") << "Autor1"
                                << "&Autor\tF1" << true;
        QTest::newRow("Padrao1") << "Padrao1"
                                 << "Barra de ferramentas Padrão" << false;
        QTest::newRow("Itlico1") << "Itlico1"
                                 << "&Itálico\tCtrl+I" << true;
        QTest::newRow("Pargrafo1") << "Pargrafo1"
                                   << "&Alinhamento" << false;
        QTest::newRow("Font1") << "Font1"
                               << "Font" << true;
        QTest::newRow("Sobre2") << "Sobre2"
                                << "Sobre:" << false;
    }
    void menuItemsShowCaptionShortcutAndPicture()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, picture);
        QAction *action = item(name);
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QCOMPARE(!action->icon().isNull(), picture);
    }

    void menuBarHoldsTheFiveMenusInOrder()
    {
        QStringList captions;
        for (QAction *action : form->menuBar()->actions())
            captions << action->text();
        // The actions come in the order in which the bar shows them, so moving a menu fails this
        // test just as renaming one does.
        QCOMPARE(captions, QStringList({"&Arquivo", "&Editar", "&Exibir", "&Formatar", "Sobre:"}));
    }

    void shortcutsReachTheFirstItemCarryingThem_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("opens"); // a modal dialog, a window or nothing
        // Ctrl+A starts a new document here; in a text area Qt would use it to select everything.
        // The menu's key goes before the meaning it has in the text area.
        QTest::newRow("Ctrl+A") << QKeyCombination(Qt::ControlModifier, Qt::Key_A) << "Novo1"
                                << "";
        QTest::newRow("Ctrl+B") << QKeyCombination(Qt::ControlModifier, Qt::Key_B) << "Abrir1"
                                << "dialog";
        QTest::newRow("Ctrl+S") << QKeyCombination(Qt::ControlModifier, Qt::Key_S) << "Salvar1"
                                << "dialog";
        QTest::newRow("Ctrl+P") << QKeyCombination(Qt::ControlModifier, Qt::Key_P) << "Imprimir1"
                                << "dialog";
        QTest::newRow("Ctrl+F") << QKeyCombination(Qt::ControlModifier, Qt::Key_F) << "Font"
                                << "dialog";
        QTest::newRow("Ctrl+N") << QKeyCombination(Qt::ControlModifier, Qt::Key_N) << "Negrito2"
                                << "";
        QTest::newRow("Ctrl+I") << QKeyCombination(Qt::ControlModifier, Qt::Key_I) << "Itlico1"
                                << "";
        QTest::newRow("Ctrl+T") << QKeyCombination(Qt::ControlModifier, Qt::Key_T) << "Tachado1"
                                << "";
        QTest::newRow("F1") << QKeyCombination(Qt::Key_F1) << "Autor1"
                            << "window";
    }
    void shortcutsReachTheFirstItemCarryingThem()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, item);
        QFETCH(QString, opens);
        QList<QAction *> all = form->findChildren<QAction *>();
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        // Spy number i belongs to action number i of the list, and the final loop relies on that.
        // The spies sit behind pointers because a QSignalSpy can't be copied into the vector.
        for (QAction *action : all)
            spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
        form->RichE->setFocus();
        const QString before = form->RichE->toPlainText();
        // This has to be arranged before the key is sent: the command runs inside keyClick and
        // does not return until its dialog is closed.
        if (opens == QLatin1String("dialog"))
            test::whenModalOpens([](QWidget *modal) { modal->close(); });
        QTest::keyClick(form->RichE, key.key(), key.keyboardModifiers());
        // The window for F1 isn't modal, so the key press returns and the new window is recognised
        // by having become the active one. It is closed here so that it doesn't stay open after
        // the row.
        if (opens == QLatin1String("window")) {
            QTRY_VERIFY(QApplication::activeWindow() != form.get());
            QApplication::activeWindow()->close();
        }
        for (size_t i = 0; i < spies.size(); ++i) {
            // The expected item must have been triggered exactly once, and no other action may
            // show a count of one. A key that runs a second item as well is caught this way.
            const bool expected = all[qsizetype(i)]->objectName() == item;
            QCOMPARE(spies[i]->count() == 1, expected);
        }
        // The key is consumed: the text area never sees it.
        QCOMPARE(form->RichE->toPlainText(), before);
    }

    void ctrlSSavesAndLeavesUnderlineAlone()
    {
        QSignalSpy save(form->Salvar1, &QAction::triggered);
        QSignalSpy underline(form->Sublinhado1, &QAction::triggered);
        test::whenModalOpens([](QWidget *modal) { modal->close(); }, 2000);
        QTest::keyClick(form->RichE, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(save.count(), 1);
        QCOMPARE(underline.count(), 0);
        // Looking at the spy alone would not be enough, because a check mark set from code changes
        // the state without emitting triggered.
        QVERIFY(!form->Sublinhado1->isChecked());
    }

    void disabledItemConsumesItsKey()
    {
        form->RichE->setPlainText(QStringLiteral("abc"));
        form->RichE->selectAll();
        // The item is disabled only after the text has been put in and selected, since changes to
        // the document can switch the edit commands on again.
        form->Copiar1->setEnabled(false);
        // The clipboard gets a known text first. If the key reached the text area, its built-in
        // copy would replace "antes" with "abc".
        QApplication::clipboard()->setText(QStringLiteral("antes"));
        QSignalSpy copy(form->Copiar1, &QAction::triggered);
        QTest::keyClick(form->RichE, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(copy.count(), 0);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("antes"));
    }

    void shortcutFromAnotherWindowRunsTheMainCommand()
    {
        QWidget other;
        auto *field = new QLineEdit(&other);
        other.show();
        other.activateWindow();
        // Keys count as coming from another window only once that window is active, and activation
        // can take a moment.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        field->setFocus();
        QSignalSpy open(form->Abrir1, &QAction::triggered);
        test::whenModalOpens([](QWidget *modal) { modal->close(); }, 2000);
        QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(open.count(), 1);
        // A line edit has its own paste on Ctrl+V. The field must stay empty, because the main
        // window's shortcut takes the key here too.
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(field->text().isEmpty());
    }

    void noShortcutWhileAModalDialogIsOpen()
    {
        QSignalSpy open(form->Abrir1, &QAction::triggered);
        QDialog dialog(form.get());
        auto *field = new QLineEdit(&dialog);
        bool answered = false;
        test::whenModalOpens([&](QWidget *modal) {
            QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
            // Without this flag the test could pass for the wrong reason: had the lambda never
            // run, no key would have been sent and the count would be 0 as well.
            answered = true;
            modal->close();
        });
        // The call blocks until the lambda closes the dialog, so the key is sent from inside the
        // dialog's own event loop while it is still modal.
        dialog.exec();
        QVERIFY(answered);
        QCOMPARE(open.count(), 0);
    }

    void routersRunTheirMenuItem_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("item");
        // Tells whether the command opens a modal dialog. The click on such a button returns only
        // after the dialog is closed, so the test must prepare its answer first.
        QTest::addColumn<bool>("dialog");
        QTest::newRow("ToolButton1") << "ToolButton1"
                                     << "Novo1" << false;
        QTest::newRow("ToolButton2") << "ToolButton2"
                                     << "Abrir1" << true;
        QTest::newRow("ToolButton3") << "ToolButton3"
                                     << "Salvar1" << true;
        QTest::newRow("ToolButton12") << "ToolButton12"
                                      << "Imprimir1" << true;
        QTest::newRow("N") << "N"
                           << "Negrito2" << false;
        QTest::newRow("I") << "I"
                           << "Itlico1" << false;
        QTest::newRow("S") << "S"
                           << "Sublinhado1" << false;
        QTest::newRow("T") << "T"
                           << "Tachado1" << false;
        QTest::newRow("FontBotao") << "FontBotao"
                                   << "Font" << true;
        QTest::newRow("SP") << "SP"
                            << "Cor1" << true;
    }
    void routersRunTheirMenuItem()
    {
        QFETCH(QString, button);
        QFETCH(QString, item);
        QFETCH(bool, dialog);
        QSignalSpy spy(this->item(item), &QAction::triggered);
        if (dialog)
            test::whenModalOpens([](QWidget *modal) { modal->close(); });
        QTest::mouseClick(form->findChild<QToolButton *>(button), Qt::LeftButton);
        // The count is polled, so the command may run during the click or a little later from the
        // event loop.
        QTRY_COMPARE(spy.count(), 1);
    }

    void routerDoesNothingWhileItsItemIsDisabled_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("item");
        QTest::newRow("ToolButton6") << "ToolButton6"
                                     << "Copiar1";
        QTest::newRow("ToolButton7") << "ToolButton7"
                                     << "Recortar1";
        QTest::newRow("ToolButton9") << "ToolButton9"
                                     << "Colar1";
    }
    void routerDoesNothingWhileItsItemIsDisabled()
    {
        QFETCH(QString, button);
        QFETCH(QString, item);
        auto *tool = form->findChild<QToolButton *>(button);
        // A disabled button would swallow the click and the router would never be called. Enabling
        // it by force makes the test depend on the router and the item alone.
        tool->setEnabled(true); // buttons and items keep separate states
        QVERIFY(!this->item(item)->isEnabled());
        QSignalSpy spy(this->item(item), &QAction::triggered);
        QTest::mouseClick(tool, Qt::LeftButton);
        QCOMPARE(spy.count(), 0);
    }

    // Each router, called as the button calls it, runs its item's command:
    // what the command does shows. While the item is disabled the router
    // does nothing. "what" names what is looked at: the text, the clipboard
    // and the text, the dialog that opened, the text's style, or how the
    // program's loop ended.
    void routersRunTheirItemsCommand_data()
    {
        // The last two columns hold the expected answer of runRouter, first with the item disabled
        // and then with it enabled.
        QTest::addColumn<QString>("router");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("disabled");
        QTest::addColumn<QString>("enabled");
        auto row = [](const char *router, const char *item, const char *what, const char *disabled,
                      const char *enabled) {
            QTest::newRow(router) << router << item << what << disabled << enabled;
        };
        row("ToolButton1Click", "Novo1", "text", "abc", "");
        row("ToolButton2Click", "Abrir1", "dialog", "", "Abrir");
        row("ToolButton3Click", "Salvar1", "dialog", "", "Salvar");
        row("ToolButton6Click", "Copiar1", "clipboard", "colado|abc", "abc|abc");
        row("ToolButton7Click", "Recortar1", "clipboard", "colado|abc", "abc|");
        // The text is fully selected, so pasting "colado" replaces "abc" and leaves the clipboard
        // as it was.
        row("ToolButton9Click", "Colar1", "clipboard", "colado|abc", "colado|colado");
        row("ToolButton12Click", "Imprimir1", "dialog", "", "imprimir");
        // The first answer means that the loop had to be stopped from outside, the second that the
        // command ended it.
        row("ToolButton14Click", "Sair1", "exit", "watchdog", "ended");
        row("NClick", "Negrito2", "style", "----", "B---");
        row("IClick", "Itlico1", "style", "----", "-I--");
        row("SClick", "Sublinhado1", "style", "----", "--U-");
        row("TClick", "Tachado1", "style", "----", "---S");
        row("FontBotaoClick", "Font", "dialog", "", "Fontedlg");
        row("SPClick", "Cor1", "dialog", "", "Cores");
    }
    void routersRunTheirItemsCommand()
    {
        QFETCH(QString, router);
        QFETCH(QString, item);
        QFETCH(QString, what);
        QFETCH(QString, disabled);
        QFETCH(QString, enabled);
        form->RichE->setFocus();
        QTest::keyClicks(form->RichE, QStringLiteral("abc"));
        // The selection covers the whole text, so copy and cut have something to take, paste
        // replaces "abc", and the style commands apply to all of it.
        form->RichE->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("colado"));
        QAction *command = this->item(item);
        QVERIFY(command);
        // The disabled run comes first because it must change nothing. The enabled run then starts
        // from the same text, selection and clipboard without being set up again.
        for (bool on : {false, true}) {
            // The paste item is switched on before the state of the tested item is set. In the row
            // for Colar1 both lines touch the same action, and the second one has to win.
            form->Colar1->setEnabled(true);
            command->setEnabled(on);
            QCOMPARE(runRouter(router, what), on ? enabled : disabled);
        }
    }

    // A router's button is enabled exactly when its item is, whatever
    // changes the item; the other buttons keep their own state.
    void buttonsFollowTheirItems_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("item"); // empty: follows none
        // The four rows at the end have no item. Their buttons must stay enabled while every
        // action in the window is switched off.
        const char *rows[][2] = {
            {"ToolButton1", "Novo1"},
            {"ToolButton2", "Abrir1"},
            {"ToolButton3", "Salvar1"},
            {"ToolButton6", "Copiar1"},
            {"ToolButton7", "Recortar1"},
            {"ToolButton9", "Colar1"},
            {"ToolButton12", "Imprimir1"},
            {"ToolButton14", "Sair1"},
            {"N", "Negrito2"},
            {"I", "Itlico1"},
            {"S", "Sublinhado1"},
            {"T", "Tachado1"},
            {"FontBotao", "Font"},
            {"SP", "Cor1"},
            {"ToolButton24", ""},
            {"ToolButton8", ""},
            {"ToolButton10", ""},
            {"ToolButton16", ""},
        };
        for (const auto &row : rows)
            QTest::newRow(row[0]) << row[0] << row[1];
    }
    void buttonsFollowTheirItems()
    {
        QFETCH(QString, button);
        QFETCH(QString, item);
        auto *tool = form->findChild<QToolButton *>(button);
        QVERIFY(tool);
        const QList<QAction *> items = form->findChildren<QAction *>();
        // Starting with true brings all actions to a known state. The two changes after it cover
        // switching off and switching on again.
        for (bool on : {true, false, true}) {
            for (QAction *action : items)
                action->setEnabled(on);
            // A button without an item is expected to be enabled in all three passes; the others
            // must match the state just set.
            QCOMPARE(tool->isEnabled(), item.isEmpty() || on);
        }
        if (item.isEmpty())
            return;
        // Only its own item moves it.
        for (QAction *action : items)
            action->setEnabled(action->objectName() == item);
        // Every action with another name is off by now, so the button can be enabled only on
        // account of its own item.
        QVERIFY(tool->isEnabled());
        // Now that single item changes, and the button must follow it at once, without the event
        // loop running in between.
        this->item(item)->setEnabled(false);
        QVERIFY(!tool->isEnabled());
    }

    // The edit buttons through the commands that move them.
    void editButtonsFollowTheEditCommands()
    {
        // Gives cut, copy and paste in that order as X, C and V, with a dash for a disabled
        // button. "XC-" means that only paste is off.
        auto buttons = [this] {
            return QString(form->ToolButton7->isEnabled() ? QLatin1Char('X') : QLatin1Char('-')) +
                   (form->ToolButton6->isEnabled() ? QLatin1Char('C') : QLatin1Char('-')) +
                   (form->ToolButton9->isEnabled() ? QLatin1Char('V') : QLatin1Char('-'));
        };
        QCOMPARE(buttons(), QStringLiteral("---"));
        form->RichE->setFocus();
        QTest::keyClicks(form->RichE, QStringLiteral("abc"));
        // Typing is enough to enable cut and copy, even though nothing is selected yet. Paste
        // waits for something to be copied.
        QCOMPARE(buttons(), QStringLiteral("XC-"));
        form->RichE->selectAll();
        QTest::mouseClick(form->ToolButton6, Qt::LeftButton);
        // The copy made through the button is what enables paste.
        QCOMPARE(buttons(), QStringLiteral("XCV"));
        form->Novo1->trigger();
        // A new document switches all three off again, including paste, which the copy had just
        // enabled.
        QCOMPARE(buttons(), QStringLiteral("---"));
    }

    void checkButtonsKeepTheirOwnState()
    {
        QVERIFY(form->N->isCheckable());
        QVERIFY(!form->ToolButton8->isCheckable());
        QTest::mouseClick(form->N, Qt::LeftButton);
        // The first click checks the button and the second must uncheck it again, so the button
        // keeps a toggled state. ToolButton8 is not checkable at all.
        QVERIFY(form->N->isChecked());
        QTest::mouseClick(form->N, Qt::LeftButton);
        QVERIFY(!form->N->isChecked());
    }

    // A control's hint in its three places: the short part as tooltip and
    // accessible name, the long part in panel 0 and as accessible
    // description (a hint without a short part names by its long part).
    void hintsReachTooltipPanelAndScreenReader_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        const QString copy = QString::fromUtf8("Copia uma string para a área de transferência.");
        const QString cut = QString::fromUtf8("Recorta uma string para a área de trasferência.");
        const QString font = QStringLiteral("Permite modificar todas as caracteristicas da fonte.");
        auto row = [](const QString &control, const QString &tooltip, const QString &panel,
                      const QString &name, const QString &description) {
            QTest::newRow(qPrintable(control))
                << control << tooltip << panel << name << description;
        };
        // For most controls the two parts of the hint are used twice: the short one as tooltip and
        // name, the long one in the panel and as description. The other rows spell out all four
        // texts.
        auto button = [&row](const QString &control, const QString &tip, const QString &text) {
            row(control, tip, text, tip, text);
        };
        button("ToolButton1", "Novo", "Novo documento.");
        button("ToolButton2", "Abrir", "Abre um arquivo.");
        button("ToolButton6", "Copiar", copy);
        button("ToolButton7", "Recortar", cut);
        button("ToolButton14", "Fechar", "Fecha o programa.");
        button("FontBox", "Font", "Muda o tipo de font do documento.");
        button("TamBox", "Tamanho da font", "Muda o tamanho da font.");
        button("N", "Negrito", "Coloca o Texto em Negrito.");
        button("I", QString::fromUtf8("Itálico"), QString::fromUtf8("Coloca o Texto em Itálico."));
        button("S", "Sublinhado", "Coloca o Texto em Sublinhado.");
        button("T", "Tachado", "Coloca o Texto Tachado.");
        button("FontBotao", "Font", font);
        button("ToolButton24", "Cor da Font", "Modifica a cor da Font.");
        button("SP", "Cor de Segundo Plano", "Muda a cor de fundo do texto.");
        button("ToolButton8", "Alinhar a Esquerda", "Alinha o texto a esquerda.");
        button("ToolButton10", "Centralizar", "Centraliza o texto.");
        button("ToolButton16", "Alinhar a direita", "Alinha o texto a direita.");
        // The panel shows the long part as it stands, with its closing bar, while the accessible
        // name drops the bar. With no short part there is no tooltip, and the description stays
        // empty.
        row("RichE", "", QString::fromUtf8("§Velmorath§|"), QString::fromUtf8("§Velmorath§"), "");
        row("SpeedButton1", "", "PassWord", "PassWord", "");
        row("SpeedButton2", "", "Data e Hora.", "Data e Hora.", "");
        row("SpeedButton3", "", "Calculadora.", "Calculadora.", "");
        // The panel must be emptied when the pointer reaches this control, even though it comes
        // straight from a button that has a hint.
        row("ToolButton23", "", "", "", ""); // an empty stretch of toolbar
    }
    void hintsReachTooltipPanelAndScreenReader()
    {
        QFETCH(QString, control);
        QFETCH(QString, tooltip);
        QFETCH(QString, panel);
        QFETCH(QString, name);
        QFETCH(QString, description);
        auto *widget = form->findChild<QWidget *>(control);
        QVERIFY(widget);
        // Start from a control with a hint so that a change is visible.
        QVERIFY(pointerOnAbrir());
        QTest::mouseMove(widget, QPoint(4, 4));
        // The panel follows the pointer through events, so it is polled. The tooltip and the
        // accessible texts belong to the control itself and can be compared at once.
        QTRY_COMPARE(form->Status->panelText(0), panel);
        QCOMPARE(widget->toolTip(), tooltip);
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(reader);
        QCOMPARE(reader->text(QAccessible::Name), name);
        QCOMPARE(reader->text(QAccessible::Description), description);
    }

    void statusBarHasNoHint()
    {
        // Panel 0 has to hold a text before the move, or finding it empty afterwards would prove
        // nothing.
        QVERIFY(pointerOnAbrir());
        QTest::mouseMove(form->Status, QPoint(4, 4));
        QTRY_COMPARE(form->Status->panelText(0), QString());
        QCOMPARE(form->Status->toolTip(), QString());
    }

    void openMenuShowsTheHighlightedItemsHint_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("panel");
        QTest::newRow("Novo1") << "Arquivo1"
                               << "Novo1"
                               << "Novo documento.";
        // An item without a hint must clear the panel. The hint that was shown before the menu
        // opened may not stay.
        QTest::newRow("SalvarTudo1") << "Arquivo1"
                                     << "SalvarTudo1"
                                     << "";
        // Sobre1 is the object name of the menu with the caption "&Formatar", and Pargrafo1 is the
        // submenu for alignment inside it.
        QTest::newRow("Pargrafo1") << "Sobre1"
                                   << "Pargrafo1"
                                   << "Mostra os botões de alinhamento.";
        QTest::newRow("Cor1") << "Sobre1"
                              << "Cor1"
                              << "Muda a cor de fundo do texto.";
    }
    void openMenuShowsTheHighlightedItemsHint()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QString, panel);
        auto *popup = form->findChild<QMenu *>(menu);
        QVERIFY(pointerOnAbrir());
        // The menu is opened and its item highlighted from code, without moving the pointer, so
        // the hint must follow the highlight and not the mouse.
        form->menuBar()->setActiveAction(popup->menuAction());
        QTRY_VERIFY(popup->isVisible());
        popup->setActiveAction(this->item(item));
        QTRY_COMPARE(form->Status->panelText(0), panel);
        popup->close();
        // Once the menu is closed the panel is expected to be empty. The hint of Abrir's button,
        // where the pointer was put at the start, does not come back.
        QTRY_COMPARE(form->Status->panelText(0), QString());
    }

    // Steps: "open:<menu>" clicks the menu bar, "key:<keys>" types into the
    // open menu (or the window), "hover:<item>" points at an item,
    // "visible:<menu>" and "closed:<menu>" wait for a submenu to show or go,
    // "active:<item>" checks the highlight. After each step panel 0 must read
    // the matching text ("*": whatever the pointer left there).
    void hintFollowsTheHighlightThroughSubmenus_data()
    {
        // Both lists are walked with one index, so a row needs as many panel texts as steps.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("panels");
        const QString alignment = QString::fromUtf8("Mostra os botões de alinhamento.");
        const QString font = QStringLiteral("Mostra as propriedades da font.");
        const QString fontItem =
            QStringLiteral("Permite modificar todas as caracteristicas da fonte.");
        const QString paste =
            QStringLiteral("Cola uma string que tenha sido copiada ou recortada.");
        const QString copy = QString::fromUtf8("Copia uma string para a área de transferência.");
        // A submenu opened by hovering has no highlighted item of its own, so the panel keeps the
        // text of Font1 while its list shows. The first Escape closes only the submenu and keeps
        // that text; the second closes the menu and empties the panel.
        QTest::newRow("mouse from Alinhamento to Font")
            << QStringList{"open:Sobre1", "hover:Pargrafo1",  "visible:Pargrafo1",
                           "hover:Font1", "closed:Pargrafo1", "visible:Font1",
                           "key:Escape",  "key:Escape"}
            << QStringList{"*", alignment, alignment, font, font, font, font, ""};
        // Opening the menu by key highlights its first entry at once. Right enters the Font
        // submenu and shows the hint of the item inside, and Left goes back to the hint of the
        // entry that opens it.
        QTest::newRow("keyboard into Font and back")
            << QStringList{"key:Alt+F", "key:Down",     "key:Right",
                           "key:Left",  "closed:Font1", "key:Escape"}
            << QStringList{alignment, font, fontItem, font, font, ""};
        // Alt+A opens Arquivo, Right moves on to Editar with its first item highlighted, and two
        // steps down reach Colar. A disabled item still takes the highlight and shows its hint.
        QTest::newRow("keyboard onto the disabled Colar")
            << QStringList{"key:Alt+A", "key:Right",     "key:Down",
                           "key:Down",  "active:Colar1", "key:Escape"}
            << QStringList{QStringLiteral("Novo documento."),
                           QString::fromUtf8("Recorta uma string para a área de trasferência."),
                           copy,
                           paste,
                           paste,
                           ""};
        QTest::newRow("mouse onto the disabled Colar")
            << QStringList{"open:Editar1", "hover:Copiar1", "hover:Colar1", "active:Colar1",
                           "key:Escape"}
            << QStringList{"*", copy, paste, paste, ""};
    }
    void hintFollowsTheHighlightThroughSubmenus()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, panels);
        // The two rows about the disabled Colar rest on this starting state, so it is checked and
        // not assumed.
        QVERIFY(!form->Colar1->isEnabled());
        for (int i = 0; i < steps.size(); ++i) {
            // Only the first colon divides a step: "key:Alt+F" becomes "key" and "Alt+F", and any
            // later colon would stay in the second part.
            const QString kind = steps[i].section(QLatin1Char(':'), 0, 0);
            const QString what = steps[i].section(QLatin1Char(':'), 1);
            if (kind == QLatin1String("open")) {
                auto *menu = form->findChild<QMenu *>(what);
                // The click goes to the middle of the menu's title in the bar, so the menu opens
                // by the mouse as it does for a user.
                const QRect place = form->menuBar()->actionGeometry(menu->menuAction());
                QTest::mouseClick(form->menuBar(), Qt::LeftButton, {}, place.center());
                QTRY_VERIFY(menu->isVisible());
            } else if (kind == QLatin1String("key")) {
                // Through the window system, so that an open menu gets it.
                QTest::keySequence(form->windowHandle(), QKeySequence(what));
            } else if (kind == QLatin1String("hover")) {
                QAction *action = item(what);
                QMenu *menu = menuHolding(action);
                QVERIFY2(menu, qPrintable(what));
                QTest::mouseMove(menu, menu->actionGeometry(action).center());
                // The step ends only when the highlight has arrived. Otherwise the next step could
                // start from the wrong item.
                QTRY_COMPARE(menu->activeAction(), action);
            } else if (kind == QLatin1String("visible")) {
                QTRY_VERIFY(form->findChild<QMenu *>(what)->isVisible());
            } else if (kind == QLatin1String("closed")) {
                QTRY_VERIFY(!form->findChild<QMenu *>(what)->isVisible());
            } else if (kind == QLatin1String("active")) {
                QAction *action = item(what);
                QTRY_COMPARE(menuHolding(action)->activeAction(), action);
            }
            if (panels[i] == QLatin1String("*"))
                continue;
            // The hint may lag behind the highlight, so each step has up to 2000 milliseconds. A
            // failure names the step and the text that the panel showed instead.
            QTRY_VERIFY2_WITH_TIMEOUT(
                form->Status->panelText(0) == panels[i],
                qPrintable(steps[i] + QStringLiteral(": ") + form->Status->panelText(0)), 2000);
        }
        // Each row must close its own menus through its last steps. One left open fails here,
        // before the final check that the panel is empty.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(form->Status->panelText(0), QString());
    }

    // Right button, the menu key and Shift+F10 bring up no menu over the
    // text: neither Qt's editing menu nor the window's own.
    void textAreaHasNoMenuOfItsOwn_data()
    {
        // The value is either the word "mouse" or a key written so that QKeySequence can read it.
        QTest::addColumn<QString>("how");
        QTest::newRow("right button") << "mouse";
        QTest::newRow("menu key") << "Menu";
        QTest::newRow("Shift+F10") << "Shift+F10";
    }
    void textAreaHasNoMenuOfItsOwn()
    {
        QFETCH(QString, how);
        form->RichE->setFocus();
        QTest::keyClicks(form->RichE, QStringLiteral("abc"));
        QApplication::clipboard()->setText(QStringLiteral("colado"));
        QVERIFY(!form->Colar1->isEnabled());
        QWindow *window = form->windowHandle();
        // The events are sent to the native window and not to the text area, so the middle of the
        // text has to be given in window coordinates.
        const QPoint inside =
            form->RichE->viewport()->mapTo(form.get(), form->RichE->viewport()->rect().center());
        if (how == QLatin1String("mouse")) {
            QTest::mouseMove(form->RichE->viewport());
            // Waiting for the text area's own hint makes sure that the pointer is over the text
            // before the button is pressed.
            QTRY_COMPARE(form->Status->panelText(0), QString::fromUtf8("§Velmorath§|"));
            // Sent through the window, the right click passes through Qt's normal input handling,
            // where a context menu would be requested.
            QTest::mouseClick(window, Qt::RightButton, {}, inside);
        } else {
            const QKeySequence key(how);
            QTest::keyClick(window, key[0].key(), key[0].keyboardModifiers());
        }
        QTest::qWait(200); // a menu, were there one, would be up by now
        QVERIFY(!QApplication::activePopupWidget());
        // The key or click must not change the document either, so nothing was typed, pasted or
        // removed.
        QCOMPARE(form->RichE->toPlainText(), QStringLiteral("abc"));
    }

    // A picker's open list passes the menu's keys on: the command runs and
    // the list closes; a disabled item takes its key and does nothing.
    void shortcutsWorkWithAPickerListOpen_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("runs");
        QTest::newRow("face list, bold") << "FontBox"
                                         << "Ctrl+N"
                                         << "Negrito2" << 1;
        QTest::newRow("size list, italic") << "TamBox"
                                           << "Ctrl+I"
                                           << "Itlico1" << 1;
        // Copiar1 is disabled in a new window, so the key is expected to trigger nothing. This row
        // doesn't ask for the list to close.
        QTest::newRow("size list, disabled Copiar") << "TamBox"
                                                    << "Ctrl+C"
                                                    << "Copiar1" << 0;
    }
    void shortcutsWorkWithAPickerListOpen()
    {
        QFETCH(QString, picker);
        QFETCH(QString, key);
        QFETCH(QString, item);
        QFETCH(int, runs);
        auto *box = form->findChild<QComboBox *>(picker);
        // The text is kept so that the end of the test can show that the key ran a command without
        // also choosing an entry from the list.
        const QString shown = box->currentText();
        QSignalSpy ran(this->item(item), &QAction::triggered);
        box->setFocus();
        // Alt+Down opens a combo box list from the keyboard.
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(box->view()->isVisible());
        // While the list is open it is the popup that gets the keyboard, so the keys are sent
        // there and not to the box.
        QWidget *popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        QTest::keySequence(popup, QKeySequence(key));
        QCOMPARE(ran.count(), runs);
        if (runs > 0)
            QTRY_VERIFY(!box->view()->isVisible());
        QCOMPARE(box->currentText(), shown);
        // In the row with the disabled item the list may still be open at this point, so it is
        // closed before the window is.
        box->hidePopup();
    }

    void errorBoxShowsTheErrorWithAFullStop()
    {
        // The catcher is created before the error is raised, because the message box appears
        // during the call and has to be read there.
        test::MessageCatcher box;
        ErrorBox::run([] { throw CommandError(QStringLiteral("Algo falhou")); });
        QVERIFY(box.seen());
        QCOMPARE(box.title(), QStringLiteral("|§Velmorath§|"));
        // The thrown text ends in a letter, so the box adds a full stop: "Algo falhou" is shown as
        // "Algo falhou."
        QCOMPARE(box.text(), QStringLiteral("Algo falhou."));
        QCOMPARE(box.icon(), int(QMessageBox::Critical));
    }

    void errorLeavingACommandKeepsWhatItDid()
    {
        test::MessageCatcher box;
        QString done;
        ErrorBox::run([&] {
            done = QStringLiteral("antes");
            throw CommandError(QStringLiteral("erro!"));
        });
        // The error ends the command but undoes nothing: the assignment made before the throw is
        // still there when run returns.
        QCOMPARE(done, QStringLiteral("antes"));
        QCOMPARE(box.text(), QStringLiteral("erro!"));
    }

    void fullStopRule_data()
    {
        // Only the last character decides. A letter, a digit or a slash gets a full stop added,
        // while the other endings in the table are left alone.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Falha"
                                << "Falha.";
        QTest::newRow("digit") << "Erro 5"
                               << "Erro 5.";
        QTest::newRow("slash") << "C:\\Docs/"
                               << "C:\\Docs/.";
        QTest::newRow("full stop") << "Falha."
                                   << "Falha.";
        QTest::newRow("exclamation") << "Falha!"
                                     << "Falha!";
        // A trailing blank counts as the last character and is not trimmed, so nothing is added
        // after it.
        QTest::newRow("blank") << "Falha "
                               << "Falha ";
        QTest::newRow("comma") << "a,"
                               << "a,";
        QTest::newRow("hyphen") << "a-"
                                << "a-";
        QTest::newRow("quote") << "'Wallpaper'"
                               << "'Wallpaper'";
        QTest::newRow("accented") << "não"
                                  << "não.";
        // There is no last character to look at here, and the result must stay empty instead of
        // becoming a lone full stop.
        QTest::newRow("empty") << ""
                               << "";
    }
    void fullStopRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBox::withFullStop(text), shown);
    }

    void plainMessageHasNoIcon()
    {
        test::MessageCatcher box;
        ErrorBox::showMessage(QStringLiteral("Olá"));
        QCOMPARE(box.title(), QStringLiteral("|§Velmorath§|"));
        // A plain message is shown unchanged: "Olá" ends in a letter but gets no full stop, unlike
        // an error that passes through ErrorBox::run.
        QCOMPARE(box.text(), QStringLiteral("Olá"));
        QCOMPARE(box.icon(), int(QMessageBox::NoIcon));
    }
};

// The class is defined in a source file and not in a header, so the moc output included below is
// needed for its slots to be found.
VELMORATH_TEST_MAIN(CommandsTest)
#include "tst_commands.moc"
