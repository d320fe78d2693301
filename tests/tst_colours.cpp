// The font dialog with its own remembered font and colour, and the colour
// dialog shared by the text-colour and background commands.
#include "tst_format_fixture.h"

#include <QSettings>

using namespace velmorath;
using namespace velmorath::test;

namespace {

// A custom colour that another Qt program left in the user's shared settings.
const QString SharedCustomKey = QStringLiteral("Qt/customColors/0");
const QRgb SharedCustom = 0xff123456;

// Reads the dialog's colour before typing the new one, so shown receives what the dialog opened
// with. The cast is unchecked: the widget handed in must be a QColorDialog.
void answerColour(QWidget *dialog, const QColor &colour, QColor *shown = nullptr)
{
    if (shown)
        *shown = static_cast<QColorDialog *>(dialog)->currentColor();
    typeColour(dialog, colour);
    pressDialogButton(dialog, QDialogButtonBox::Ok);
}

// Runs one colour command, answering its dialog with a colour; returns the
// colour the dialog opened with.
QColor chooseWith(const std::function<void()> &command, const QColor &colour)
{
    QColor shown;
    const bool seen = runWithDialog(
        command, [&shown, colour](QWidget *dialog) { answerColour(dialog, colour, &shown); });
    // Without a dialog the result is an invalid QColor, which differs from every valid colour and
    // so fails a comparison with one.
    return seen ? shown : QColor();
}

} // namespace

// Each test builds its own MainWindow, so remembered fonts and colours start afresh. The custom
// colours of QColorDialog are static and outlive a window, and Qt Test runs slots in declaration
// order, so the test that changes them stands last.
class TestColours : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void fontDialogFirstOkGivesItsInitialFont();
    void fontDialogColourReplacesAnEarlierTextColour();
    void fontDialogRemembersItsOwnFont();
    void colourCommands_data();
    void colourCommands();
    void sharedDialogPreselectsTheLastAcceptedColour();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void customColoursLastOneRunAndSpareTheSharedSettings();
};

void TestColours::initTestCase()
{
    // Written before any colour dialog exists: Qt reads it once per run.
    QSettings shared(QSettings::UserScope, QStringLiteral("QtProject"));
    // The last test expects white, not this value, in custom colour 0, and then checks that the
    // stored value has survived.
    shared.setValue(SharedCustomKey, SharedCustom);
}

void TestColours::cleanupTestCase()
{
    QSettings shared(QSettings::UserScope, QStringLiteral("QtProject"));
    // Removing a key also removes the keys below it, so this clears Qt/customColors/0 along with
    // any other slot. cleanupTestCase runs after a failed test too.
    shared.remove(QStringLiteral("Qt/customColors"));
}

// The size box is set to 24 first, yet OK in an untouched font dialog must give the text the
// dialog's own starting font at 8 points. Size 24 would show that the dialog had copied the text's
// font.
void TestColours::fontDialogFirstOkGivesItsInitialFont()
{
    MainWindow form;
    form->TamBox->lineEdit()->clear();
    QTest::keyClicks(form->TamBox->lineEdit(), QStringLiteral("24"));
    // qobject_cast leaves this null for another kind of dialog, so the later comparison with
    // Fontedlg checks both the type and that the form's own dialog object was shown.
    QFontDialog *opened = nullptr;
    const bool seen =
        runWithDialog([&] { QTest::keyClick(form->RichE, Qt::Key_F, Qt::ControlModifier); },
                      [&](QWidget *dialog) {
                          opened = qobject_cast<QFontDialog *>(dialog);
                          pressDialogButton(dialog, QDialogButtonBox::Ok);
                      });
    QVERIFY(seen);
    QCOMPARE(opened, static_cast<QFontDialog *>(form->Fontedlg));
    const QFont font = textFont(*form);
    QCOMPARE(font.family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(font.pointSize(), 8);
    QCOMPARE(styleOf(font), QStringLiteral("----"));
    QCOMPARE(textColour(*form), QApplication::palette().color(QPalette::WindowText));
    // The pickers are not brought in line.
    QCOMPARE(form->TamBox->currentText(), QStringLiteral("24"));
}

void TestColours::fontDialogColourReplacesAnEarlierTextColour()
{
    MainWindow form;
    chooseWith([&] { form->CordaFonte1->trigger(); }, Qt::red);
    QCOMPARE(textColour(*form), QColor(Qt::red));

    // Accepted untouched: the dialog's own colour wins.
    runWithDialog([&] { form->Font->trigger(); },
                  [](QWidget *dialog) { pressDialogButton(dialog, QDialogButtonBox::Ok); });
    QCOMPARE(textColour(*form), QApplication::palette().color(QPalette::WindowText));

    // A colour picked in the dialog, from its list with the keyboard.
    runWithDialog([&] { form->FontBotao->click(); },
                  [](QWidget *dialog) {
                      QComboBox *colours = static_cast<FontDialog *>(dialog)->colourBox();
                      colours->setFocus();
                      QTest::keyClick(colours, Qt::Key_Down); // Preto -> Marrom
                      pressDialogButton(dialog, QDialogButtonBox::Ok);
                  });
    // One step down the list gives the colour with red 0x80, green 0 and blue 0. The following
    // blue and the untouched OK show that the dialog keeps this choice rather than taking the
    // text's colour.
    QCOMPARE(textColour(*form), QColor(0x80, 0, 0));
    chooseWith([&] { form->CordaFonte1->trigger(); }, Qt::blue);
    runWithDialog([&] { form->Font->trigger(); },
                  [](QWidget *dialog) { pressDialogButton(dialog, QDialogButtonBox::Ok); });
    QCOMPARE(textColour(*form), QColor(0x80, 0, 0));
}

// Liberation Serif 20 is chosen in the dialog, then the text gets size 9 and bold from outside it.
// Reopening must show Liberation Serif 20 without bold, and OK puts that font back on the text.
void TestColours::fontDialogRemembersItsOwnFont()
{
    MainWindow form;
    runWithDialog([&] { form->Font->trigger(); },
                  [](QWidget *dialog) {
                      // List 0 takes the family name and list 2 the size; the cancel test uses
                      // list 1 for the style.
                      clickFontList(dialog, 0, QStringLiteral("Liberation Serif"));
                      clickFontList(dialog, 2, QStringLiteral("20"));
                      pressDialogButton(dialog, QDialogButtonBox::Ok);
                  });
    QCOMPARE(textFont(*form).family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(textFont(*form).pointSize(), 20);
    QVERIFY(!textFont(*form).italic());

    // The text changes elsewhere; the dialog still opens on its own font.
    form->TamBox->lineEdit()->clear();
    QTest::keyClicks(form->TamBox->lineEdit(), QStringLiteral("9"));
    form->Negrito2->trigger();
    QFont shown;
    runWithDialog([&] { form->Font->trigger(); },
                  [&shown](QWidget *dialog) {
                      shown = static_cast<QFontDialog *>(dialog)->currentFont();
                      pressDialogButton(dialog, QDialogButtonBox::Ok);
                  });
    QCOMPARE(shown.family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(shown.pointSize(), 20);
    QVERIFY(!shown.bold());
    // Accepting the dialog takes bold off the text, while the Negrito2 item stays checked: the
    // menu state does not follow the font dialog.
    QCOMPARE(styleOf(textFont(*form)), QStringLiteral("----"));
    QVERIFY(form->Negrito2->isChecked());
}

// The command strings are matched literally in colourCommands, which triggers the items and clicks
// the buttons. background tells which of the two colours has to change.
void TestColours::colourCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("background");
    QTest::newRow("font colour item") << "CordaFonte1" << false;
    QTest::newRow("font colour button") << "ToolButton24" << false;
    QTest::newRow("background item") << "Cor1" << true;
    QTest::newRow("background button") << "SP" << true;
}

void TestColours::colourCommands()
{
    QFETCH(QString, command);
    QFETCH(bool, background);
    MainWindow form;
    const QFont before = textFont(*form);
    const QColor otherBefore = background ? textColour(*form) : backgroundColour(*form);
    const auto run = [&] {
        if (command == QLatin1String("CordaFonte1"))
            form->CordaFonte1->trigger();
        else if (command == QLatin1String("Cor1"))
            form->Cor1->trigger();
        else
            QTest::mouseClick(command == QLatin1String("SP") ? form->SP : form->ToolButton24,
                              Qt::LeftButton);
    };
    const QColor shown = chooseWith(run, QColor(0x33, 0x99, 0x66));
    QCOMPARE(shown, QColor(Qt::black)); // the shared dialog starts black
    QCOMPARE(background ? backgroundColour(*form) : textColour(*form), QColor(0x33, 0x99, 0x66));
    QCOMPARE(background ? textColour(*form) : backgroundColour(*form), otherBefore);
    QCOMPARE(textFont(*form), before);
}

// Blue goes to the background, so the text command opens on blue and accepts green; the next
// background command opens on green and accepts yellow. One remembered colour passes between the
// two commands, while the text ends green and the background yellow.
void TestColours::sharedDialogPreselectsTheLastAcceptedColour()
{
    MainWindow form;
    chooseWith([&] { QTest::mouseClick(form->SP, Qt::LeftButton); }, Qt::blue);
    QCOMPARE(chooseWith([&] { form->CordaFonte1->trigger(); }, Qt::green), QColor(Qt::blue));
    QCOMPARE(chooseWith([&] { form->Cor1->trigger(); }, Qt::yellow), QColor(Qt::green));
    QCOMPARE(backgroundColour(*form), QColor(Qt::yellow));
    QCOMPARE(textColour(*form), QColor(Qt::green));
}

void TestColours::cancelChangesNothing_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("font dialog") << "font";
    QTest::newRow("font colour") << "text";
    QTest::newRow("background") << "background";
}

void TestColours::cancelChangesNothing()
{
    QFETCH(QString, dialog);
    MainWindow form;
    // An accepted cyan gives the shared dialog a colour other than its initial black, which the
    // last check needs to tell a kept colour from a reset one.
    chooseWith([&] { form->Cor1->trigger(); }, Qt::cyan);
    const QFont font = textFont(*form);
    const QColor text = textColour(*form), back = backgroundColour(*form);
    const QFont remembered = form->Fontedlg->chosenFont();
    const QColor rememberedColour = form->Fontedlg->chosenColour();

    // Changes a value in the dialog before cancelling, so that an early apply or a remembered edit
    // would show. The cast picks the branch: a FontDialog gets another style and colour entry, the
    // colour dialog gets magenta.
    const auto cancel = [](QWidget *opened) {
        if (auto *fonts = qobject_cast<FontDialog *>(opened)) {
            clickFontList(opened, 1, QStringLiteral("Bold"));
            fonts->colourBox()->setFocus();
            QTest::keyClick(fonts->colourBox(), Qt::Key_Down);
        } else {
            typeColour(opened, Qt::magenta);
        }
        pressDialogButton(opened, QDialogButtonBox::Cancel);
    };
    if (dialog == QLatin1String("font"))
        QVERIFY(runWithDialog([&] { form->Font->trigger(); }, cancel));
    else if (dialog == QLatin1String("text"))
        QVERIFY(runWithDialog([&] { form->CordaFonte1->trigger(); }, cancel));
    else
        QVERIFY(runWithDialog([&] { form->Cor1->trigger(); }, cancel));

    QCOMPARE(textFont(*form), font);
    QCOMPARE(textColour(*form), text);
    QCOMPARE(backgroundColour(*form), back);
    QCOMPARE(form->Fontedlg->chosenFont(), remembered);
    QCOMPARE(form->Fontedlg->chosenColour(), rememberedColour);
    // The shared dialog opens again on the colour last accepted.
    QCOMPARE(chooseWith([&] { form->CordaFonte1->trigger(); }, Qt::red), QColor(Qt::cyan));
}

void TestColours::customColoursLastOneRunAndSpareTheSharedSettings()
{
    {
        // The inner block destroys the window before the settings are read, so a write made on
        // closing would be seen too.
        MainWindow form;
        // White rather than the planted 0x123456 shows that the shared settings do not reach the
        // custom colours once the window exists.
        QCOMPARE(QColorDialog::customColor(0), QColor(Qt::white));
        // The user adds a custom colour while the dialog is open.
        runWithDialog([&] { form->Cor1->trigger(); },
                      [](QWidget *dialog) {
                          QColorDialog::setCustomColor(0, Qt::darkRed);
                          pressDialogButton(dialog, QDialogButtonBox::Ok);
                      });
        QCOMPARE(QColorDialog::customColor(0), QColor(Qt::darkRed));
    }
    QSettings shared(QSettings::UserScope, QStringLiteral("QtProject"));
    QCOMPARE(shared.value(SharedCustomKey).toUInt(), SharedCustom);
}

VELMORATH_TEST_MAIN(TestColours)
#include "tst_colours.moc"
