// The clock panel: its text, its timer and its button.
#include "TestSupport.h"

#include "ClockText.h"
#include "Editor.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

using namespace velmorath;

// Covers the clock in two parts: the text ClockText makes of a given moment and locale, and the
// form's timer, label and button working together. The form tests run in real time, so they wait
// for ticks and allow for the second changing meanwhile.
class TestClock : public QObject {
    Q_OBJECT
private slots:
    void text_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("expected");
        const QDate day(2024, 3, 9);
        QTest::newRow("Brazil, afternoon")
            << "pt_BR" << QDateTime(day, QTime(14, 5, 7)) << "09/03/2024 14:05:07";
        // At midnight the text is the date alone.
        QTest::newRow("Brazil, midnight") << "pt_BR" << QDateTime(day, QTime(0, 0)) << "09/03/2024";
        QTest::newRow("Brazil, one second past midnight")
            << "pt_BR" << QDateTime(day, QTime(0, 0, 1)) << "09/03/2024 00:00:01";
        // Only whole seconds decide this: half a second past midnight still gives the date alone,
        // while the row with one full second shows 00:00:01.
        QTest::newRow("Brazil, half a second past midnight")
            << "pt_BR" << QDateTime(day, QTime(0, 0, 0, 500)) << "09/03/2024";
        QTest::newRow("US, afternoon")
            << "en_US" << QDateTime(day, QTime(14, 5, 7)) << "3/9/24 2:05:07\u202fPM";
        QTest::newRow("US, midnight") << "en_US" << QDateTime(day, QTime(0, 0)) << "3/9/24";
        QTest::newRow("Germany, morning")
            << "de_DE" << QDateTime(day, QTime(9, 0, 0)) << "09.03.24 09:00:00";
    }
    void text()
    {
        QFETCH(QString, locale);
        QFETCH(QDateTime, moment);
        QFETCH(QString, expected);
        const QLocale where(locale);
        QString actual = ClockText::format(moment, where);
        // Locale data differ in the blank before AM/PM between Qt versions.
        actual.replace(QStringLiteral(" PM"), QStringLiteral("\u202fPM"));
        QCOMPARE(actual, expected);
        // In Qt's time formats "t" stands for the time zone, so none may be left in the pattern.
        QVERIFY(!ClockText::timeFormatWithoutZone(where).contains(QLatin1Char('t')));
    }

    void ticksEverySecondIntoHiddenPanel()
    {
        TForm1 form;
        QVERIFY(form.Timer1);
        QCOMPARE(form.Timer1->interval(), 1000);
        QVERIFY(form.Timer1->isActive());
        // isHidden() tells whether the label itself is hidden. The form is never shown in this
        // test, so isVisible() would be false whatever the label's state.
        QVERIFY(form.DH->isHidden());
        QVERIFY(form.DH->text().isEmpty()); // nothing before the first tick

        QSignalSpy ticks(form.Timer1, &QTimer::timeout);
        QVERIFY(ticks.wait(3000));
        const QString text = form.DH->text();
        QVERIFY(form.DH->isHidden());
        const QDateTime now = QDateTime::currentDateTime();
        // The text was made at the tick, a little before the clock is read here, so the seconds
        // just before are accepted too.
        const QStringList likely = {ClockText::format(now, QLocale()),
                                    ClockText::format(now.addSecs(-1), QLocale()),
                                    ClockText::format(now.addSecs(-2), QLocale())};
        QVERIFY2(likely.contains(text), qPrintable(text));
        // A second tick shows that the timer repeats.
        QVERIFY(ticks.wait(3000));
        QVERIFY(form.Timer1->isActive());
    }

    void buttonShowsAndHidesWithoutRefreshing()
    {
        TForm1 form;
        form.showCentred();
        // The click needs a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Timer1->stop(); // keep the text still while looking at it
        form.DH->setText(QStringLiteral("last tick"));

        QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
        QVERIFY(!form.DH->isHidden());
        // The text set by hand must survive both clicks: the button changes only whether the label
        // shows, and a refresh would replace it with the time.
        QCOMPARE(form.DH->text(), QStringLiteral("last tick"));

        QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
        QVERIFY(form.DH->isHidden());
        QCOMPARE(form.DH->text(), QStringLiteral("last tick"));
    }
};

VELMORATH_TEST_MAIN(TestClock)
#include "tst_clock.moc"
