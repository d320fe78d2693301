// The command table: shortcut keys, routers, hints and the error box.
#include "TestSupport.h"

#include "common/ErrorBox.h"
#include "document/RichEdit.h"
#include "mainwindow/Editor.h"
#include "widgets/StatusLine.h"

#include <QAbstractItemView>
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
#include <QWindow>
#include <memory>

using namespace velmorath;

class CommandsTest : public QObject {
    Q_OBJECT
    test::MainWindowFixture form;

    QAction *item(const QString &name) { return form->findChild<QAction *>(name); }
    QMenu *menuHolding(QAction *action)
    {
        for (QObject *holder : action->associatedObjects()) {
            if (auto *menu = qobject_cast<QMenu *>(holder))
                return menu;
        }
        return nullptr;
    }

private slots:
    void init() { QVERIFY(form.open()); }
    void cleanup() { form.close(); }

    void menuItemsShowCaptionShortcutAndPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("picture");
        QTest::newRow("Novo1") << "Novo1"
                               << "&Novo\tCtrl+A" << true;
        QTest::newRow("SalvarTudo1") << "SalvarTudo1"
                                     << "&Salvar Como" << true;
        QTest::newRow("Sair1") << "Sair1"
                               << "&Sair\tAlt+F4" << true;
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
    void shortcutsReachTheFirstItemCarryingThem()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, item);
        QList<QAction *> all = form->findChildren<QAction *>();
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAction *action : all)
            spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
        form->RichE->setFocus();
        const QString before = form->RichE->toPlainText();
        // Some of these commands open dialogs: close any.
        test::whenModalOpens([](QWidget *modal) { modal->close(); }, 2000);
        QTest::keyClick(form->RichE, key.key(), key.keyboardModifiers());
        for (size_t i = 0; i < spies.size(); ++i) {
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
        QVERIFY(!form->Sublinhado1->isChecked());
    }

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

    void shortcutFromAnotherWindowRunsTheMainCommand()
    {
        QWidget other;
        auto *field = new QLineEdit(&other);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        field->setFocus();
        QSignalSpy open(form->Abrir1, &QAction::triggered);
        test::whenModalOpens([](QWidget *modal) { modal->close(); }, 2000);
        QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(open.count(), 1);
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
        QSignalSpy spy(this->item(item), &QAction::triggered);
        // The commands behind these items may open dialogs: close any.
        test::whenModalOpens([](QWidget *modal) { modal->close(); }, 1000);
        QTest::mouseClick(form->findChild<QToolButton *>(button), Qt::LeftButton);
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
        QVERIFY(!this->item(item)->isEnabled());
        QSignalSpy spy(this->item(item), &QAction::triggered);
        QTest::mouseClick(tool, Qt::LeftButton);
        QCOMPARE(spy.count(), 0);
    }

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

    // Steps: "open:<menu>" clicks the menu bar, "key:<keys>" types into the
    // open menu (or the window), "hover:<item>" points at an item,
    // "visible:<menu>" and "closed:<menu>" wait for a submenu to show or go,
    // "active:<item>" checks the highlight. After each step panel 0 must read
    // the matching text ("*": whatever the pointer left there).
    void hintFollowsTheHighlightThroughSubmenus_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("panels");
        const QString alignment = QString::fromUtf8("Mostra os botões de alinhamento.");
        const QString font = QStringLiteral("Mostra as propriedades da font.");
        const QString fontItem =
            QStringLiteral("Permite modificar todas as caracteristicas da fonte.");
        const QString paste =
            QStringLiteral("Cola uma string que tenha sido copiada ou recortada.");
        const QString copy = QString::fromUtf8("Copia uma string para a área de transferência.");
        QTest::newRow("mouse from Alinhamento to Font")
            << QStringList{"open:Sobre1", "hover:Pargrafo1",  "visible:Pargrafo1",
                           "hover:Font1", "closed:Pargrafo1", "visible:Font1",
                           "key:Escape",  "key:Escape"}
            << QStringList{"*", alignment, alignment, font, font, font, font, ""};
        QTest::newRow("keyboard into Font and back")
            << QStringList{"key:Alt+F", "key:Down",     "key:Right",
                           "key:Left",  "closed:Font1", "key:Escape"}
            << QStringList{alignment, font, fontItem, font, font, ""};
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
        QVERIFY(!form->Colar1->isEnabled());
        for (int i = 0; i < steps.size(); ++i) {
            const QString kind = steps[i].section(QLatin1Char(':'), 0, 0);
            const QString what = steps[i].section(QLatin1Char(':'), 1);
            if (kind == QLatin1String("open")) {
                auto *menu = form->findChild<QMenu *>(what);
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
            QTRY_VERIFY2_WITH_TIMEOUT(
                form->Status->panelText(0) == panels[i],
                qPrintable(steps[i] + QStringLiteral(": ") + form->Status->panelText(0)), 2000);
        }
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(form->Status->panelText(0), QString());
    }

    // Right button, the menu key and Shift+F10 bring up no menu over the
    // text: neither Qt's editing menu nor the window's own.
    void textAreaHasNoMenuOfItsOwn_data()
    {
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
        const QPoint inside =
            form->RichE->viewport()->mapTo(form.get(), form->RichE->viewport()->rect().center());
        if (how == QLatin1String("mouse")) {
            QTest::mouseMove(form->RichE->viewport());
            QTRY_COMPARE(form->Status->panelText(0), QString::fromUtf8("§Velmorath§|"));
            QTest::mouseClick(window, Qt::RightButton, {}, inside);
        } else {
            const QKeySequence key(how);
            QTest::keyClick(window, key[0].key(), key[0].keyboardModifiers());
        }
        QTest::qWait(200); // a menu, were there one, would be up by now
        QVERIFY(!QApplication::activePopupWidget());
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
        const QString shown = box->currentText();
        QSignalSpy ran(this->item(item), &QAction::triggered);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(box->view()->isVisible());
        QWidget *popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        QTest::keySequence(popup, QKeySequence(key));
        QCOMPARE(ran.count(), runs);
        if (runs > 0)
            QTRY_VERIFY(!box->view()->isVisible());
        QCOMPARE(box->currentText(), shown);
        box->hidePopup();
    }

    void errorBoxShowsTheErrorWithAFullStop()
    {
        test::MessageCatcher box;
        ErrorBox::run([] { throw CommandError(QStringLiteral("Algo falhou")); });
        QVERIFY(box.seen());
        QCOMPARE(box.title(), QStringLiteral("|§Velmorath§|"));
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
        QCOMPARE(done, QStringLiteral("antes"));
        QCOMPARE(box.text(), QStringLiteral("erro!"));
    }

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
        QTest::newRow("accented") << "não"
                                  << "não.";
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
        QCOMPARE(box.text(), QStringLiteral("Olá"));
        QCOMPARE(box.icon(), int(QMessageBox::NoIcon));
    }
};

VELMORATH_TEST_MAIN(CommandsTest)
#include "tst_commands.moc"
