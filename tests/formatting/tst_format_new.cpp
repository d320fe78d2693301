// What New does to the formatting: colours, face and size go back to the
// start values; style, checks, pickers, alignment and the dialogs' memory stay.
#include "formatting/tst_format_fixture.h"

using namespace velmorath;
using namespace velmorath::test;

// Gives the text area formatting that differs from the start values, runs New, then reads back the
// text area, menu checks, buttons, pickers and dialogs to see which were reset and which kept.
// Both tests go through runNew, which must find the text emptied before the rest is compared.
class TestFormatNew : public QObject {
    Q_OBJECT
    MainWindowFixture form;

private slots:
    // QtTest calls init before each test and cleanup after it, and skips the test itself when the
    // QVERIFY here fails.
    void init() { QVERIFY(form.open()); }
    void cleanup() { form.close(); }
    void newResetsColoursFaceAndSizeOnly();
    void newKeepsParagraphAlignment();

private:
    // Types a word and runs New by its shortcut: true once the text is gone.
    static bool runNew(TForm1 &form);
};

// The typed word makes the result mean something: an area that was empty from the start would pass
// without New having run.
bool TestFormatNew::runNew(TForm1 &form)
{
    form.RichE->setFocus();
    QTest::keyClicks(form.RichE, QStringLiteral("texto"));
    // Ctrl+A is New's key in this program, not Select All.
    QTest::keyClick(form.RichE, Qt::Key_A, Qt::ControlModifier);
    return form.RichE->toPlainText().isEmpty();
}

void TestFormatNew::newResetsColoursFaceAndSizeOnly()
{
    // Formatting by every road: pickers, style, dialogs, alignment.
    form->FontBox->lineEdit()->clear();
    // The lookup wants a row's whole display name, so the box is cleared first; the face becomes
    // Georgia only at the closing bracket.
    QTest::keyClicks(form->FontBox->lineEdit(), QStringLiteral("Georgia (Ocidental)"));
    form->TamBox->lineEdit()->clear();
    QTest::keyClicks(form->TamBox->lineEdit(), QStringLiteral("36"));
    // The menu item sets its check but leaves button N released, while the click on T below sets
    // both button and check; the checks after New tell the two apart.
    form->Negrito2->trigger();
    QTest::mouseClick(form->T, Qt::LeftButton);
    runWithDialog([&] { form->Cor1->trigger(); },
                  [](QWidget *dialog) {
                      typeColour(dialog, Qt::yellow);
                      pressDialogButton(dialog, QDialogButtonBox::Ok);
                  });
    runWithDialog([&] { form->CordaFonte1->trigger(); },
                  [](QWidget *dialog) {
                      typeColour(dialog, Qt::darkBlue);
                      pressDialogButton(dialog, QDialogButtonBox::Ok);
                  });
    QTest::mouseClick(form->ToolButton10, Qt::LeftButton);
    // Read before New, so that the last comparison holds whatever font the dialog starts with.
    const QFont remembered = form->Fontedlg->chosenFont();

    QVERIFY(runNew(*form));

    const QFont font = textFont(*form);
    QCOMPARE(font.family(), QStringLiteral("Arial"));
    QCOMPARE(font.pointSize(), 10);
    QCOMPARE(textColour(*form), QColor(Qt::black));
    QCOMPARE(backgroundColour(*form), QColor(Qt::white));
    QCOMPARE(styleOf(font), QStringLiteral("B--S"));
    QVERIFY(form->Negrito2->isChecked() && form->Tachado1->isChecked());
    QVERIFY(form->T->isChecked() && !form->N->isChecked());
    // The boxes still show Georgia and 36 although the text is back to Arial 10: New does not
    // bring the pickers in line.
    QCOMPARE(form->FontBox->currentText(), QStringLiteral("Georgia (Ocidental)"));
    QCOMPARE(form->TamBox->currentText(), QStringLiteral("36"));
    QVERIFY(form->Centro1->isChecked());
    QVERIFY(form->ToolButton10->isCheckable() && !form->ToolButton10->isChecked());
    QVERIFY(!form->ToolButton8->isCheckable() && !form->ToolButton16->isCheckable());
    QCOMPARE(form->Cores->currentColor(), QColor(Qt::darkBlue));
    QCOMPARE(form->Fontedlg->chosenFont(), remembered);
}

void TestFormatNew::newKeepsParagraphAlignment()
{
    form->direita1->trigger();
    QVERIFY(runNew(*form));
    // Text typed after New shows that the emptied paragraph itself is still right-aligned, not
    // just the menu check.
    QTest::keyClicks(form->RichE, QStringLiteral("depois"));
    QCOMPARE(form->RichE->alignmentAt(0), int(Qt::AlignRight));
    QVERIFY(form->direita1->isChecked());
}

VELMORATH_TEST_MAIN(TestFormatNew)
#include "tst_format_new.moc"
