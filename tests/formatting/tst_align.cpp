// Paragraph alignment: the radio checks of the menu, the three toolbar
// buttons that turn into latching buttons one by one, and the paragraphs of
// the selection.
#include "formatting/tst_format_fixture.h"

using namespace velmorath;
using namespace velmorath::test;

namespace {

// Four paragraphs, all justified (an alignment none of the commands gives),
// so that every change shows; the selection runs from the second paragraph
// into the third.
void writeText(TForm1 &form)
{
    form.RichE->setPlainText(QStringLiteral("um\ndois\ntrês\nquatro"));
    form.RichE->selectAll();
    form.RichE->setAlignment(Qt::AlignJustify);
    // "um\n" is 3 characters, "dois\n" 5: into the second and the third.
    form.RichE->setSelection(3 + 2, 8 + 2);
}

// One letter per paragraph: L, C, R or J.
QString paragraphsOf(const TForm1 &form)
{
    QString letters;
    const TextStore &store = form.RichE->store();
    // Letters follow text order, so "JCCJ" means that the second and third paragraphs are centred
    // and the outer two are still justified.
    for (qsizetype paragraph = 0; paragraph < store.paragraphCount(); ++paragraph) {
        // The mask drops the vertical bits, so that a value such as right plus top still compares
        // equal to AlignRight. Whatever matches none of the three tests below, including no
        // horizontal flag, is reported as L.
        const int alignment =
            form.RichE->alignmentAt(store.paragraphStart(paragraph)) & Qt::AlignHorizontal_Mask;
        if (alignment == Qt::AlignHCenter)
            letters += QLatin1Char('C');
        else if (alignment == Qt::AlignRight)
            letters += QLatin1Char('R');
        else if (alignment == Qt::AlignJustify)
            letters += QLatin1Char('J');
        else
            letters += QLatin1Char('L');
    }
    return letters;
}

// The checked item: L, C, R, or "-" for none; "!" if more than one.
QString checksOf(const TForm1 &form)
{
    // Letters are gathered first and judged at the end, so two checks at once give a string of
    // size 2 and come out as "!", which no expected value contains.
    QString checked;
    if (form.esquerda1->isChecked())
        checked += QLatin1Char('L');
    if (form.Centro1->isChecked())
        checked += QLatin1Char('C');
    if (form.direita1->isChecked())
        checked += QLatin1Char('R');
    return checked.isEmpty()    ? QStringLiteral("-")
           : checked.size() > 1 ? QStringLiteral("!")
                                : checked;
}

// Buttons left, centre, right: p plain, u latching released, d pressed.
QString buttonsOf(const TForm1 &form)
{
    QString states;
    // The order of this list fixes the meaning of each position in strings such as "dup": left
    // pressed, centre latching but released, right still plain.
    for (QToolButton *button : {form.ToolButton8, form.ToolButton10, form.ToolButton16}) {
        // A button that is not yet checkable must be neither down nor checked. If it is, "!" makes
        // the comparison fail, since the expected strings use only p, u and d.
        if (!button->isCheckable())
            states += button->isDown() || button->isChecked() ? QLatin1Char('!') : QLatin1Char('p');
        else
            states += button->isChecked() ? QLatin1Char('d') : QLatin1Char('u');
    }
    return states;
}

// "click:L" clicks a toolbar button with the mouse, "menu:C" picks an item.
void perform(TForm1 &form, const QString &action)
{
    // The last character picks the alignment, so the action must not be empty. A letter other than
    // L or C ends up at the right-hand commands.
    const QChar which = action.back();
    // Anything that does not start with "click" counts as a menu pick.
    const bool click = action.startsWith(QLatin1String("click"));
    if (which == QLatin1Char('L'))
        click ? QTest::mouseClick(form.ToolButton8, Qt::LeftButton) : form.esquerda1->trigger();
    else if (which == QLatin1Char('C'))
        click ? QTest::mouseClick(form.ToolButton10, Qt::LeftButton) : form.Centro1->trigger();
    else
        click ? QTest::mouseClick(form.ToolButton16, Qt::LeftButton) : form.direita1->trigger();
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and, for outcomes(), around each
// data row. The rows rely on this: they expect to begin with the left item checked and three plain
// buttons, whatever the row before has latched.
class TestAlign : public QObject {
    Q_OBJECT
    MainWindowFixture form;

private slots:
    void init() { QVERIFY(form.open()); }
    void cleanup() { form.close(); }
    void startState();
    void outcomes_data();
    void outcomes();
    void sevenStepSequence();
    void caretAlignsItsParagraphOnly();
    void movingTheCaretChangesNoCheck();
};

void TestAlign::startState()
{
    QCOMPARE(checksOf(*form), QStringLiteral("L"));
    QCOMPARE(buttonsOf(*form), QStringLiteral("ppp"));
    // Plain text is set without writeText() here, so the paragraphs show the default alignment
    // instead of the justified one.
    form->RichE->setPlainText(QStringLiteral("a\nb"));
    QCOMPARE(paragraphsOf(*form), QStringLiteral("LL"));
}

// The four columns are the actions to perform in order, then the expected results of checksOf(),
// buttonsOf() and paragraphsOf() after the last action.
void TestAlign::outcomes_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("checks");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("paragraphs");

    // The menu command.
    QTest::newRow("menu on unchecked item, plain button") << QStringList{"menu:C"} << "C"
                                                          << "pup"
                                                          << "JCCJ";
    // The first click checks R and makes its button latching, the second clears the check and
    // leaves the button pressed. The menu pick then checks R again without releasing the button.
    QTest::newRow("menu on unchecked item, button pressed")
        << QStringList{"click:R", "click:R", "menu:R"} << "R"
        << "ppd"
        << "JRRJ";
    // Left is checked at the start, so picking it only clears the check: no alignment is applied
    // and no button starts latching.
    QTest::newRow("menu on checked item at start") << QStringList{"menu:L"} << "-"
                                                   << "ppp"
                                                   << "JJJJ";
    QTest::newRow("menu on checked item, latching button") << QStringList{"menu:C", "menu:C"} << "-"
                                                           << "pup"
                                                           << "JCCJ";
    // The first pick clears the initial check, the second finds the item unchecked and so applies
    // left alignment and turns the button latching.
    QTest::newRow("menu twice on the start item applies it again")
        << QStringList{"menu:L", "menu:L"} << "L"
        << "upp"
        << "JLLJ";
    QTest::newRow("menu on another item moves the check") << QStringList{"menu:C", "menu:R"} << "R"
                                                          << "puu"
                                                          << "JRRJ";

    // The toolbar click.
    QTest::newRow("click unchecked, plain") << QStringList{"click:C"} << "C"
                                            << "pup"
                                            << "JCCJ";
    // Two clicks on L take the buttons from "ppp" through "upp" to "dpp". The first click on the
    // plain centre button makes it latching but does not release the left one.
    QTest::newRow("click unchecked, plain, other stays pressed")
        << QStringList{"click:L", "click:L", "click:C"} << "C"
        << "dup"
        << "JCCJ";
    // After the menu pick and two clicks on L the buttons stand at "dup". The centre button is
    // latching already, so clicking it presses it and releases the left one, unlike in the row
    // above.
    QTest::newRow("click unchecked, latching, other released")
        << QStringList{"menu:C", "click:L", "click:L", "click:C"} << "C"
        << "udp"
        << "JCCJ";
    QTest::newRow("click checked, plain") << QStringList{"click:L"} << "-"
                                          << "upp"
                                          << "JJJJ";
    // The pick of L leaves "udp" with L checked. The click then clears the check, presses the left
    // button and releases the centre one, while the paragraphs keep their left alignment.
    QTest::newRow("click checked, latching, other released")
        << QStringList{"click:C", "click:C", "menu:L", "click:L"} << "-"
        << "dup"
        << "JLLJ";
    // The check goes R, none, R, none over the four clicks, while the button is latching after the
    // first and stays pressed from the second on.
    QTest::newRow("click on the pressed button keeps it pressed")
        << QStringList{"click:R", "click:R", "click:R", "click:R"} << "-"
        << "ppd"
        << "JRRJ";
}

void TestAlign::outcomes()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, checks);
    QFETCH(QString, buttons);
    QFETCH(QString, paragraphs);
    writeText(*form);
    for (const QString &action : actions)
        perform(*form, action);
    // Only the state after the last action is compared here; sevenStepSequence() also checks the
    // states in between.
    QCOMPARE(checksOf(*form), checks);
    QCOMPARE(buttonsOf(*form), buttons);
    QCOMPARE(paragraphsOf(*form), paragraphs);
}

void TestAlign::sevenStepSequence()
{
    // The text is written once, so each step starts from the checks, buttons and paragraphs that
    // the step before it left behind.
    writeText(*form);
    struct Step {
        const char *action, *checks, *buttons, *paragraphs;
    };
    const Step steps[] = {
        {"click:L", "-", "upp", "JJJJ"}, {"click:L", "L", "dpp", "JLLJ"},
        {"click:L", "-", "dpp", "JLLJ"}, {"menu:C", "C", "dup", "JCCJ"},
        {"click:C", "-", "udp", "JCCJ"}, {"click:R", "R", "udu", "JRRJ"},
        {"click:R", "-", "uud", "JRRJ"},
    };
    // Counted from 1, so that a failure message names the step as it is counted in the table.
    int number = 0;
    for (const Step &step : steps) {
        ++number;
        perform(*form, QString::fromLatin1(step.action));
        const QByteArray where = "step " + QByteArray::number(number);
        QVERIFY2(checksOf(*form) == QLatin1String(step.checks), where);
        QVERIFY2(buttonsOf(*form) == QLatin1String(step.buttons),
                 where + ": " + buttonsOf(*form).toLatin1());
        QVERIFY2(paragraphsOf(*form) == QLatin1String(step.paragraphs),
                 where + ": " + paragraphsOf(*form).toLatin1());
    }
}

void TestAlign::caretAlignsItsParagraphOnly()
{
    writeText(*form);
    // Into "quatro", after "um\ndois\ntrês\n".
    form->RichE->setCaret(13 + 1);
    // With a caret and no selection the command must reach the fourth paragraph alone. The second
    // and third, selected by writeText(), have to stay J.
    form->Centro1->trigger();
    QCOMPARE(paragraphsOf(*form), QStringLiteral("JJJC"));
    // Text typed afterwards in that paragraph keeps its alignment.
    QTest::keyClicks(form->RichE, QStringLiteral("xyz"));
    QCOMPARE(paragraphsOf(*form), QStringLiteral("JJJC"));
}

void TestAlign::movingTheCaretChangesNoCheck()
{
    writeText(*form);
    form->direita1->trigger();
    // The caret goes to the justified first paragraph, then down into the right-aligned second
    // one. Neither position may alter the check, which shows the last command and not the
    // paragraph under the caret.
    form->RichE->setCaret(0);
    QTest::keyClick(form->RichE, Qt::Key_Down);
    QCOMPARE(checksOf(*form), QStringLiteral("R"));
    QCOMPARE(paragraphsOf(*form), QStringLiteral("JRRJ"));
}

VELMORATH_TEST_MAIN(TestAlign)
#include "tst_align.moc"
