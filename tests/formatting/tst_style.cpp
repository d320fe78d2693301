// Bold, italic, underline and strike-out: the menu checks decide the text's
// style; the toolbar buttons keep a pressed state of their own.
#include "formatting/tst_format_fixture.h"

using namespace velmorath;
using namespace velmorath::test;

namespace {

// One style's menu item, toolbar button and key. The first two are pointers to members, not to
// objects, so a command can be looked up without a window and is applied to whichever form the
// test has open.
struct StyleCommand {
    QAction *TForm1::*item;
    QToolButton *TForm1::*button;
    Qt::Key key; // the item's shortcut, Ctrl held; 0 when it never reaches the item
};

StyleCommand styleCommand(const QString &name)
{
    if (name == QLatin1String("bold"))
        return {&TForm1::Negrito2, &TForm1::N, Qt::Key_N};
    if (name == QLatin1String("italic"))
        return {&TForm1::Itlico1, &TForm1::I, Qt::Key_I};
    if (name == QLatin1String("underline"))
        return {&TForm1::Sublinhado1, &TForm1::S, Qt::Key(0)};
    // Reached by "strike", but also by any name not listed above, so a misspelt name in a data row
    // would test strike-out.
    return {&TForm1::Tachado1, &TForm1::T, Qt::Key_T};
}

// "N" for a pressed button, "-" for a released one, per style in BIUS order.
QString buttonsOf(const TForm1 &form)
{
    // A pressed button adds "D" whichever style it is, so the position alone tells which: bold and
    // strike-out pressed read "D--D".
    QString pressed;
    for (QToolButton *button : {form.N, form.I, form.S, form.T})
        pressed += button->isChecked() ? QLatin1Char('D') : QLatin1Char('-');
    return pressed;
}

QString checksOf(const TForm1 &form)
{
    QString checks;
    const char flags[] = "BIUS";
    // Advances in both branches below, so that each letter stays with its own item: italic alone
    // gives "-I--".
    int i = 0;
    for (QAction *item : {form.Negrito2, form.Itlico1, form.Sublinhado1, form.Tachado1})
        checks += item->isChecked() ? QLatin1Char(flags[i++]) : (i++, QLatin1Char('-'));
    return checks;
}

} // namespace

// Compares three states that can differ: the menu items' checks, the buttons' pressed states and
// the style of the text's font. checksOf, buttonsOf and styleOf turn each into a four-character
// string in BIUS order, so they can be compared by position. The tests change the state through
// menu items, buttons, keys, the font dialog or a direct call of Estilo, and expect the text to
// follow the checks, except right after the font dialog.
class TestStyle : public QObject {
    Q_OBJECT
    MainWindowFixture form;

private slots:
    void init() { QVERIFY(form.open()); }
    void cleanup() { form.close(); }
    void startsPlain();
    void estiloSetsExactlyTheCheckedStyles_data();
    void estiloSetsExactlyTheCheckedStyles();
    void toggleSequences_data();
    void toggleSequences();
    void buttonsAndChecksDivergeAsDocumented_data();
    void buttonsAndChecksDivergeAsDocumented();
    void saveKeyNeverReachesUnderline();
    void nextToggleReplacesTheFontDialogsStyle();
};

void TestStyle::startsPlain()
{
    QCOMPARE(checksOf(*form), QStringLiteral("----"));
    QCOMPARE(buttonsOf(*form), QStringLiteral("----"));
    QCOMPARE(styleOf(textFont(*form)), QStringLiteral("----"));
    // A button that is not checkable would also read as released, so the "----" above needs this
    // check beside it.
    for (QToolButton *button : {form->N, form->I, form->S, form->T})
        QVERIFY(button->isCheckable());
}

void TestStyle::estiloSetsExactlyTheCheckedStyles_data()
{
    QTest::addColumn<QString>("checks");
    // Counts through all 16 combinations, one bit per style with bold lowest: 5 is binary 0101,
    // bits 0 and 2, giving "B-U-".
    for (int set = 0; set < 16; ++set) {
        QString checks;
        for (int flag = 0; flag < 4; ++flag)
            checks += set & (1 << flag) ? QLatin1Char("BIUS"[flag]) : QLatin1Char('-');
        // The string is both the row's name and its only value, so a failure names the
        // combination.
        QTest::newRow(qPrintable(checks)) << checks;
    }
}

void TestStyle::estiloSetsExactlyTheCheckedStyles()
{
    QFETCH(QString, checks);
    // Start from the opposite style, all flags and a light weight, so that
    // every flag has to be replaced; face, size and colour must survive.
    QFont font = textFont(*form);
    font.setFamily(QStringLiteral("Liberation Serif"));
    font.setPointSize(17);
    // Light is neither of the weights expected later, so a result of Normal shows that the weight
    // was set and not merely left without bold.
    font.setWeight(QFont::Light);
    font.setItalic(true);
    font.setUnderline(true);
    font.setStrikeOut(true);
    form->RichE->setFont(font);
    QPalette colours = form->RichE->palette();
    colours.setColor(QPalette::Text, Qt::darkGreen);
    form->RichE->setPalette(colours);

    // Must be in the order of the letters in checks, since the loop pairs them by index.
    QAction *items[] = {form->Negrito2, form->Itlico1, form->Sublinhado1, form->Tachado1};
    for (int flag = 0; flag < 4; ++flag)
        items[flag]->setChecked(checks.at(flag) != QLatin1Char('-'));
    // setChecked emits toggled but not triggered, unlike the trigger calls in the other tests, so
    // Estilo is called directly once all four checks are in place.
    form->Estilo();

    const QFont result = textFont(*form);
    QCOMPARE(styleOf(result), checks);
    // styleOf only tells bold from not bold; this also catches a Light weight left over from the
    // start font.
    QCOMPARE(result.weight(), checks.at(0) == QLatin1Char('B') ? QFont::Bold : QFont::Normal);
    QCOMPARE(result.family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(result.pointSize(), 17);
    QCOMPARE(textColour(*form), QColor(Qt::darkGreen));
    QCOMPARE(checksOf(*form), checks);
}

void TestStyle::toggleSequences_data()
{
    QTest::addColumn<QStringList>("toggles");
    QTest::addColumn<QString>("style");

    QTest::newRow("strike-out alone") << QStringList{"strike"} << "---S";
    QTest::newRow("strike-out twice") << QStringList{"strike", "strike"} << "----";
    // The second "bold" clears its check while italic's stays, so the text ends as italic only.
    QTest::newRow("bold italic bold") << QStringList{"bold", "italic", "bold"} << "-I--";
    QTest::newRow("underline off keeps strike-out")
        << QStringList{"underline", "strike", "underline"} << "---S";
    QTest::newRow("all four") << QStringList{"bold", "italic", "underline", "strike"} << "BIUS";
}

void TestStyle::toggleSequences()
{
    QFETCH(QStringList, toggles);
    QFETCH(QString, style);
    // The arrow-star operator needs a plain pointer to the form, which is why the fixture's
    // operator is called by name.
    for (const QString &toggle : toggles)
        (form.operator->()->*styleCommand(toggle).item)->trigger();
    QCOMPARE(styleOf(textFont(*form)), style);
    QCOMPARE(checksOf(*form), style);
    // Triggering the menu items leaves every button released, even where the style is now on.
    QCOMPARE(buttonsOf(*form), QStringLiteral("----"));
}

void TestStyle::buttonsAndChecksDivergeAsDocumented_data()
{
    QTest::addColumn<QString>("style");
    QTest::newRow("bold") << "bold";
    QTest::newRow("italic") << "italic";
    QTest::newRow("underline") << "underline";
    QTest::newRow("strike-out") << "strike";
}

// The button flips only on its own clicks, the check on every toggle; the
// text follows the check.
void TestStyle::buttonsAndChecksDivergeAsDocumented()
{
    QFETCH(QString, style);
    const StyleCommand command = styleCommand(style);
    QAction *item = form.operator->()->*command.item;
    QToolButton *button = form.operator->()->*command.button;
    // The item's position in BIUS order, 0 to 3, which picks its character out of styleOf's string
    // below.
    const int flag =
        QList<QAction *>{form->Negrito2, form->Itlico1, form->Sublinhado1, form->Tachado1}.indexOf(
            item);

    // Toggling other than by the button: the shortcut where it reaches the
    // item, else the menu item.
    const auto toggleElsewhere = [&] {
        // Underline has key 0 and goes through its menu item; the other three are sent as Ctrl
        // shortcuts to the text area.
        if (command.key)
            QTest::keyClick(form->RichE, command.key, Qt::ControlModifier);
        else
            item->trigger();
    };
    const auto clickButton = [&] { QTest::mouseClick(button, Qt::LeftButton); };

    struct Step {
        const char *what;
        bool byButton;
        bool pressed, checked;
    };
    // Each row gives the state after its step and builds on the one before, so the order matters.
    // From released and unchecked, the shortcut sets only the check; a click then flips both,
    // leaving them opposite. The second use of the shortcut clears the check alone, so both are
    // off, and from there clicks keep them equal.
    const Step steps[] = {
        {"shortcut or menu", false, false, true},
        {"button", true, true, false},
        {"button", true, false, true},
        {"shortcut or menu", false, false, false},
        {"button, now agreeing", true, true, true},
        {"button", true, false, false},
    };
    for (const Step &step : steps) {
        step.byButton ? clickButton() : toggleElsewhere();
        QVERIFY2(button->isChecked() == step.pressed, step.what);
        QVERIFY2(item->isChecked() == step.checked, step.what);
        // The text is compared with the check, not with the button, also in the steps where the
        // two disagree.
        QVERIFY2((styleOf(textFont(*form)).at(flag) != QLatin1Char('-')) == step.checked,
                 step.what);
    }
}

void TestStyle::saveKeyNeverReachesUnderline()
{
    form->RichE->setFocus();
    // Ctrl+S is Save's key; close whatever Save may show.
    whenModalOpens([](QWidget *dialog) { dialog->close(); }, 500);
    // The handler above has to be in place first, because a modal dialog would hold up this call
    // until it is closed.
    QTest::keyClick(form->RichE, Qt::Key_S, Qt::ControlModifier);
    // Longer than the 500 given to whenModalOpens, and it keeps events running before the checks
    // below.
    QTest::qWait(600);
    QVERIFY(!form->Sublinhado1->isChecked());
    QVERIFY(!textFont(*form).underline());
    // The key must not have typed an "s" into the text either.
    QCOMPARE(form->RichE->toPlainText(), QString());
}

void TestStyle::nextToggleReplacesTheFontDialogsStyle()
{
    const bool seen = runWithDialog([&] { form->Font->trigger(); },
                                    [](QWidget *dialog) {
                                        // The bitmap "MS Sans Serif" lists one style.
                                        clickFontList(dialog, 0, QStringLiteral("Liberation Sans"));
                                        // The face is clicked first because the styles on offer
                                        // depend on it; "Bold" has to be listed for the click to
                                        // find it.
                                        clickFontList(dialog, 1, QStringLiteral("Bold"));
                                        pressDialogButton(dialog, QDialogButtonBox::Ok);
                                    });
    // If no dialog had opened, the steps inside the handler would never have run.
    QVERIFY(seen);
    QCOMPARE(styleOf(textFont(*form)), QStringLiteral("B---"));
    // The dialog makes the text bold without setting the Bold check, so here the text and the
    // checks disagree.
    QCOMPARE(checksOf(*form), QStringLiteral("----"));

    form->Itlico1->trigger();
    // The style is built anew from the checks, where only italic is on, so the dialog's bold is
    // lost: "-I--", not "BI--".
    QCOMPARE(styleOf(textFont(*form)), QStringLiteral("-I--"));
    form->Itlico1->trigger();
    // Taking italic off again does not bring the dialog's bold back.
    QCOMPARE(styleOf(textFont(*form)), QStringLiteral("----"));
    // Face and size stay those of the dialog.
    QCOMPARE(textFont(*form).family(), form->Fontedlg->chosenFont().family());
}

VELMORATH_TEST_MAIN(TestStyle)
#include "tst_style.moc"
