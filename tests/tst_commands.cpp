// The command table: shortcut keys, routers, hints and the error box.
#include "TestSupport.h"

#include "Editor.h"
#include "ErrorBox.h"
#include "RichEdit.h"
#include "StatusLine.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QToolButton>
#include <memory>

using namespace velmorath;

// One fixture serves the class, but init opens it and cleanup closes it around each test function
// and data row, so a test can disable items or check buttons without affecting the next one.
class CommandsTest : public QObject {
    Q_OBJECT
    test::MainWindowFixture form;

    // Looks up an action by object name and returns null when there is none. Several tests have a
    // local named item that hides this method, hence their this->item calls.
    QAction *item(const QString &name) { return form->findChild<QAction *>(name); }

private slots:
    // If the window fails to open, Qt Test skips the test body, so the tests can use form without
    // checking it.
    void init() { QVERIFY(form.open()); }
    void cleanup() { form.close(); }

    void menuItemsShowCaptionShortcutAndPicture_data()
    {
        // text is the whole QAction text, with the ampersand of the mnemonic and, after a tab, the
        // shortcut as displayed. The shortcut here is caption text and does not tell which item
        // the key reaches.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("picture");
        QTest::newRow("Novo1") << "Novo1"
                               << "&Novo\tCtrl+A" << true;
        QTest::newRow("SalvarTudo1") << "SalvarTudo1"
                                     << "&Salvar Como" << true;
        QTest::newRow("Sair1") << "Sair1"
                               << "&Sair\tAlt+F4" << true;
        // Ctrl+S is displayed here, although the shortcut tests expect that key to run Salvar1.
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
        // Comparing the whole list makes an added, lost or moved menu fail, and the captions keep
        // their ampersands.
        QCOMPARE(captions, QStringList({"&Arquivo", "&Editar", "&Exibir", "&Formatar", "Sobre:"}));
    }

    void shortcutsReachTheFirstItemCarryingThem_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("item");
        QTest::newRow("Ctrl+A") << QKeyCombination(Qt::ControlModifier, Qt::Key_A) << "Novo1";
        QTest::newRow("Ctrl+B") << QKeyCombination(Qt::ControlModifier, Qt::Key_B) << "Abrir1";
        QTest::newRow("Ctrl+S") << QKeyCombination(Qt::ControlModifier, Qt::Key_S) << "Salvar1";
        QTest::newRow("Ctrl+P") << QKeyCombination(Qt::ControlModifier, Qt::Key_P) << "Imprimir1";
        QTest::newRow("Ctrl+F") << QKeyCombination(Qt::ControlModifier, Qt::Key_F) << "Font";
        QTest::newRow("Ctrl+N") << QKeyCombination(Qt::ControlModifier, Qt::Key_N) << "Negrito2";
        QTest::newRow("Ctrl+I") << QKeyCombination(Qt::ControlModifier, Qt::Key_I) << "Itlico1";
        QTest::newRow("Ctrl+T") << QKeyCombination(Qt::ControlModifier, Qt::Key_T) << "Tachado1";
        QTest::newRow("F1") << QKeyCombination(Qt::Key_F1) << "Autor1";
    }
    // Watches every action below the window and sends one key to the text area. The named item
    // must fire once, and the text must stay as it was, which also shows that the key was not
    // typed.
    void shortcutsReachTheFirstItemCarryingThem()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, item);
        QList<QAction *> all = form->findChildren<QAction *>();
        // QSignalSpy cannot be copied, so the vector holds pointers. The spies are added in the
        // order of all, so spies[i] belongs to all[i].
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAction *action : all)
            spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
        form->RichE->setFocus();
        const QString before = form->RichE->toPlainText();
        // Some of these commands open dialogs: close any.
        test::whenModalOpens([](QWidget *modal) { modal->close(); }, 2000);
        QTest::keyClick(form->RichE, key.key(), key.keyboardModifiers());
        for (size_t i = 0; i < all.size(); ++i) {
            const bool expected = all[qsizetype(i)]->objectName() == item;
            QCOMPARE(spies[i]->count() == 1, expected);
        }
        // The key is consumed: the text area never sees it.
        QCOMPARE(form->RichE->toPlainText(), before);
    }

    // Both captions show Ctrl+S. Besides the signal counts, the unchecked state shows that
    // underline was not switched on by another path.
    void ctrlSSavesAndLeavesUnderlineAlone()
    {
        QSignalSpy save(form->Salvar1, &QAction::triggered);
        QSignalSpy underline(form->Sublinhado1, &QAction::triggered);
        test::whenModalOpens([](QWidget *modal) { modal->close(); }, 2000);
        QTest::keyClick(form->RichE, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(save.count(), 1);
        QCOMPARE(underline.count(), 0);
        QVERIFY(!form->Sublinhado1->isChecked());
    }

    // Text is selected and the clipboard holds a known word. If the key fell through the disabled
    // item to the text area, its own copy would replace antes with abc.
    void disabledItemConsumesItsKey()
    {
        form->RichE->setPlainText(QStringLiteral("abc"));
        form->RichE->selectAll();
        form->Copiar1->setEnabled(false);
        QApplication::clipboard()->setText(QStringLiteral("antes"));
        QSignalSpy copy(form->Copiar1, &QAction::triggered);
        QTest::keyClick(form->RichE, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(copy.count(), 0);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("antes"));
    }

    // A separate top-level window has the focus when the keys are sent. Ctrl+B must trigger Abrir1
    // in the main window, and Ctrl+V must not paste into the field, so the main window's shortcuts
    // take precedence there too.
    void shortcutFromAnotherWindowRunsTheMainCommand()
    {
        QWidget other;
        auto *field = new QLineEdit(&other);
        other.show();
        other.activateWindow();
        // Shortcut handling depends on the active window, and activation is asynchronous, so wait
        // for it before sending keys.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        field->setFocus();
        QSignalSpy open(form->Abrir1, &QAction::triggered);
        test::whenModalOpens([](QWidget *modal) { modal->close(); }, 2000);
        QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(open.count(), 1);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(field->text().isEmpty());
    }

    // The callback runs inside exec(), while the dialog blocks the main window, and has to close
    // the dialog so that exec() returns. The key goes to a line edit as in the previous test, but
    // here Abrir1 must stay silent.
    void noShortcutWhileAModalDialogIsOpen()
    {
        QSignalSpy open(form->Abrir1, &QAction::triggered);
        QDialog dialog(form.get());
        auto *field = new QLineEdit(&dialog);
        // Shows that the key was really sent; a count of 0 would also hold if the callback had not
        // run.
        bool answered = false;
        test::whenModalOpens([&](QWidget *modal) {
            QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
            answered = true;
            modal->close();
        });
        dialog.exec();
        QVERIFY(answered);
        QCOMPARE(open.count(), 0);
    }

    void routersRunTheirMenuItem_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("item");
        QTest::newRow("ToolButton1") << "ToolButton1"
                                     << "Novo1";
        QTest::newRow("ToolButton2") << "ToolButton2"
                                     << "Abrir1";
        QTest::newRow("ToolButton3") << "ToolButton3"
                                     << "Salvar1";
        QTest::newRow("ToolButton12") << "ToolButton12"
                                      << "Imprimir1";
        QTest::newRow("N") << "N"
                           << "Negrito2";
        QTest::newRow("I") << "I"
                           << "Itlico1";
        QTest::newRow("S") << "S"
                           << "Sublinhado1";
        QTest::newRow("T") << "T"
                           << "Tachado1";
        QTest::newRow("FontBotao") << "FontBotao"
                                   << "Font";
        QTest::newRow("SP") << "SP"
                            << "Cor1";
    }
    void routersRunTheirMenuItem()
    {
        QFETCH(QString, button);
        QFETCH(QString, item);
        // The spy watches the menu item, not the button, so the test passes only if the click goes
        // through the item's own action.
        QSignalSpy spy(this->item(item), &QAction::triggered);
        // The commands behind these items may open dialogs: close any.
        test::whenModalOpens([](QWidget *modal) { modal->close(); }, 1000);
        QTest::mouseClick(form->findChild<QToolButton *>(button), Qt::LeftButton);
        // Retries while events are processed, so a command that starts after the click returns is
        // still counted.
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
        tool->setEnabled(true); // buttons and items keep separate states
        // The window opens with these items disabled. With the button enabled, a silent spy can
        // come only from the item's state, not from a click that a disabled button ignored.
        QVERIFY(!this->item(item)->isEnabled());
        QSignalSpy spy(this->item(item), &QAction::triggered);
        QTest::mouseClick(tool, Qt::LeftButton);
        QCOMPARE(spy.count(), 0);
    }

    // N is a toggle: one click checks it and the next unchecks it. ToolButton8 cannot be checked.
    void checkButtonsKeepTheirOwnState()
    {
        QVERIFY(form->N->isCheckable());
        QVERIFY(!form->ToolButton8->isCheckable());
        QTest::mouseClick(form->N, Qt::LeftButton);
        QVERIFY(form->N->isChecked());
        QTest::mouseClick(form->N, Qt::LeftButton);
        QVERIFY(!form->N->isChecked());
    }

    void hintsShowAsTooltipAndInPanelZero_data()
    {
        // tooltip and panel are separate texts: ToolButton1 has Novo as its tooltip and a full
        // sentence for panel zero. A control may have just the second, as SpeedButton1 does.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("panel");
        QTest::newRow("ToolButton1") << "ToolButton1"
                                     << "Novo"
                                     << "Novo documento.";
        QTest::newRow("ToolButton14") << "ToolButton14"
                                      << "Fechar"
                                      << "Fecha o programa.";
        QTest::newRow("FontBox") << "FontBox"
                                 << "Font"
                                 << "Muda o tipo de font do documento.";
        QTest::newRow("TamBox") << "TamBox"
                                << "Tamanho da font"
                                << "Muda o tamanho da font.";
        QTest::newRow("SP") << "SP"
                            << "Cor de Segundo Plano"
                            << "Muda a cor de fundo do texto.";
        QTest::newRow("RichE") << "RichE"
                               << ""
                               << "§Velmorath§|";
        QTest::newRow("SpeedButton1") << "SpeedButton1"
                                      << ""
                                      << "PassWord";
        QTest::newRow("SpeedButton2") << "SpeedButton2"
                                      << ""
                                      << "Data e Hora.";
        QTest::newRow("SpeedButton3") << "SpeedButton3"
                                      << ""
                                      << "Calculadora.";
        // No hint at all: moving here has to empty the panel rather than leave the previous
        // control's text in it.
        QTest::newRow("empty toolbar area") << "ToolButton23"
                                            << ""
                                            << "";
        QTest::newRow("status bar") << "Status"
                                    << ""
                                    << "";
    }
    void hintsShowAsTooltipAndInPanelZero()
    {
        QFETCH(QString, control);
        QFETCH(QString, tooltip);
        QFETCH(QString, panel);
        auto *widget = form->findChild<QWidget *>(control);
        QVERIFY(widget);
        // Start from a control with a hint so that a change is visible.
        QTest::mouseMove(form->ToolButton2);
        // Hints arrive through events, so both panel checks retry until the text appears. Waiting
        // for this first text keeps the second check from passing on a panel that was empty to
        // begin with.
        QTRY_COMPARE(form->Status->panelText(0), QStringLiteral("Abre um arquivo."));
        QTest::mouseMove(widget, QPoint(4, 4));
        QTRY_COMPARE(form->Status->panelText(0), panel);
        QCOMPARE(widget->toolTip(), tooltip);
    }

    void openMenuShowsTheHighlightedItemsHint_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("panel");
        QTest::newRow("Novo1") << "Arquivo1"
                               << "Novo1"
                               << "Novo documento.";
        // This item has no hint, so highlighting it has to clear the text left by ToolButton2.
        QTest::newRow("SalvarTudo1") << "Arquivo1"
                                     << "SalvarTudo1"
                                     << "";
        QTest::newRow("Pargrafo1") << "Sobre1"
                                   << "Pargrafo1"
                                   << "Mostra os botões de alinhamento.";
        QTest::newRow("Cor1") << "Sobre1"
                              << "Cor1"
                              << "Muda a cor de fundo do texto.";
    }
    // Opens the menu through the bar and highlights an item without triggering it, so no command
    // runs. Closing the menu must leave the panel empty instead of bringing back the toolbar hint
    // shown before.
    void openMenuShowsTheHighlightedItemsHint()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QString, panel);
        auto *popup = form->findChild<QMenu *>(menu);
        QTest::mouseMove(form->ToolButton2);
        QTRY_COMPARE(form->Status->panelText(0), QStringLiteral("Abre um arquivo."));
        form->menuBar()->setActiveAction(popup->menuAction());
        QTRY_VERIFY(popup->isVisible());
        popup->setActiveAction(this->item(item));
        QTRY_COMPARE(form->Status->panelText(0), panel);
        popup->close();
        QTRY_COMPARE(form->Status->panelText(0), QString());
    }

    void errorBoxShowsTheErrorWithAFullStop()
    {
        // The catcher has to exist before run() is called, because the box opens inside that call
        // and its contents are checked afterwards.
        test::MessageCatcher box;
        ErrorBox::run([] { throw CommandError(QStringLiteral("Algo falhou")); });
        QVERIFY(box.seen());
        QCOMPARE(box.title(), QStringLiteral("|§Velmorath§|"));
        QCOMPARE(box.text(), QStringLiteral("Algo falhou."));
        QCOMPARE(box.icon(), int(QMessageBox::Critical));
    }

    // run() handles the exception but undoes nothing: the assignment made before the throw stays.
    // The text ends in an exclamation mark, so no full stop is added.
    void errorLeavingACommandKeepsWhatItDid()
    {
        test::MessageCatcher box;
        QString done;
        ErrorBox::run([&] {
            done = QStringLiteral("antes");
            throw CommandError(QStringLiteral("erro!"));
        });
        QCOMPARE(done, QStringLiteral("antes"));
        QCOMPARE(box.text(), QStringLiteral("erro!"));
    }

    // The last character decides. In these rows a letter, digit or slash gets a full stop, while
    // punctuation such as a comma or quote, a blank and an existing full stop do not.
    void fullStopRule_data()
    {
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
        QTest::newRow("blank") << "Falha "
                               << "Falha ";
        QTest::newRow("comma") << "a,"
                               << "a,";
        QTest::newRow("hyphen") << "a-"
                                << "a-";
        QTest::newRow("quote") << "'Wallpaper'"
                               << "'Wallpaper'";
        // A letter outside ASCII counts as a letter too.
        QTest::newRow("accented") << "não"
                                  << "não.";
        // With no last character to look at, the text stays empty.
        QTest::newRow("empty") << ""
                               << "";
    }
    void fullStopRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBox::withFullStop(text), shown);
    }

    // showMessage leaves the text alone: Olá ends in a letter, yet gets no full stop, unlike an
    // error passed through run().
    void plainMessageHasNoIcon()
    {
        test::MessageCatcher box;
        ErrorBox::showMessage(QStringLiteral("Olá"));
        QCOMPARE(box.title(), QStringLiteral("|§Velmorath§|"));
        QCOMPARE(box.text(), QStringLiteral("Olá"));
        QCOMPARE(box.icon(), int(QMessageBox::NoIcon));
    }
};

VELMORATH_TEST_MAIN(CommandsTest)
#include "tst_commands.moc"
