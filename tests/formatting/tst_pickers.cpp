// The face and size pickers: every edit of a box's text and every list
// choice is looked up; the program setting an entry is not.
#include "formatting/tst_format_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>

using namespace velmorath;
using namespace velmorath::test;

using Changes = QMap<int, QString>; // characters typed so far -> value set then

class TestPickers : public QObject {
    Q_OBJECT
    MainWindowFixture form;

private slots:
    void init() { QVERIFY(form.open()); }
    void cleanup() { form.close(); }
    void startState();
    void typingIntoAPicker_data();
    void typingIntoAPicker();
    void deletingAndPastingAreEdits();
    void listChoiceIsLookedUp();
    void programChoiceIsNot();
};

void TestPickers::startState()
{
    // The machine's families, each once by its plain name (tst_faces has a
    // font folder of its own for the names), with "Default", sorted.
    QSet<QString> plainNames{QStringLiteral("Default")};
    for (const QString &family : QFontDatabase::families())
        plainNames.insert(family.section(QStringLiteral(" ["), 0, 0));
    QStringList listed;
    for (int i = 0; i < form->FontBox->count(); ++i)
        listed.append(form->FontBox->itemText(i));
    QCOMPARE(QSet<QString>(listed.begin(), listed.end()), plainNames);
    QCOMPARE(listed.size(), plainNames.size());
    for (int i = 1; i < listed.size(); ++i)
        QVERIFY2(QString::compare(listed[i - 1], listed[i], Qt::CaseInsensitive) <= 0,
                 qPrintable(listed[i]));
    QCOMPARE(form->FontBox->currentText(), listed.first());

    QCOMPARE(form->TamBox->count(), 21);
    QCOMPARE(form->TamBox->itemText(0), QStringLiteral("8"));
    QCOMPARE(form->TamBox->itemText(20), QStringLiteral("72"));
    QCOMPARE(form->TamBox->currentText(), QStringLiteral("8"));
    // The box shows 8 while the text keeps its own size and face.
    QCOMPARE(textFont(*form).pointSize(), 10);
    QCOMPARE(textFont(*form).family(), QStringLiteral("Arial"));
}

// Each character typed into a picker is looked up at once: the face (or
// size) changes only where the table has what the box then shows.
void TestPickers::typingIntoAPicker_data()
{
    QTest::addColumn<QString>("picker");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Changes>("changes");
    QTest::addColumn<QString>("afterEmptying"); // empty: not looked at

    auto face = [](const char *name, const QString &typed, const Changes &changes) {
        QTest::newRow(name) << "FontBox" << typed << changes << QString();
    };
    face("Tahoma Bold", "Tahoma Bold", Changes{{6, "Tahoma"}, {11, "Tahoma Negrito"}});
    face("WingDings 2", "WingDings 2", Changes{{9, "WingDings"}, {11, "WingDings 2"}});
    face("Arial alone", "Arial", Changes{});
    face("Arial (Ocidental)", "Arial (Ocidental)", Changes{{17, "Arial"}});
    face("Corrier New", "Corrier New (Ocidental)", Changes{{23, "Corrier New"}});
    face("lower case", "tahoma bold", Changes{});
    face("upper case", "WINGDINGS 2", Changes{});
    face("trailing blank keeps the last match", "Symbol ", Changes{{6, "Symbol"}});

    // Emptying the size box changes nothing either.
    auto size = [](const char *name, const QString &typed, const Changes &changes,
                   const QString &afterEmptying) {
        QTest::newRow(name) << "TamBox" << typed << changes << afterEmptying;
    };
    size("12 then 120", "120", Changes{{2, "12"}}, "12");
    size("15", "15", Changes{}, "10");
    size("08", "08", Changes{}, "10");
    size("leading blank", " 8", Changes{}, "10");
    size("72", "72", Changes{{2, "72"}}, "72");
}

void TestPickers::typingIntoAPicker()
{
    QFETCH(QString, picker);
    QFETCH(QString, typed);
    QFETCH(Changes, changes);
    QFETCH(QString, afterEmptying);
    const bool faces = picker == QLatin1String("FontBox");
    // What the box sets, and what it must leave alone.
    auto value = [&] {
        return faces ? textFont(*form).family() : QString::number(textFont(*form).pointSize());
    };
    auto other = [&] {
        return faces ? QString::number(textFont(*form).pointSize()) : textFont(*form).family();
    };
    QLineEdit *edit = form->findChild<QComboBox *>(picker)->lineEdit();
    edit->clear();
    edit->setFocus();
    QString expected = value();
    const QString untouched = other();
    for (int count = 1; count <= typed.size(); ++count) {
        QTest::keyClicks(edit, typed.mid(count - 1, 1));
        expected = changes.value(count, expected);
        QVERIFY2(value() == expected,
                 qPrintable(QStringLiteral("after %1 characters: %2").arg(count).arg(value())));
    }
    QCOMPARE(edit->text(), typed); // nothing completed the typing
    QCOMPARE(other(), untouched);
    if (afterEmptying.isEmpty())
        return;
    while (!edit->text().isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(value(), afterEmptying);
}

void TestPickers::deletingAndPastingAreEdits()
{
    QLineEdit *edit = form->FontBox->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("Tahoma Bold"));
    QCOMPARE(textFont(*form).family(), QStringLiteral("Tahoma Negrito"));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(textFont(*form).family(), QStringLiteral("Tahoma"));

    // Pasting, as the box's context menu does.
    QApplication::clipboard()->setText(QStringLiteral("Georgia (Ocidental)"));
    edit->clear();
    edit->paste();
    QCOMPARE(textFont(*form).family(), QStringLiteral("Georgia"));
}

void TestPickers::listChoiceIsLookedUp()
{
    // An installed family bearing a display name of the table, as "Tahoma"
    // would be on many machines; none such is installed here.
    form->FontBox->insertItem(1, QStringLiteral("Tahoma"));
    form->FontBox->setFocus();
    QTest::keyClick(form->FontBox, Qt::Key_Down); // to entry 1, as a user does
    QCOMPARE(form->FontBox->currentText(), QStringLiteral("Tahoma"));
    QCOMPARE(textFont(*form).family(), QStringLiteral("Tahoma"));
    QTest::keyClick(form->FontBox, Qt::Key_Down); // an installed family of no row
    QCOMPARE(textFont(*form).family(), QStringLiteral("Tahoma"));

    form->TamBox->setFocus();
    QTest::keyClick(form->TamBox, Qt::Key_Down);
    QCOMPARE(form->TamBox->currentText(), QStringLiteral("9"));
    QCOMPARE(textFont(*form).pointSize(), 9);
}

void TestPickers::programChoiceIsNot()
{
    form->FontBox->insertItem(0, QStringLiteral("Symbol"));
    form->FontBox->setCurrentIndex(0);
    form->TamBox->setCurrentIndex(20);
    QCOMPARE(textFont(*form).family(), QStringLiteral("Arial"));
    QCOMPARE(textFont(*form).pointSize(), 10);
}

VELMORATH_TEST_MAIN(TestPickers)
#include "tst_pickers.moc"
