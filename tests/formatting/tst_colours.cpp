// The font dialog with its own remembered font and colour, and the colour
// dialog shared by the text-colour and background commands.
#include "formatting/tst_format_fixture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QSettings>
#include <QStandardPaths>

using namespace velmorath;
using namespace velmorath::test;

namespace {

// A custom colour that another Qt program left in the user's shared settings.
const QString SharedCustomKey = QStringLiteral("Qt/customColors/0");
// Kept as a plain unsigned value with full alpha, so that the number read back from the file can
// be compared with it directly.
const QRgb SharedCustom = 0xff123456;

// Qt's settings file shared by every Qt program, where other programs find it.
std::unique_ptr<QSettings> sharedQtSettings()
{
    // Each call makes a new object. Used as a temporary, it is destroyed at the end of the
    // statement, and the QSettings destructor writes pending changes to the file.
    return std::make_unique<QSettings>(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/QtProject.conf"),
        QSettings::IniFormat);
}

// The dialog must be a QColorDialog if shown is given, because the cast is not checked.
void answerColour(QWidget *dialog, const QColor &colour, QColor *shown = nullptr)
{
    // Read before the new colour is typed; afterwards currentColor() would no longer be the one
    // the dialog opened with.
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
    // An invalid colour stands for a dialog that did not appear. It equals none of the real
    // colours the tests compare with, so a missing dialog fails the comparison.
    return seen ? shown : QColor();
}

} // namespace

// A window is opened and closed around each test function and data row, while initTestCase() and
// cleanupTestCase() run once around the whole set. Tests may therefore expect the dialogs in their
// starting state, such as the shared colour dialog opening on black.
class TestColours : public QObject {
    Q_OBJECT
    MainWindowFixture form;

private slots:
    void init() { QVERIFY(form.open()); }
    void cleanup() { form.close(); }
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
    void unfocusedSelectionLooksLikeTheText_data();
    void unfocusedSelectionLooksLikeTheText();
    void styleListShowsTheStyleHandedBack_data();
    void styleListShowsTheStyleHandedBack();
    void typedSizeIsTakenAsTypedOrRefused_data();
    void typedSizeIsTakenAsTypedOrRefused();
};

void TestColours::initTestCase()
{
    // Written before any colour dialog exists: Qt reads it once per run.
    sharedQtSettings()->setValue(SharedCustomKey, SharedCustom);
}

void TestColours::cleanupTestCase()
{
    // Removing the group name also removes the keys below it, so SharedCustomKey goes with it.
    sharedQtSettings()->remove(QStringLiteral("Qt/customColors"));
}

void TestColours::fontDialogFirstOkGivesItsInitialFont()
{
    // The text size is set to 24 first, so that the 8 points expected below can only come from the
    // dialog and not from the text.
    form->TamBox->lineEdit()->clear();
    QTest::keyClicks(form->TamBox->lineEdit(), QStringLiteral("24"));
    QFontDialog *opened = nullptr;
    const bool seen =
        runWithDialog([&] { QTest::keyClick(form->RichE, Qt::Key_F, Qt::ControlModifier); },
                      [&](QWidget *dialog) {
                          // The cast gives null for any other kind of dialog, and the comparison
                          // below then fails. The pointer is kept only to be compared with
                          // Fontedlg.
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
    // Red is set through the colour command first, so that the next OK has a colour to replace.
    chooseWith([&] { form->CordaFonte1->trigger(); }, Qt::red);
    QCOMPARE(textColour(*form), QColor(Qt::red));

    // Accepted untouched: the dialog's own colour wins.
    runWithDialog([&] { form->Font->trigger(); },
                  [](QWidget *dialog) { pressDialogButton(dialog, QDialogButtonBox::Ok); });
    QCOMPARE(textColour(*form), QApplication::palette().color(QPalette::WindowText));

    // A colour picked in the dialog, from its list with the keyboard.
    runWithDialog([&] { form->FontBotao->click(); },
                  [](QWidget *dialog) {
                      // The colour list belongs to FontDialog and not to QFontDialog, hence the
                      // cast to the derived type.
                      QComboBox *colours = static_cast<FontDialog *>(dialog)->colourBox();
                      colours->setFocus();
                      QTest::keyClick(colours, Qt::Key_Down); // Preto -> Marrom
                      pressDialogButton(dialog, QDialogButtonBox::Ok);
                  });
    QCOMPARE(textColour(*form), QColor(0x80, 0, 0));
    // Blue changes the text but not the colour held by the font dialog. Accepting the dialog
    // untouched therefore brings back 0x80, 0, 0, the colour picked in it before.
    chooseWith([&] { form->CordaFonte1->trigger(); }, Qt::blue);
    runWithDialog([&] { form->Font->trigger(); },
                  [](QWidget *dialog) { pressDialogButton(dialog, QDialogButtonBox::Ok); });
    QCOMPARE(textColour(*form), QColor(0x80, 0, 0));
}

void TestColours::fontDialogRemembersItsOwnFont()
{
    runWithDialog([&] { form->Font->trigger(); },
                  [](QWidget *dialog) {
                      // The number selects one of the dialog's lists: 0 is the face, 1 the style
                      // and 2 the size.
                      clickFontList(dialog, 0, QStringLiteral("Liberation Serif"));
                      clickFontList(dialog, 2, QStringLiteral("20"));
                      pressDialogButton(dialog, QDialogButtonBox::Ok);
                  });
    QCOMPARE(textFont(*form).family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(textFont(*form).pointSize(), 20);
    QVERIFY(!textFont(*form).italic());

    // The text changes elsewhere; the dialog still opens on its own font.
    form->TamBox->lineEdit()->clear();
    // Size 9 and bold now differ from the dialog's 20 points and regular style, so the checks
    // below can tell the dialog's own font from the font of the text.
    QTest::keyClicks(form->TamBox->lineEdit(), QStringLiteral("9"));
    form->Negrito2->trigger();
    QFont shown;
    runWithDialog([&] { form->Font->trigger(); },
                  [&shown](QWidget *dialog) {
                      // Taken before OK is pressed, to record what the dialog opened with and not
                      // what it handed back.
                      shown = static_cast<QFontDialog *>(dialog)->currentFont();
                      pressDialogButton(dialog, QDialogButtonBox::Ok);
                  });
    QCOMPARE(shown.family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(shown.pointSize(), 20);
    QVERIFY(!shown.bold());
    // OK has put the dialog's font over the text, so the bold set above is gone.
    QCOMPARE(styleOf(textFont(*form)), QStringLiteral("----"));
    // The menu item keeps its check although the text is no longer bold, because the font dialog
    // does not update the other controls.
    QVERIFY(form->Negrito2->isChecked());
}

// The flag tells which of the two colours the command should change; the other one must stay as it
// was.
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
    const QFont before = textFont(*form);
    // Holds the colour the command must leave alone: the text colour for a background command, the
    // background for a text command.
    const QColor otherBefore = background ? textColour(*form) : backgroundColour(*form);
    // The menu items are triggered, the two buttons clicked with the mouse. A name that matches
    // none of the comparisons ends up at ToolButton24.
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

void TestColours::sharedDialogPreselectsTheLastAcceptedColour()
{
    // Three commands in a row, each accepting a different colour. Blue, accepted for the
    // background, is where the text command opens; green, accepted there, is where the background
    // command opens. The dialog thus remembers one colour for both commands.
    chooseWith([&] { QTest::mouseClick(form->SP, Qt::LeftButton); }, Qt::blue);
    QCOMPARE(chooseWith([&] { form->CordaFonte1->trigger(); }, Qt::green), QColor(Qt::blue));
    QCOMPARE(chooseWith([&] { form->Cor1->trigger(); }, Qt::yellow), QColor(Qt::green));
    // The background went from blue to yellow, and the text kept the green accepted in between.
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
    // Cyan is accepted beforehand so that the last check can tell the colour last accepted from
    // the black the dialog starts with and from the magenta typed before Cancel.
    chooseWith([&] { form->Cor1->trigger(); }, Qt::cyan);
    const QFont font = textFont(*form);
    const QColor text = textColour(*form), back = backgroundColour(*form);
    // The dialog's own memory is recorded as well as the text, since a cancelled choice could
    // otherwise show up only at the next opening.
    const QFont remembered = form->Fontedlg->chosenFont();
    const QColor rememberedColour = form->Fontedlg->chosenColour();

    // Changes something in the dialog before cancelling, so that there is a choice to throw away.
    // The cast tells the font dialog, which gets a new face, style and colour, from the colour
    // dialog.
    const auto cancel = [](QWidget *opened) {
        if (auto *fonts = qobject_cast<FontDialog *>(opened)) {
            clickFontList(opened, 0, QStringLiteral("Liberation Sans"));
            clickFontList(opened, 1, QStringLiteral("Bold"));
            fonts->colourBox()->setFocus();
            QTest::keyClick(fonts->colourBox(), Qt::Key_Down);
        } else {
            typeColour(opened, Qt::magenta);
        }
        pressDialogButton(opened, QDialogButtonBox::Cancel);
    };
    // The result is verified in each branch, because a dialog that never opened would also leave
    // everything unchanged.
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
        // White and not SharedCustom: the colour that initTestCase() put into the shared file must
        // not appear in the dialog's first custom slot.
        QCOMPARE(QColorDialog::customColor(0), QColor(Qt::white));
        // The user adds a custom colour while the dialog is open.
        runWithDialog([&] { form->Cor1->trigger(); },
                      [](QWidget *dialog) {
                          QColorDialog::setCustomColor(0, Qt::darkRed);
                          pressDialogButton(dialog, QDialogButtonBox::Ok);
                      });
        QCOMPARE(QColorDialog::customColor(0), QColor(Qt::darkRed));
    }
    form.close(); // the run ends with its window
    // The file is read after the window has closed, so dark red written at any point up to then
    // would show here. cleanup() closes the form once more after this test.
    QCOMPARE(sharedQtSettings()->value(SharedCustomKey).toUInt(), SharedCustom);
}

// With the focus elsewhere the selection is hidden: the text area looks
// the same with and without it, whatever its colours.
void TestColours::unfocusedSelectionLooksLikeTheText_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("blue on yellow") << QColor(Qt::blue) << QColor(Qt::yellow);
}

void TestColours::unfocusedSelectionLooksLikeTheText()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    // Both colours are chosen before the first picture is taken, so the selection is the only
    // thing meant to differ between the two pictures.
    chooseWith([&] { form->CordaFonte1->trigger(); }, text);
    chooseWith([&] { form->Cor1->trigger(); }, background);
    QTest::mouseClick(form->RichE->viewport(), Qt::LeftButton);
    QTest::keyClicks(form->RichE, QStringLiteral("Texto selecionado"));
    // A click into the font box takes the focus from the text. The wait below is needed because a
    // picture taken with the focus still there would not show the unfocused look.
    QTest::mouseClick(form->FontBox->lineEdit(), Qt::LeftButton);
    QTRY_VERIFY(!form->RichE->hasFocus());
    const QImage unselected = form->RichE->viewport()->grab().toImage();

    QTest::mouseClick(form->RichE->viewport(), Qt::LeftButton);
    // Home followed by Shift+End selects the line from its start to its end.
    QTest::keyClick(form->RichE, Qt::Key_Home);
    QTest::keyClick(form->RichE, Qt::Key_End, Qt::ShiftModifier);
    QVERIFY(form->RichE->hasSelection());
    QTest::mouseClick(form->FontBox->lineEdit(), Qt::LeftButton);
    QTRY_VERIFY(!form->RichE->hasFocus());
    // Checked again after the focus has moved: had the selection been lost, the pictures would
    // match without proving anything.
    QVERIFY(form->RichE->hasSelection());
    QCOMPARE(form->RichE->viewport()->grab().toImage(), unselected);
}

// After a change of face the style list shows the style that OK hands back,
// not a narrowed one of the same weight.
void TestColours::styleListShowsTheStyleHandedBack_data()
{
    QTest::addColumn<QString>("face");
    // An empty face means that the test leaves the face list alone and checks the style shown at
    // opening.
    QTest::newRow("initial face") << QString();
    QTest::newRow("DejaVu Sans") << "DejaVu Sans";
    QTest::newRow("DejaVu Serif") << "DejaVu Serif";
    QTest::newRow("Liberation Sans") << "Liberation Sans";
}

void TestColours::styleListShowsTheStyleHandedBack()
{
    QFETCH(QString, face);
    QString shownStyle, shownFace;
    const bool seen = runWithDialog([&] { form->Font->trigger(); },
                                    [&](QWidget *dialog) {
                                        if (!face.isEmpty())
                                            clickFontList(dialog, 0, face);
                                        // Relies on the order in which the lists are found: the
                                        // face list first, the style list second. Both are read
                                        // before OK, while the dialog is still open.
                                        const auto lists = dialog->findChildren<QListView *>();
                                        shownFace = lists.at(0)->currentIndex().data().toString();
                                        shownStyle = lists.at(1)->currentIndex().data().toString();
                                        pressDialogButton(dialog, QDialogButtonBox::Ok);
                                    });
    QVERIFY(seen);
    QVERIFY2(!shownStyle.contains(QStringLiteral("Condensed")), qPrintable(shownStyle));
    // The style drawn for the font handed back is the one the list showed.
    const QFont handed = textFont(*form);
    QCOMPARE(handed.family(), shownFace);
    // QFontInfo describes the font actually matched, not the one requested, so a narrowed face
    // chosen in its place would show up here.
    QCOMPARE(QFontInfo(handed).styleName(), shownStyle);
}

// A size typed into the font dialog is the size the text gets, decimals
// included; a size out of bounds is refused with a message and the dialog
// stays open.
void TestColours::typedSizeIsTakenAsTypedOrRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qreal>("size"); // 0: refused
    QTest::newRow("whole") << "14" << 14.0;
    QTest::newRow("decimal point") << "10.5" << 10.5;
    QTest::newRow("decimal comma") << "7,5" << 7.5;
    // 1000 is accepted and 2000 below is refused, so the upper bound lies between them.
    QTest::newRow("four digits") << "1000" << 1000.0;
    QTest::newRow("zero") << "0" << 0.0;
    QTest::newRow("too large") << "2000" << 0.0;
    // Nothing is typed for this row, so OK is pressed with the field emptied.
    QTest::newRow("empty") << "" << 0.0;
}

void TestColours::typedSizeIsTakenAsTypedOrRefused()
{
    QFETCH(QString, typed);
    QFETCH(qreal, size);
    const QFont before = textFont(*form);
    QString refusal, inField;
    bool stayedOpen = false;
    const bool seen =
        runWithDialog([&] { form->Font->trigger(); },
                      [&](QWidget *dialog) {
                          QLineEdit *field = nullptr;
                          // The size field is recognised by its validator; if several edits had
                          // one, the last would be taken.
                          for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
                              if (edit->validator())
                                  field = edit;
                          QVERIFY(field);
                          QTest::mouseClick(field, Qt::LeftButton);
                          // The old size has to go first, or the typed digits would be added to
                          // it.
                          field->selectAll();
                          QTest::keyClick(field, Qt::Key_Delete);
                          QTest::keyClicks(field, typed);
                          // Compared with the typed text later: a key turned down by the
                          // validator, such as the comma in "7,5", would be missing here.
                          inField = field->text();
                          // Set up before OK is pressed, so that it is in place when the refusal
                          // appears.
                          MessageCatcher message(2000);
                          pressDialogButton(dialog, QDialogButtonBox::Ok);
                          // Waits for either outcome, a message for a refused size or a closed
                          // dialog for an accepted one, for 3 seconds at most.
                          QTRY_VERIFY_WITH_TIMEOUT(message.seen() || !dialog->isVisible(), 3000);
                          refusal = message.text();
                          // Recorded before the Cancel below, which closes the dialog in the
                          // refused case as well.
                          stayedOpen = dialog->isVisible();
                          if (stayedOpen)
                              pressDialogButton(dialog, QDialogButtonBox::Cancel);
                      });
    QVERIFY(seen);
    QCOMPARE(inField, typed);
    if (size > 0) {
        QCOMPARE(refusal, QString());
        QVERIFY(!stayedOpen);
        // pointSizeF() keeps the fraction; pointSize() is an integer and could not show 10.5.
        QCOMPARE(textFont(*form).pointSizeF(), size);
    } else {
        QCOMPARE(refusal, FontDialog::sizeRefusal());
        QVERIFY(stayedOpen);
        // A refused size followed by Cancel must leave the whole font untouched, not just its
        // size.
        QCOMPARE(textFont(*form), before);
    }
}

VELMORATH_TEST_MAIN(TestColours)
#include "tst_colours.moc"
