// Accessible names and descriptions of the main window's controls, menu items
// and toolbar buttons, as a screen reader gets them through Qt's
// accessibility interfaces.
#include "TestSupport.h"
#include "about/Autor.h"
#include "common/Accessibility.h"
#include "common/HintTracker.h"
#include "mainwindow/Editor.h"
#include "mainwindow/ToolBar.h"
#include "password/password.h"
#include "textarea/RichEdit.h"
#include "widgets/ShadowLabel.h"
#include "widgets/StatusLine.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

using namespace velmorath;

namespace {

// Checks the texts, roles, states and positions that a screen reader gets from the editor's
// windows. Most tests start at an accessible interface, walk down its children as a reader would,
// and compare what they find with a table of expected strings. The main window is built before
// every test function and every data row and closed after it, so rows don't affect each other. The
// helpers at the top turn an action into the interface reached from its menu, while the ones
// further down record change events and search the whole tree. Tests that depend on a visible
// window show it themselves.
QWidget *menuOwnerOf(QAction *action)
{
    // An action can be attached to tool buttons as well as to a menu, so holders of other kinds
    // are passed over. The action must not be null. The static cast is sound because both accepted
    // types derive from QWidget.
    for (QObject *object : action->associatedObjects()) {
        if (qobject_cast<QMenu *>(object) || qobject_cast<QMenuBar *>(object))
            return static_cast<QWidget *>(object);
    }
    // Null means the action sits in no menu; menuItemsOfTheMainWindow uses that to pass over
    // candidates that aren't menu items.
    return nullptr;
}

// The interface a screen reader reaches when it walks from the menu (or the
// menu bar) to the item, the way it walks the tree.
QAccessibleInterface *menuItemInterface(QAction *action)
{
    // Querying with a null object gives a null interface, so an action without a menu ends at the
    // check below instead of being dereferenced.
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(menuOwnerOf(action));
    if (!menu)
        return nullptr;
    for (int i = 0; i < menu->childCount(); ++i) {
        // An interface belongs to the item when its object is the action itself, so captions play
        // no part and two items with the same text can't be mixed up.
        if (QAccessibleInterface *item = menu->child(i); item && item->object() == action)
            return item;
    }
    return nullptr;
}

// Every item below a menu, reached through the accessible tree only.
void collectItems(QAccessibleInterface *menu, QList<QAccessibleInterface *> &items)
{
    // Items are appended parent first, each followed by the contents of its submenu. Separators
    // are left out because they carry no name and would spoil both the count and the check for
    // empty names.
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface *item = menu->child(i);
        if (!item || item->role() == QAccessible::Separator)
            continue;
        items << item;
        // The single child of an item that opens a submenu is the popup, not another item.
        // Recursing into child 0 steps over that level, so the popup isn't counted as an item.
        if (item->childCount() > 0)
            collectItems(item->child(0), items);
    }
}

} // namespace

// Qt Test runs the private slots in the order they are declared and pairs each test with the slot
// of the same name ending in _data. A renamed test must keep its data slot in step, or QFETCH
// finds no columns.
class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    // Creating the window doesn't put it on the screen here: the tests that need it exposed call
    // showCentred and wait for it.
    void init() { form.create(); }
    void cleanup() { form.close(); }

    void textsFromCaptionAndHint_data();
    void textsFromCaptionAndHint();
    void menuItemsOfTheMainWindow_data();
    void menuItemsOfTheMainWindow();
    void everyItemAndButtonHasAName();
    void pickersReportTheirTextAsValue();
    void menuItemsStillWorkThroughTheirInterface();
    void anyWindowCanBeNamed();
    void statusPanelsReadAsTheyShow_data();
    void statusPanelsReadAsTheyShow();
    void shadowedLabelsReadTheirCaption_data();
    void shadowedLabelsReadTheirCaption();

private:
    test::MainWindowFixture form;
};

// The rows fix an order of precedence for the name: first the caption, then the short part of the
// hint before the bar, then the long part after it. The long part is the description unless it has
// already served as the name.
void TestAccessibility::textsFromCaptionAndHint_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    // The ampersand is dropped and everything from the tab on is cut, so "&Novo\tCtrl+A" leaves
    // "Novo". The hint has nothing before its bar, so only the description comes from it.
    QTest::newRow("caption with access key and shortcut") << "&Novo\tCtrl+A"
                                                          << "|Novo documento."
                                                          << "Novo"
                                                          << "Novo documento.";
    QTest::newRow("no caption: short part of the hint") << ""
                                                        << "Tamanho da font|Muda o tamanho da font."
                                                        << "Tamanho da font"
                                                        << "Muda o tamanho da font.";
    QTest::newRow("caption wins over the short part")
        << "&Segundo Plano"
        << "Cor de Segundo Plano|Muda a cor de fundo do texto."
        << "Segundo Plano"
        << "Muda a cor de fundo do texto.";
    QTest::newRow("hint without a bar describes") << "&Alinhamento"
                                                  << "Mostra os botões de alinhamento."
                                                  << "Alinhamento"
                                                  << "Mostra os botões de alinhamento.";
    // With no caption and no short part, the long part becomes the name. The description then
    // stays empty, so the reader doesn't hear the same sentence twice.
    QTest::newRow("empty short part: long part names") << ""
                                                       << "|Data e Hora."
                                                       << "Data e Hora."
                                                       << "";
    // The text before the first bar is empty, and what follows is "§Velmorath§|". The closing bar
    // goes too, since a reader would otherwise speak it.
    QTest::newRow("bars are not spelled out") << ""
                                              << "|§Velmorath§|"
                                              << "§Velmorath§"
                                              << "";
    // Only a single ampersand marks an access key. A doubled one stands for a literal character,
    // so "Salvar && Sair" keeps one ampersand.
    QTest::newRow("doubled ampersand is one") << "Salvar && Sair"
                                              << ""
                                              << "Salvar & Sair"
                                              << "";
    // A hint without a bar counts as both its short and its long part. Here the name takes it, and
    // the repeated text is not given as a description.
    QTest::newRow("short part equal to the long") << ""
                                                  << "Font"
                                                  << "Font"
                                                  << "";
    QTest::newRow("nothing at all") << ""
                                    << ""
                                    << ""
                                    << "";
}

void TestAccessibility::textsFromCaptionAndHint()
{
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(QString, name);
    QFETCH(QString, description);
    const AccessibleTexts texts = AccessibleTexts::from(caption, hint);
    QCOMPARE(texts.name, name);
    QCOMPARE(texts.description, description);
}

void TestAccessibility::menuItemsOfTheMainWindow_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("accelerator");

    QTest::newRow("Arquivo1") << "Arquivo1"
                              << "Arquivo"
                              << ""
                              << "";
    QTest::newRow("Novo1") << "Novo1"
                           << "Novo"
                           << "Novo documento."
                           << "Ctrl+A";
    QTest::newRow("Salvar1") << "Salvar1"
                             << "Salvar"
                             << "Salva um documento."
                             << "Ctrl+S";
    // This item has a caption but no hint and no shortcut, so only the name is filled; the two
    // empty columns check that nothing is made up for them.
    QTest::newRow("SalvarTudo1") << "SalvarTudo1"
                                 << "Salvar Como"
                                 << ""
                                 << "";
    QTest::newRow("Sair1") << "Sair1"
                           << "Sair"
                           << "Fecha o programa."
                           << "Alt+F4";
    QTest::newRow("Colar1") << "Colar1"
                            << "Colar"
                            << "Cola uma string que tenha sido copiada ou recortada."
                            << "Ctrl+V";
    QTest::newRow("Padrao1") << "Padrao1"
                             << "Barra de ferramentas Padrão"
                             << "Exibe a barra de ferramentas Padrão."
                             << "";
    // Object names don't always resemble captions: Sobre1 is the menu that reads "Formatar", while
    // Sobre2 further down is the one that reads "Sobre:".
    QTest::newRow("Sobre1") << "Sobre1"
                            << "Formatar"
                            << ""
                            << "";
    QTest::newRow("Pargrafo1") << "Pargrafo1"
                               << "Alinhamento"
                               << "Mostra os botões de alinhamento."
                               << "";
    QTest::newRow("esquerda1") << "esquerda1"
                               << "Alinhar a esquerda"
                               << "Alinha o texto a esquerda."
                               << "";
    QTest::newRow("Font1") << "Font1"
                           << "Font"
                           << "Mostra as propriedades da font."
                           << "";
    // Font and Font1 read alike but sit in different menus: Font1 opens the submenu that holds
    // Font. The uniqueness check in everyItemAndButtonHasAName works menu by menu, so the pair is
    // allowed.
    QTest::newRow("Font") << "Font"
                          << "Font"
                          << "Permite modificar todas as caracteristicas da fonte."
                          << "Ctrl+F";
    QTest::newRow("Itlico1") << "Itlico1"
                             << "Itálico"
                             << "Coloca o Texto em Itálico."
                             << "Ctrl+I";
    QTest::newRow("Cor1") << "Cor1"
                          << "Segundo Plano"
                          << "Muda a cor de fundo do texto."
                          << "";
    QTest::newRow("Sobre2") << "Sobre2"
                            << "Sobre:"
                            << ""
                            << "";
    QTest::newRow("Autor1") << "Autor1"
                            << "Autor"
                            << "Mostra as informações do autor."
                            << "F1";
}

void TestAccessibility::menuItemsOfTheMainWindow()
{
    QFETCH(QString, objectName);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, accelerator);

    // A submenu and the item that opens it share the name; the item is the
    // action.
    QAction *action = nullptr;
    // Should several actions of that name sit in a menu, the last one found is used. If none does,
    // the check below fails and prints the object name.
    for (QAction *candidate : form->findChildren<QAction *>(objectName)) {
        if (menuOwnerOf(candidate))
            action = candidate;
    }
    QVERIFY2(action, qPrintable(objectName));
    QAccessibleInterface *item = menuItemInterface(action);
    QVERIFY(item);
    QCOMPARE(item->role(), QAccessible::MenuItem);
    QCOMPARE(item->text(QAccessible::Name), name);
    QCOMPARE(item->text(QAccessible::Description), description);
    // The shortcut is reported apart from the name. For Arquivo1, whose caption is "&Arquivo", the
    // expected accelerator is empty, so an access key alone must not be reported as one.
    QCOMPARE(item->text(QAccessible::Accelerator), accelerator);
}

void TestAccessibility::everyItemAndButtonHasAName()
{
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(form->menuBar());
    QList<QAccessibleInterface *> items;
    collectItems(bar, items);
    // The terms add up to 29: the five entries of the menu bar, then the items of the menus and
    // submenus. Adding or removing a menu item means changing this sum.
    QCOMPARE(items.size(), 5 + 6 + 3 + 2 + 3 + 3 + 6 + 1);
    for (QAccessibleInterface *item : items) {
        const QString name = item->text(QAccessible::Name);
        QVERIFY2(!name.isEmpty(), qPrintable(item->object()->objectName()));
        QVERIFY2(!name.contains(QLatin1Char('&')) && !name.contains(QLatin1Char('\t')),
                 qPrintable(name));
    }
    // Within one menu, and on one toolbar, no two names are alike.
    for (QMenu *menu : form->menuBar()->findChildren<QMenu *>()) {
        QSet<QString> names;
        // This counter hides the list of the same name above. It counts the entries that aren't
        // separators, to be compared with the set of their names.
        int items = 0;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(menu);
        for (int i = 0; i < iface->childCount(); ++i) {
            if (iface->child(i)->role() == QAccessible::Separator)
                continue;
            names.insert(iface->child(i)->text(QAccessible::Name));
            ++items;
        }
        // A set drops duplicates, so two equal names among six items would leave 5 against 6 and
        // fail.
        QCOMPARE(names.size(), items);
    }
    for (ToolBar *toolbar : {form->padrao, form->formatacao}) {
        QSet<QString> names;
        const QList<QToolButton *> buttons = toolbar->findChildren<QToolButton *>();
        // Without this check an empty toolbar would pass, since the loop would do nothing and the
        // final comparison would be 0 against 0.
        QVERIFY(!buttons.isEmpty());
        for (QToolButton *button : buttons) {
            const QString name =
                QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), qPrintable(button->objectName()));
            names.insert(name);
        }
        QCOMPARE(names.size(), buttons.size());
    }
}

void TestAccessibility::pickersReportTheirTextAsValue()
{
    // The size is set as free text in the editable box, so the value must come from what the box
    // shows rather than from a row of its list.
    form->TamBox->setEditText(QStringLiteral("12"));
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(form->TamBox);
    QCOMPARE(box->role(), QAccessible::ComboBox);
    // The name stays the label from the hint while the typed text goes into the value. If the two
    // were mixed, a reader would announce "12" without saying what it is.
    QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Tamanho da font"));
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("12"));

    // Typing happens in the line edit: it is the focus child and has the name.
    QAccessibleInterface *edit = box->focusChild();
    QVERIFY(edit);
    QCOMPARE(edit->object(), form->TamBox->lineEdit());
    QCOMPARE(edit->text(QAccessible::Name), QStringLiteral("Tamanho da font"));
    // The order of the children is part of the expectation: the drop-down list is child 0 and the
    // line edit is child 1.
    QCOMPARE(box->indexOfChild(edit), 1);
    QCOMPARE(box->child(0)->object(), form->TamBox->view());
}

void TestAccessibility::menuItemsStillWorkThroughTheirInterface()
{
    form->showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    QAccessibleInterface *view = menuItemInterface(form->Padrao1);
    QVERIFY(view->state().checkable);
    // The item starts checked because its toolbar is showing. This has to be read before the press
    // below, which flips it.
    QVERIFY(view->state().checked);
    QAccessibleActionInterface *press = view->actionInterface();
    QVERIFY(press);
    QCOMPARE(press->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // Pressing through the interface must run the same command as a click: the toolbar is hidden
    // and the check mark goes. The state is read again from the same interface, so it must be live
    // and not a copy from earlier.
    press->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(form->padrao->isHidden());
    QVERIFY(!view->state().checked);

    // A disabled item says so and cannot be pressed.
    QAccessibleInterface *cut = menuItemInterface(form->Recortar1);
    QVERIFY(cut->state().disabled);
    // The spy counts triggers of the disabled item. A count of 0 after the press shows that the
    // interface respects the disabled state and doesn't run the command directly.
    QSignalSpy triggered(form->Recortar1, &QAction::triggered);
    cut->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(triggered.count(), 0);

    // An item that opens a submenu leads to it.
    QAccessibleInterface *alignment = menuItemInterface(form->Pargrafo1->menuAction());
    QCOMPARE(alignment->childCount(), 1);
    QAccessibleInterface *submenu = alignment->child(0);
    QCOMPARE(submenu->role(), QAccessible::PopupMenu);
    QCOMPARE(submenu->text(QAccessible::Name), QStringLiteral("Alinhamento"));
    QCOMPARE(submenu->childCount(), 3);
    QCOMPARE(submenu->child(1)->text(QAccessible::Name), QStringLiteral("Alinhar a direita"));
    // Walking up must agree with walking down: the parent of the item is the popup menu it lies
    // in, not the menu bar.
    QCOMPARE(alignment->parent()->object(), form->Sobre1);
}

// The About and password windows are named the same way: any window works.
void TestAccessibility::anyWindowCanBeNamed()
{
    // The window lives on the stack, and adding the widgets to its layout makes them its children,
    // so they are destroyed with it.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *ok = new QPushButton(QStringLiteral("&Ok"));
    auto *field = new QLineEdit;
    HintTracker::setHint(field, QStringLiteral("Senha|Digite a senha."), true);
    auto *picture = new QLabel;
    HintTracker::setHint(picture, QStringLiteral("|Clique na imagem para Sair!"), true);
    auto *caption = new QLabel(QStringLiteral("|§Velmorath§|"));
    auto *named = new QPushButton(QStringLiteral("&Fechar"));
    named->setAccessibleName(QStringLiteral("Fechar a janela"));
    auto *bar = new QMenuBar;
    QMenu *menu = bar->addMenu(QStringLiteral("&Janela"));
    // No QKeySequence is set on this action. The expected accelerator "Ctrl+W" exists only in the
    // caption after the tab, while the expected name is the part before it.
    QAction *close = menu->addAction(QStringLiteral("&Fechar\tCtrl+W"));
    for (QWidget *w : {static_cast<QWidget *>(bar), static_cast<QWidget *>(ok),
                       static_cast<QWidget *>(field), static_cast<QWidget *>(picture),
                       static_cast<QWidget *>(caption), static_cast<QWidget *>(named)})
        layout->addWidget(w);

    // The function is handed nothing but the window and has to find the controls from there, so it
    // is called after they have been put into the layout.
    nameControlsForScreenReaders(&window);

    auto nameOf = [](QObject *o) {
        return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name);
    };
    QCOMPARE(nameOf(ok), QStringLiteral("Ok"));
    QCOMPARE(nameOf(field), QStringLiteral("Senha"));
    QCOMPARE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description),
             QStringLiteral("Digite a senha."));
    // The picture has no text of its own and its hint has no short part, so the long part names
    // it.
    QCOMPARE(nameOf(picture), QStringLiteral("Clique na imagem para Sair!"));
    // A label's text stays its live name; a name given before is kept.
    caption->setText(QStringLiteral("Outro texto"));
    QCOMPARE(nameOf(caption), QStringLiteral("Outro texto"));
    QCOMPARE(nameOf(named), QStringLiteral("Fechar a janela"));
    QCOMPARE(menuItemInterface(close)->text(QAccessible::Name), QStringLiteral("Fechar"));
    QCOMPARE(menuItemInterface(close)->text(QAccessible::Accelerator), QStringLiteral("Ctrl+W"));
}

// What a screen reader was told: the object, the child and the name the
// event's interface reads.
struct ToldChange {
    QObject *object;
    // For a status panel this is its index among the children of the status line; Qt uses -1 for
    // an event about the object itself.
    int child;
    QString name;
};
// The update handler is a plain function pointer without room for context, so the record has to be
// static. Each row clears it before installing the handler.
static QList<ToldChange> told;
static void rememberChange(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::NameChanged || !event->accessibleInterface())
        return;
    // The event is gone once the handler returns and the text may change again later, so the name
    // is read and stored at this moment.
    told.append(
        {event->object(), event->child(), event->accessibleInterface()->text(QAccessible::Name)});
}

// Qt learns over the accessibility bus, once the event loop runs, that a
// reader listens; asked once per run.
static bool screenReaderListens()
{
    // The static is initialised on the first call only, so a run without a listening reader waits
    // up to 3000 milliseconds once and not for every row. The answer, yes or no, then holds for
    // the whole run.
    static const bool listens = QTest::qWaitFor([] { return QAccessible::isActive(); }, 3000);
    return listens;
}

// Depth-first through the accessible tree, as a reader walks it.
static QAccessibleInterface *findInTree(QAccessibleInterface *from, QObject *wanted)
{
    // This also covers null children, because the recursion passes them on without looking at
    // them.
    if (!from)
        return nullptr;
    if (from->object() == wanted)
        return from;
    for (int i = 0; i < from->childCount(); ++i) {
        if (QAccessibleInterface *found = findInTree(from->child(i), wanted))
            return found;
    }
    return nullptr;
}

// Each panel of the status line is a child with the text it shows, where it
// shows it, and a change event when the text changes.
void TestAccessibility::statusPanelsReadAsTheyShow_data()
{
    // An action of "type:" plus text types into the document, "hint:" plus an object name
    // highlights that menu item, and an empty one leaves the window as it opened.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("text");
    QTest::newRow("caret at start") << "" << 2 << "Linha: 1  Caracter: 1";
    QTest::newRow("caret after typing") << "type:ab" << 2 << "Linha: 1  Caracter: 3";
    QTest::newRow("caret on the second line") << "type:a|bcd" << 2 << "Linha: 2  Caracter: 4";
    QTest::newRow("hint of a menu item") << "hint:Novo1" << 0 << "Novo documento.";
    // A panel without text must still be present as a child with an empty name, or the indexes of
    // the panels after it would shift.
    QTest::newRow("spacer") << "" << 1 << "";
}

void TestAccessibility::statusPanelsReadAsTheyShow()
{
    QFETCH(QString, action);
    QFETCH(int, panel);
    QFETCH(QString, text);
    form->resize(800, form->height());
    form->showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const bool listening = screenReaderListens();
    // The wait for a reader runs the event loop, and changes from earlier rows may be recorded
    // too. Clearing after the wait keeps both out of the search at the end.
    told.clear();
    const auto previous = QAccessible::installUpdateHandler(&rememberChange);
    // A failing check or a skip returns from the function at once, so the earlier handler is put
    // back by a scope guard and not by a last statement.
    const auto restore = qScopeGuard([previous] { QAccessible::installUpdateHandler(previous); });

    if (action.startsWith(QLatin1String("type:"))) {
        form->RichE->setFocus();
        // "|" stands for Enter.
        const QStringList lines = action.mid(5).split(QLatin1Char('|'));
        // Enter is pressed before each line except the first, so "a|bcd" gives one line break and
        // none at the end.
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(form->RichE, Qt::Key_Return);
            QTest::keyClicks(form->RichE, lines[i]);
        }
    } else if (action.startsWith(QLatin1String("hint:"))) {
        auto *item = form->findChild<QAction *>(action.mid(5));
        auto *menu = qobject_cast<QMenu *>(menuOwnerOf(item));
        // The item's hint appears while it is highlighted in an open menu, so the menu is opened
        // from the bar first and the item is made active only once the menu is visible.
        form->menuBar()->setActiveAction(menu->menuAction());
        QTRY_VERIFY(menu->isVisible());
        menu->setActiveAction(item);
    }
    QTRY_COMPARE(form->Status->panelText(panel), text);

    // The status line is searched for from the window, not queried directly, which also proves
    // that a reader can reach it through the tree.
    QAccessibleInterface *bar =
        findInTree(QAccessible::queryAccessibleInterface(form.get()), form->Status);
    QVERIFY(bar);
    QCOMPARE(bar->role(), QAccessible::StatusBar);
    QCOMPARE(bar->childCount(), 4);
    QAccessibleInterface *shown = bar->child(panel);
    QVERIFY(shown);
    QCOMPARE(shown->role(), QAccessible::StaticText);
    QCOMPARE(shown->text(QAccessible::Name), text);
    QCOMPARE(shown->parent(), bar);
    QCOMPARE(bar->indexOfChild(shown), panel);
    const QRect place = form->Status->panelRect(panel);
    // The panel rectangle is relative to the status line, but accessible rectangles are in screen
    // coordinates, so the corner is mapped while the size stays the same.
    QCOMPARE(shown->rect(), QRect(form->Status->mapToGlobal(place.topLeft()), place.size()));
    QCOMPARE(bar->childAt(shown->rect().center().x(), shown->rect().center().y()), shown);
    // The menu is closed only after the comparisons, because closing it clears the hint they read.
    if (auto *menu = QApplication::activePopupWidget())
        menu->close();

    if (action.isEmpty())
        return;
    // The skip comes this late so that text, role, position and hit testing are checked even where
    // no reader listens.
    if (!listening)
        QSKIP("no screen reader is listening here (no accessibility bus): change events are "
              "not sent");
    // Typing "ab" may also record the position in between, so any matching record is accepted. It
    // must carry the right panel and the final text.
    const auto it = std::find_if(told.cbegin(), told.cend(), [&](const ToldChange &change) {
        return change.object == form->Status && change.child == panel && change.name == text;
    });
    QVERIFY2(it != told.cend(), "no change event for the panel");
}

// The shadowed captions of the About and password windows read as their
// text.
void TestAccessibility::shadowedLabelsReadTheirCaption_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    // Unlike a hint, the caption of a shadowed label is read exactly as it stands, bars included.
    QTest::newRow("About: program name") << "About"
                                         << "RxLabel2"
                                         << "|§Velmorath§|";
    QTest::newRow("password: first line") << "Password"
                                          << "RxLabel1"
                                          << "Digite a senha Correta...";
    QTest::newRow("password: last line") << "Password"
                                         << "RxLabel4"
                                         << "HEHEHEHEHEHEHE...";
}

void TestAccessibility::shadowedLabelsReadTheirCaption()
{
    QFETCH(QString, window);
    QFETCH(QString, label);
    QFETCH(QString, caption);
    // The window is never shown; the accessible tree can be walked without that. The pointer
    // destroys it at the end of the row.
    std::unique_ptr<QWidget> opened;
    if (window == QLatin1String("About"))
        opened = std::make_unique<TForm2>();
    else
        opened = std::make_unique<TForm3>();
    auto *shadowed = opened->findChild<ShadowLabel *>(label);
    QVERIFY(shadowed);
    QAccessibleInterface *iface =
        findInTree(QAccessible::queryAccessibleInterface(opened.get()), shadowed);
    QVERIFY2(iface, "not reached from its window");
    QCOMPARE(iface->role(), QAccessible::StaticText);
    QCOMPARE(iface->text(QAccessible::Name), caption);
    shadowed->setText(QStringLiteral("Outro texto"));
    // The interface was fetched before the text changed, so the new text shows that the name is
    // read from the label on each request.
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Outro texto"));
}

VELMORATH_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
