// The calculator button: a file starts, anything else is reported.
#include "TestSupport.h"

#include "common/Settings.h"
#include "mainwindow/Editor.h"

#include <QDir>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

using namespace velmorath;

namespace {

// Closing first writes the script out and leaves it free to run, since Linux refuses to execute a
// file still open for writing. The owner's execute bit lets it start as a program.
void writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// The folder lives as long as the test object, so files from one test are still there in the next
// and each uses names of its own.
class TestCalculator : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    test::MainWindowFixture form;

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    // Runs after every test and data row, failed ones included, so that no calculator setting
    // reaches the next.
    void cleanup()
    {
        Settings::store()->remove(Settings::CalculatorKey);
        form.close();
    }

    void presentCalculatorStarts()
    {
        const QString marker = dir_.filePath(QStringLiteral("started"));
        // The blank in the name shows that the path is started whole, not split into a command and
        // an argument.
        const QString calculator = dir_.filePath(QStringLiteral("my calc"));
        writeScript(calculator, "echo run >> '" + QFile::encodeName(marker) + "'\n");
        Settings::store()->setValue(Settings::CalculatorKey, calculator);

        QVERIFY(form.open());
        test::MessageCatcher catcher(1000);
        QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
        QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
        // Evaluated afresh at each try: a marker not written yet counts 0, and two runs append two
        // lines, giving 2.
        QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                QFile f(marker);
                return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
            }(),
            2, 10000); // every click starts another one
        QTest::qWait(1200);
        QVERIFY(!catcher.seen());
    }

    void missingCalculatorIsReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::newRow("absent") << "no-such-calculator" << false;
        // A folder exists under the path but cannot be run, so finding the name is not enough.
        QTest::newRow("a folder of that name") << "calc-folder" << true;
    }
    void missingCalculatorIsReported()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        const QString path = dir_.filePath(name);
        if (folder)
            QVERIFY(QDir().mkpath(path));
        Settings::store()->setValue(Settings::CalculatorKey, path);

        QVERIFY(form.open());
        test::MessageCatcher catcher;
        QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
        QTRY_VERIFY(catcher.seen());
        QCOMPARE(catcher.text(), QStringLiteral("Erro Nº1, Por Favor instale a calculadora!"));
        QCOMPARE(catcher.title(), QStringLiteral("Erro De Instalaçao"));
        QCOMPARE(catcher.icon(), int(QMessageBox::Critical));
    }

    void defaultIsFirstInstalledOfTheList()
    {
        const QString bin = dir_.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QStringList known = Settings::knownCalculators();
        QVERIFY(known.size() >= 3);
        // Entry 0 stays absent and entry 2 is written before entry 1, so choosing entry 1 follows
        // the list's order, not the order of creation.
        writeScript(bin + QLatin1Char('/') + known.at(2), "");
        writeScript(bin + QLatin1Char('/') + known.at(1), "");
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin));
        const QString chosen = Settings::calculatorPath();
        qputenv("PATH", QByteArray());
        const QString none = Settings::calculatorPath();
        // PATH goes back before the comparisons, because a failed one returns at once and would
        // leave later code without it.
        qputenv("PATH", oldPath);
        QCOMPARE(chosen, bin + QLatin1Char('/') + known.at(1));
        QVERIFY(QDir::isAbsolutePath(none));
        QVERIFY(none.endsWith(known.first()));
    }
};

VELMORATH_TEST_MAIN(TestCalculator)
#include "tst_calculator.moc"
