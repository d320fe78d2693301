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
private slots:
    void startState();
    void typingAFace_data();
    void typingAFace();
    void deletingAndPastingAreEdits();
    void typingASize_data();
    void typingASize();
    void listChoiceIsLookedUp();
    void programChoiceIsNot();
};

void TestPickers::startState()
{
    MainWindow form;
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

void TestPickers::typingAFace_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Changes>("changes");

    QTest::newRow("Tahoma Bold") << "Tahoma Bold" << Changes{{6, "Tahoma"}, {11, "Tahoma Negrito"}};
    QTest::newRow("WingDings 2") << "WingDings 2" << Changes{{9, "WingDings"}, {11, "WingDings 2"}};
    QTest::newRow("Arial alone") << "Arial" << Changes{};
    QTest::newRow("Arial (Ocidental)") << "Arial (Ocidental)" << Changes{{17, "Arial"}};
    QTest::newRow("Corrier New") << "Corrier New (Ocidental)" << Changes{{23, "Corrier New"}};
    QTest::newRow("lower case") << "tahoma bold" << Changes{};
    QTest::newRow("upper case") << "WINGDINGS 2" << Changes{};
    QTest::newRow("trailing blank keeps the last match") << "Symbol " << Changes{{6, "Symbol"}};
}

void TestPickers::typingAFace()
{
    QFETCH(QString, typed);
    QFETCH(Changes, changes);
    MainWindow form;
    QLineEdit *edit = form->FontBox->lineEdit();
    edit->clear();
    edit->setFocus();
    QString face = textFont(*form).family();
    const int size = textFont(*form).pointSize();
    for (int count = 1; count <= typed.size(); ++count) {
        QTest::keyClicks(edit, typed.mid(count - 1, 1));
        face = changes.value(count, face);
        QVERIFY2(textFont(*form).family() == face,
                 qPrintable(QStringLiteral("after %1 characters: %2")
                                .arg(count)
                                .arg(textFont(*form).family())));
    }
    QCOMPARE(edit->text(), typed); // nothing completed the typing
    QCOMPARE(textFont(*form).pointSize(), size);
}

void TestPickers::deletingAndPastingAreEdits()
{
    MainWindow form;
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

void TestPickers::typingASize_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Changes>("changes");

    QTest::newRow("12 then 120") << "120" << Changes{{2, "12"}};
    QTest::newRow("15") << "15" << Changes{};
    QTest::newRow("08") << "08" << Changes{};
    QTest::newRow("leading blank") << " 8" << Changes{};
    QTest::newRow("72") << "72" << Changes{{2, "72"}};
}

void TestPickers::typingASize()
{
    QFETCH(QString, typed);
    QFETCH(Changes, changes);
    MainWindow form;
    QLineEdit *edit = form->TamBox->lineEdit();
    edit->clear();
    int size = textFont(*form).pointSize();
    const QString face = textFont(*form).family();
    for (int count = 1; count <= typed.size(); ++count) {
        QTest::keyClicks(edit, typed.mid(count - 1, 1));
        if (changes.contains(count))
            size = changes.value(count).toInt();
        QCOMPARE(textFont(*form).pointSize(), size);
    }
    QCOMPARE(textFont(*form).family(), face);

    // Emptying the box changes nothing either.
    while (!edit->text().isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(textFont(*form).pointSize(), size);
}

void TestPickers::listChoiceIsLookedUp()
{
    MainWindow form;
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
    MainWindow form;
    form->FontBox->insertItem(0, QStringLiteral("Symbol"));
    form->FontBox->setCurrentIndex(0);
    form->TamBox->setCurrentIndex(20);
    QCOMPARE(textFont(*form).family(), QStringLiteral("Arial"));
    QCOMPARE(textFont(*form).pointSize(), 10);
}

VELMORATH_TEST_MAIN(TestPickers)
#include "tst_pickers.moc"
