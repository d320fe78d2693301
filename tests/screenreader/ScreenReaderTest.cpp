// The program as a screen reader finds it: started as a second process on a
// private session with the accessibility bus, then read and driven from
// outside through libatspi, with real key presses and pointer moves. The
// checks follow one user's session in order; each waits for the tree to
// show what it expects.
#include "AtspiNode.h"
#include "ReaderSession.h"
#include "TypistKeyboard.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>

namespace {

// Both point at locals of main, which sets them just before the tests run. The helpers below use
// them without a null check, so they may be called only from within the tests.
ReaderSession *session = nullptr;
TypistKeyboard *keyboard = nullptr;

// Milliseconds that a polling check may take before it fails; a check that succeeds earlier goes
// on at once.
constexpr int Wait = 10000;

// X key symbols of the keys pressed.
constexpr unsigned long KeyF1 = 0xffbe;
constexpr unsigned long KeyHome = 0xff50;
constexpr unsigned long KeyEnd = 0xff57;
constexpr unsigned long KeyReturn = 0xff0d;
constexpr unsigned long KeyBackSpace = 0xff08;
constexpr unsigned long KeyShift = 0xffe1;

// Every character typed below that a plain US key map lacks.
const char16_t AccentedLetters[] = u"çãé";

// Compared as a whole, so a step that changed the window's title would make mainWindow() return a
// null node in every later test.
const QString MainWindowName = QStringLiteral("|§Velmorath§| - Sem nome");

bool isButton(const AtspiNode &node)
{
    // Toggle buttons count as well, though the table expects none: a style button with that role
    // then fails on its role instead of dropping out and shifting the indexes.
    const QString role = node.role();
    return role == QLatin1String("push button") || role == QLatin1String("check box") ||
           role == QLatin1String("toggle button");
}

AtspiNode windowNamed(const QString &name)
{
    // Only direct children of the application are looked at. An alert with the same name is passed
    // over, and a null node means there is no such window, which callers use to poll for one.
    for (const AtspiNode &window : session->application().children()) {
        if (window.name() == name && window.role() != QLatin1String("alert"))
            return window;
    }
    return AtspiNode();
}

AtspiNode mainWindow()
{
    // Searched anew on each call, so a polling check around it sees the tree as it is at that
    // moment.
    return windowNamed(MainWindowName);
}

AtspiNode findIn(const AtspiNode &root, const QString &role, const QString &name)
{
    // The first match in depth-first order wins, and a null node comes back when nothing matches
    // both role and name.
    return root.find([&](const AtspiNode &n) { return n.role() == role && n.name() == name; });
}

// The bottom bar: the frame that holds the password button.
AtspiNode bottomBar()
{
    // child() looks at direct children only, so an outer frame that merely contains the bar
    // somewhere below does not match.
    return mainWindow().find([](const AtspiNode &n) {
        return n.role() == QLatin1String("frame") &&
               !n.child(QStringLiteral("push button"), QStringLiteral("PassWord")).isNull();
    });
}

// The editable line inside a picker: where the typing goes.
AtspiNode pickerLine(const QString &picker)
{
    const AtspiNode box = findIn(mainWindow(), QStringLiteral("combo box"), picker);
    // The line is recognised by offering text, not by its role or name; the first such child is
    // taken.
    for (const AtspiNode &child : box.children()) {
        if (child.hasText())
            return child;
    }
    return AtspiNode();
}

AtspiNode textArea()
{
    return findIn(mainWindow(), QStringLiteral("text"), QStringLiteral("§Velmorath§"));
}

bool selectLine()
{
    // Holding a key works by hardware code, while pressing one works by key symbol, so Shift has
    // to be translated first. A result of 0 means the key map has no such key, and nothing is
    // pressed.
    const int shift = keyboard->keycodeOf(KeyShift);
    // Home, then End with Shift held, leaves the whole line selected, so the text typed next
    // replaces it. Shift must be let go before that typing starts.
    return shift != 0 && AtspiInput::pressKeysym(KeyHome) && AtspiInput::holdKeycode(shift) &&
           AtspiInput::pressKeysym(KeyEnd) && AtspiInput::releaseKeycode(shift);
}

bool pointAt(const AtspiNode &node)
{
    const QRect place = node.extents();
    // A rectangle with no width or height is refused, as its centre would not lie on the node.
    return place.isValid() && AtspiInput::movePointer(place.center());
}

QStringList labelsOf(const AtspiNode &window)
{
    QStringList names;
    // The names keep the depth-first order of the tree; the password window's rows rely on it when
    // they pick a label by index.
    const auto labels = window.findAll([](const AtspiNode &n) { return n.role() == "label"; });
    for (const AtspiNode &label : labels)
        names << label.name();
    return names;
}

} // namespace

// Plays one session in which the slots run in the order they are declared, and later ones build on
// what earlier ones left behind: toggled styles, typed text, a resting pointer, open windows.
// Reordering the slots, or running one alone, can therefore change its result. The _data slots
// supply the rows for the slot of the same name, and what the program shows is looked up through
// the helpers above rather than handed from test to test.
class TestScreenReader : public QObject {
    Q_OBJECT

private slots:
    void mainWindowIsNamed();
    void toolbarButtons_data();
    void toolbarButtons();
    void pickersTakeTypedText_data();
    void pickersTakeTypedText();
    void styleButtonsToggled();
    void checkButtonsAfterToggling_data();
    void checkButtonsAfterToggling();
    void typingIntoTheTextArea_data();
    void typingIntoTheTextArea();
    void statusPanels_data();
    void statusPanels();
    void clockOnceShown();
    void passwordWindow_data();
    void passwordWindow();
    void passwordFieldHidesWhatIsTyped();
    void aboutWindowFromAShortcutInThePasswordWindow_data();
    void aboutWindowFromAShortcutInThePasswordWindow();
    void secondaryWindowsAreWindows_data();
    void secondaryWindowsAreWindows();

private:
    // Filled by the first row of toolbarButtons and reused by the others, so the tree is walked
    // for buttons once rather than 21 times.
    QList<AtspiNode> buttons_;
};

void TestScreenReader::mainWindowIsNamed()
{
    // startProgram waited for some frame of the program; this waits for the one with the expected
    // title.
    QTRY_VERIFY_WITH_TIMEOUT(!mainWindow().isNull(), Wait);
    QCOMPARE(mainWindow().role(), QStringLiteral("frame"));
}

void TestScreenReader::toolbarButtons_data()
{
    // The place of the button among all those isButton accepts, in tree order. A button added in
    // the middle shifts the index of each row after it.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("enabled");

    const QString push = QStringLiteral("push button");
    const QString check = QStringLiteral("check box");
    // Both toolbars from left to right, then the bottom bar. Copy, cut and
    // paste wait for a text; the reader hears them as unavailable.
    QTest::newRow("ToolButton1") << 0 << push << "Novo"
                                 << "Novo documento." << true;
    QTest::newRow("ToolButton2") << 1 << push << "Abrir"
                                 << "Abre um arquivo." << true;
    QTest::newRow("ToolButton3") << 2 << push << "Salvar"
                                 << "Salva um documento." << true;
    // The last column is false for this row and the next two, since no text is selected or copied
    // when the test runs.
    QTest::newRow("ToolButton6") << 3 << push << "Copiar"
                                 << "Copia uma string para a área de transferência." << false;
    QTest::newRow("ToolButton7") << 4 << push << "Recortar"
                                 << "Recorta uma string para a área de trasferência." << false;
    QTest::newRow("ToolButton9") << 5 << push << "Colar"
                                 << "Cola uma string que tenha sido copiada ou recortada." << false;
    QTest::newRow("ToolButton12") << 6 << push << "Imprimir"
                                  << "Imprime um documento." << true;
    QTest::newRow("ToolButton14") << 7 << push << "Fechar"
                                  << "Fecha o programa." << true;
    QTest::newRow("N") << 8 << check << "Negrito"
                       << "Coloca o Texto em Negrito." << true;
    QTest::newRow("I") << 9 << check << "Itálico"
                       << "Coloca o Texto em Itálico." << true;
    QTest::newRow("S") << 10 << check << "Sublinhado"
                       << "Coloca o Texto em Sublinhado." << true;
    QTest::newRow("T") << 11 << check << "Tachado"
                       << "Coloca o Texto Tachado." << true;
    QTest::newRow("FontBotao") << 12 << push << "Font"
                               << "Permite modificar todas as caracteristicas da fonte." << true;
    QTest::newRow("ToolButton24") << 13 << push << "Cor da Font"
                                  << "Modifica a cor da Font." << true;
    QTest::newRow("SP") << 14 << push << "Cor de Segundo Plano"
                        << "Muda a cor de fundo do texto." << true;
    QTest::newRow("ToolButton8") << 15 << push << "Alinhar a Esquerda"
                                 << "Alinha o texto a esquerda." << true;
    QTest::newRow("ToolButton10") << 16 << push << "Centralizar"
                                  << "Centraliza o texto." << true;
    QTest::newRow("ToolButton16") << 17 << push << "Alinhar a direita"
                                  << "Alinha o texto a direita." << true;
    // The three buttons of the bottom bar are expected to have a name but an empty description.
    QTest::newRow("SpeedButton1") << 18 << push << "PassWord"
                                  << "" << true;
    QTest::newRow("SpeedButton2") << 19 << push << "Data e Hora."
                                  << "" << true;
    QTest::newRow("SpeedButton3") << 20 << push << "Calculadora."
                                  << "" << true;
}

void TestScreenReader::toolbarButtons()
{
    QFETCH(int, index);
    QFETCH(QString, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, enabled);

    if (buttons_.isEmpty())
        buttons_ = mainWindow().findAll(isButton);
    // One for each row, 0 to 20. This comes before at(), which must not be given an index out of
    // range; a failed comparison leaves the test here.
    QCOMPARE(buttons_.size(), 21);
    const AtspiNode &button = buttons_.at(index);
    QCOMPARE(button.role(), role);
    QCOMPARE(button.name(), name);
    QCOMPARE(button.description(), description);
    QCOMPARE(button.isEnabled(), enabled);
    QVERIFY(button.isShowing());
}

void TestScreenReader::pickersTakeTypedText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("shownAtStart"); // null: the first installed font
    QTest::addColumn<QString>("typed");

    QTest::newRow("FontBox") << "Font"
                             << "Muda o tipo de font do documento." << QString()
                             << "Arial (Ocidental)";
    // The size picker has a fixed starting value, while the font picker's null string above leaves
    // its start unchecked because it depends on the fonts installed.
    QTest::newRow("TamBox") << "Tamanho da font"
                            << "Muda o tamanho da font."
                            << "8"
                            << "12";
}

void TestScreenReader::pickersTakeTypedText()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, shownAtStart);
    QFETCH(QString, typed);

    const AtspiNode box = findIn(mainWindow(), QStringLiteral("combo box"), name);
    QVERIFY2(!box.isNull(), qPrintable(name));
    QCOMPARE(box.description(), description);
    // The line takes the focus, so it carries the picker's name too.
    const AtspiNode line = pickerLine(name);
    QVERIFY(!line.isNull());
    QCOMPARE(line.name(), name);
    QCOMPARE(line.description(), description);
    // Tests for null and not for empty: an empty string in the table would still be compared.
    if (!shownAtStart.isNull())
        QCOMPARE(line.text(), shownAtStart);

    // Synthesised keys go to whichever window has the keyboard, so typing before this one is
    // active would land elsewhere.
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().isActive(), Wait);
    QVERIFY(line.grabFocus());
    // Selects what the picker shows at the start, so the typed text replaces it instead of being
    // added to it.
    QVERIFY(selectLine());
    QVERIFY(AtspiInput::typeText(typed));
    QTRY_COMPARE_WITH_TIMEOUT(line.text(), typed, Wait);
    // The caret has to stand after the last character: 17 for "Arial (Ocidental)", 2 for "12". An
    // inline completion that changed the text or moved the caret would show up here.
    QCOMPARE(line.caretOffset(), typed.size());
}

void TestScreenReader::styleButtonsToggled()
{
    // Underline through the button's own action, as a reader's user does;
    // strike-out by a click of the pointer.
    const AtspiNode underline = findIn(mainWindow(), QStringLiteral("check box"), "Sublinhado");
    const AtspiNode strikeOut = findIn(mainWindow(), QStringLiteral("check box"), "Tachado");
    // Both must start unchecked, or the checks at the end would pass without any toggling.
    QVERIFY(!underline.isChecked());
    QVERIFY(!strikeOut.isChecked());
    // Compares the whole list, so an additional action on the button fails the test as well.
    QCOMPARE(underline.actionNames(), QStringList{QStringLiteral("Toggle")});
    QVERIFY(underline.doAction(QStringLiteral("Toggle")));
    QVERIFY(AtspiInput::clickAt(strikeOut.extents().center()));
    // The program handles the action and the click in its own process and time, so the new states
    // are polled for.
    QTRY_VERIFY_WITH_TIMEOUT(underline.isChecked(), Wait);
    QTRY_VERIFY_WITH_TIMEOUT(strikeOut.isChecked(), Wait);
}

void TestScreenReader::checkButtonsAfterToggling_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("checked");

    // The menu item of each style follows its button.
    QTest::newRow("N") << "Negrito" << false;
    // Negrito and Itálico were not touched, so their rows show that toggling the other two styles
    // left them alone.
    QTest::newRow("I") << "Itálico" << false;
    QTest::newRow("S") << "Sublinhado" << true;
    QTest::newRow("T") << "Tachado" << true;
}

void TestScreenReader::checkButtonsAfterToggling()
{
    QFETCH(QString, name);
    QFETCH(bool, checked);

    const AtspiNode button = findIn(mainWindow(), QStringLiteral("check box"), name);
    QVERIFY(!button.isNull());
    QCOMPARE(button.isChecked(), checked);
    // The menu item is found in the tree without opening its menu. It has the same name as the
    // button, and only the role tells them apart.
    const AtspiNode item = findIn(mainWindow(), QStringLiteral("menu item"), name);
    QVERIFY(!item.isNull());
    // The Toggle action runs the style's command, as a click does (Qt's own
    // only flips the button).
    QCOMPARE(item.isChecked(), checked);
}

void TestScreenReader::typingIntoTheTextArea_data()
{
    // Held as unsigned long to match the key constants; QFETCH needs the exact type of the column,
    // which is why the row without a key says 0UL.
    QTest::addColumn<unsigned long>("key"); // pressed first; 0 for none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("position"); // status panel 2

    // Each row goes on from the one before.
    QTest::newRow("accented word") << 0UL << "ação"
                                   << "ação" << 4 << "Linha: 1  Caracter: 5";
    QTest::newRow("second line") << KeyReturn << "é isso"
                                 << "ação\né isso" << 11 << "Linha: 2  Caracter: 7";
    QTest::newRow("caret moved: position kept") << KeyHome << ""
                                                << "ação\né isso" << 5 << "Linha: 2  Caracter: 7";
    // Backspace at offset 5 removes the line break at offset 4. The caret is then at 4 in a single
    // line, which the panel shows as character 5.
    QTest::newRow("backspace joins the lines") << KeyBackSpace << ""
                                               << "açãoé isso" << 4 << "Linha: 1  Caracter: 5";
}

void TestScreenReader::typingIntoTheTextArea()
{
    QFETCH(unsigned long, key);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, position);

    const AtspiNode area = textArea();
    QVERIFY(!area.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().isActive(), Wait);
    QVERIFY(area.grabFocus());
    // The key goes before the text: in the second row Return has to open the new line before "é
    // isso" is typed into it.
    if (key != 0)
        QVERIFY(AtspiInput::pressKeysym(key));
    if (!typed.isEmpty())
        QVERIFY(AtspiInput::typeText(typed));
    QTRY_COMPARE_WITH_TIMEOUT(area.caretOffset(), caret, Wait);
    QTRY_COMPARE_WITH_TIMEOUT(area.text(), text, Wait);
    const AtspiNode status = bottomBar().find(
        [](const AtspiNode &n) { return n.role() == QLatin1String("status bar"); });
    // The panels are fetched again on each try. value(2) gives a null node when there are fewer
    // than three, where at(2) would be out of range.
    QTRY_COMPARE_WITH_TIMEOUT(status.children().value(2).name(), position, Wait);
}

void TestScreenReader::statusPanels_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");

    // The pointer rests on the New button; the caret as the typing left it.
    QTest::newRow("hint") << 0 << "Novo documento.";
    QTest::newRow("spacer") << 1 << "";
    // The same position as in the last row of typingIntoTheTextArea, so a change to that row has
    // to be carried over here.
    QTest::newRow("caret position") << 2 << "Linha: 1  Caracter: 5";
    QTest::newRow("last") << 3 << "";
}

void TestScreenReader::statusPanels()
{
    QFETCH(int, index);
    QFETCH(QString, text);

    // Repeated for each row, which puts the pointer on the button whatever happened before; the
    // hint it brings up is polled for below.
    QVERIFY(pointAt(findIn(mainWindow(), QStringLiteral("push button"), "Novo")));
    const AtspiNode status = bottomBar().find(
        [](const AtspiNode &n) { return n.role() == QLatin1String("status bar"); });
    QVERIFY(!status.isNull());
    // Checked before at(index), so a missing panel fails here instead of running past the end of
    // the list.
    QCOMPARE(status.children().size(), 4);
    const AtspiNode panel = status.children().at(index);
    QCOMPARE(panel.role(), QStringLiteral("label"));
    QTRY_COMPARE_WITH_TIMEOUT(panel.name(), text, Wait);
}

void TestScreenReader::clockOnceShown()
{
    const AtspiNode bar = bottomBar();
    // The clock is the bar's own label; the status panels are the status
    // bar's.
    AtspiNode clock;
    // Only direct children are visited, which keeps the status bar's labels out. Were there
    // several labels, the last would be taken.
    for (const AtspiNode &child : bar.children()) {
        if (child.role() == QLatin1String("label"))
            clock = child;
    }
    QVERIFY(!clock.isNull());
    // The clock is already in the tree while hidden, so this has to be checked before the button
    // is pressed for the later wait to prove anything.
    QVERIFY(!clock.isShowing());
    QVERIFY(findIn(bar, QStringLiteral("push button"), "Data e Hora.").doAction("Press"));
    QTRY_VERIFY_WITH_TIMEOUT(clock.isShowing(), Wait);

    // The C locale's short date and long time: "17 Dec 2026 19:58:03".
    const QRegularExpression form(QStringLiteral("^(\\d{1,2}) ([A-Z][a-z]{2}) (\\d{4}) "
                                                 "(\\d{2}):(\\d{2}):(\\d{2})$"));
    // The name is polled as well as the visibility, since the label may be showing before it holds
    // a full date and time.
    QTRY_VERIFY_WITH_TIMEOUT(form.match(clock.name()).hasMatch(), Wait);
    // The C locale reads the English month names whatever the language of the machine, and a
    // single d accepts days of one or two digits.
    const QDateTime shown =
        QLocale::c().toDateTime(clock.name(), QStringLiteral("d MMM yyyy HH:mm:ss"));
    QVERIFY2(shown.isValid(), qPrintable(clock.name()));
    // The time of a tick a moment ago, not another zone's or a stale one.
    QVERIFY2(qAbs(shown.secsTo(QDateTime::currentDateTime())) <= 60, qPrintable(clock.name()));
}

void TestScreenReader::passwordWindow_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");

    // The index is the label's place in tree order among the window's labels, as labelsOf returns
    // them.
    QTest::newRow("RxLabel1") << 0 << "Digite a senha Correta...";
    QTest::newRow("RxLabel2") << 1 << "Dica: Faz Parte do Meu";
    QTest::newRow("RxLabel3") << 2 << "CodiNome...";
    QTest::newRow("RxLabel4") << 3 << "HEHEHEHEHEHEHE...";
}

void TestScreenReader::passwordWindow()
{
    QFETCH(int, index);
    QFETCH(QString, label);

    // Only the first row has to open the window; the rows after it find it open, and it stays open
    // for the tests that follow.
    if (windowNamed(QStringLiteral("Password:")).isNull())
        QVERIFY(findIn(bottomBar(), QStringLiteral("push button"), "PassWord").doAction("Press"));
    QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(QStringLiteral("Password:")).isNull(), Wait);
    const AtspiNode window = windowNamed(QStringLiteral("Password:"));
    // value() yields an empty string for a missing label, so the row fails with a readable
    // comparison.
    QCOMPARE(labelsOf(window).value(index), label);
}

void TestScreenReader::passwordFieldHidesWhatIsTyped()
{
    // Left open by passwordWindow; this test does not open it itself.
    const AtspiNode window = windowNamed(QStringLiteral("Password:"));
    QVERIFY(!window.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(window.isActive(), Wait);
    const AtspiNode field =
        window.find([](const AtspiNode &n) { return n.role() == QLatin1String("password text"); });
    QVERIFY2(!field.isNull(), "no field of the role password text");
    QVERIFY(field.grabFocus());
    // Fewer letters than a password has, so that no check runs.
    QVERIFY(AtspiInput::typeText(QStringLiteral("segre")));
    // Shows that all five letters arrived. Without it, an empty field would satisfy the checks for
    // hidden text below.
    QTRY_COMPARE_WITH_TIMEOUT(field.caretOffset(), 5, Wait);
    // A reader may be given nothing at all or one asterisk for each of the five letters; any other
    // text fails.
    const QStringList masked{QString(), QStringLiteral("*****")};
    QVERIFY2(masked.contains(field.text()), qPrintable(field.text()));
    QVERIFY2(masked.contains(field.lineAt(0)), qPrintable(field.lineAt(0)));
    // The typed letters must not reach the reader by another way either, as part of the field's
    // name or description.
    QVERIFY(!field.name().contains(QStringLiteral("segre")));
    QVERIFY(!field.description().contains(QStringLiteral("segre")));
    // Named by the prompt above it, not by a bare "password text".
    QCOMPARE(field.name(), QStringLiteral("Digite a senha Correta..."));
}

void TestScreenReader::aboutWindowFromAShortcutInThePasswordWindow_data()
{
    QTest::addColumn<QString>("label");

    QTest::newRow("RxLabel2") << "|§Velmorath§|";
    QTest::newRow("Label2") << "Email:";
    QTest::newRow("Label1") << "velmorath@example.com";
}

void TestScreenReader::aboutWindowFromAShortcutInThePasswordWindow()
{
    QFETCH(QString, label);

    // Looks the window up again on each call, so it serves both the first check and the polling.
    const auto about = [] { return windowNamed(QStringLiteral("|§Velmorath§|")); };
    // The first row opens the window and later rows reuse it. The key is pressed only while the
    // password window is active, as that is where the shortcut is being tried.
    if (about().isNull()) {
        // F1 typed in the password window still runs the main window's
        // About command.
        QVERIFY(windowNamed(QStringLiteral("Password:")).isActive());
        QVERIFY(AtspiInput::pressKeysym(KeyF1));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!about().isNull(), Wait);
    QVERIFY2(labelsOf(about()).contains(label), qPrintable(labelsOf(about()).join(u'|')));
}

void TestScreenReader::secondaryWindowsAreWindows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("role");

    // Both windows are still open from the tests before. The password window is expected as a
    // dialog, the About window as a frame like the main window.
    QTest::newRow("password window") << "Password:"
                                     << "dialog";
    QTest::newRow("About window") << "|§Velmorath§|"
                                  << "frame";
}

void TestScreenReader::secondaryWindowsAreWindows()
{
    QFETCH(QString, name);
    QFETCH(QString, role);

    const AtspiNode window = windowNamed(name);
    QVERIFY(!window.isNull());
    // Plain widgets made windows, which Qt alone describes as a filler: a
    // reader would announce no window when they open.
    QCOMPARE(window.role(), role);
}

int main(int argc, char *argv[])
{
    // This process shows no window of its own, so the core application is enough for the timers
    // and processes.
    QCoreApplication app(argc, argv);
    // Prints the reason and returns 77, which keeps an environment that cannot run the test apart
    // from a failure, reported as 1 below.
    const auto skip = [](const QString &why) {
        std::printf("SKIP: no screen reader's view here: %s\n", qPrintable(why));
        return 77;
    };
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return skip(QStringLiteral("no X server (DISPLAY is not set)"));
    // Before the registry and the program read the key map.
    TypistKeyboard typist;
    if (!typist.isOpen())
        return skip(QStringLiteral("the X server of DISPLAY cannot be reached"));
    if (!typist.addKeysFor(QString::fromUtf16(AccentedLetters)))
        return skip(QStringLiteral("no free key codes on the X server for the accented letters"));
    // Declared after typist and so destroyed before it: the program and the buses are stopped
    // while the added keys are still in the key map.
    ReaderSession reader;
    QString why;
    if (!reader.startBuses(&why))
        return skip(why);
    // No skip here: by now the buses run, so a program that does not start or show its window
    // counts as a failure.
    if (!reader.startProgram(QStringLiteral(VELMORATH_PROGRAM), &why)) {
        std::printf("FAIL: %s\n", qPrintable(why));
        return 1;
    }
    // Set before qExec, whose tests reach the session and the keyboard only through these two
    // pointers.
    session = &reader;
    keyboard = &typist;
    TestScreenReader test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScreenReaderTest.moc"
