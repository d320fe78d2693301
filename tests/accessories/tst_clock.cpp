// The clock panel: its text, its timer and its button.
#include "TestSupport.h"

#include "accessories/ClockText.h"
#include "mainwindow/Editor.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

using namespace velmorath;

// The format tests call ClockText directly and need no window; the last two drive the form, which
// cleanup closes after each test so that its timer and panel state do not carry over.
class TestClock : public QObject {
    Q_OBJECT
    test::MainWindowFixture form;

private slots:
    void cleanup() { form.close(); }

    void text_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("expected");
        // Day and month both have one digit, so the rows show each locale's padding: 09/03/2024,
        // 3/9/24 and 09.03.24.
        const QDate day(2024, 3, 9);
        QTest::newRow("Brazil, afternoon")
            << "pt_BR" << QDateTime(day, QTime(14, 5, 7)) << "09/03/2024 14:05:07";
        QTest::newRow("Brazil, midnight") << "pt_BR" << QDateTime(day, QTime(0, 0)) << "09/03/2024";
        QTest::newRow("Brazil, one second past midnight")
            << "pt_BR" << QDateTime(day, QTime(0, 0, 1)) << "09/03/2024 00:00:01";
        // Milliseconds do not count towards showing the time: 00:00:00.500 gives the date alone,
        // as exact midnight does, while 00:00:01 brings the time back.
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
        // Looks for the bare letter, so a t inside quoted text would fail too; the locales in this
        // table have none.
        QVERIFY(!ClockText::timeFormatWithoutZone(where).contains(QLatin1Char('t')));
    }

    void zoneLeavesWithItsSeparators_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("last, after a blank") << "HH:mm:ss t"
                                             << "HH:mm:ss";
        QTest::newRow("in brackets") << "H:mm:ss (t)"
                                     << "H:mm:ss";
        QTest::newRow("in square brackets") << "Bh:mm:ss [t]"
                                            << "Bh:mm:ss";
        QTest::newRow("after a comma") << "HH:mm:ss, t"
                                       << "HH:mm:ss";
        QTest::newRow("after the day period and a comma") << "h:mm:ss AP, t"
                                                          << "h:mm:ss AP";
        QTest::newRow("first") << "t HH:mm:ss"
                               << "HH:mm:ss";
        QTest::newRow("first, before the day period") << "t APh:mm:ss"
                                                      << "APh:mm:ss";
        // The full stop belongs to the abbreviation and stays; only the blank that joined the zone
        // goes with it.
        QTest::newRow("after an abbreviation with a full stop") << "H:mm:ss 'ч'. t"
                                                                << "H:mm:ss 'ч'.";
        QTest::newRow("after quoted words") << "HH 'h' mm 'min' ss 's' t"
                                            << "HH 'h' mm 'min' ss 's'";
        QTest::newRow("after unquoted words") << "H時mm分ss秒 t"
                                              << "H時mm分ss秒";
        QTest::newRow("quoted words before, brackets after") << "'Klock' H.mm:ss (t)"
                                                             << "'Klock' H.mm:ss";
        // The t within quotes is literal text and survives, while the unquoted one after it is the
        // zone.
        QTest::newRow("quoted t is text") << "HH:mm:ss 'at' t"
                                          << "HH:mm:ss 'at'";
        // With text on both sides one blank must remain: dropping both would join "ss" to "AP",
        // dropping neither would leave two.
        QTest::newRow("in the middle") << "h:mm:ss t AP"
                                       << "h:mm:ss AP";
        QTest::newRow("no zone") << "HH:mm:ss"
                                 << "HH:mm:ss";
    }
    void zoneLeavesWithItsSeparators()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(ClockText::withoutZone(format), expected);
    }

    // Every locale Qt knows: the time without its zone is the locale's long
    // time text less the zone and what joined it, nothing else.
    void everyLocaleDropsTheZoneWhole_data()
    {
        QTest::addColumn<QLocale>("locale");
        const QList<QLocale> all = QLocale::matchingLocales(
            QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        // Each locale is a row of its own, so a failure names the locale and the others still run.
        for (const QLocale &locale : all)
            QTest::addRow("%s", qPrintable(locale.name())) << locale;
    }
    void everyLocaleDropsTheZoneWhole()
    {
        QFETCH(QLocale, locale);
        // Hour, minute and second all differ, so a mixed-up field would change the text.
        const QTime time(7, 8, 9);
        const QString shown = locale.toString(time, ClockText::timeFormatWithoutZone(locale));
        const QString full = locale.toString(time, QLocale::LongFormat);
        const QString zone = locale.toString(time, QStringLiteral("t"));
        // The shown time must be one unbroken stretch of the long text, which also proves that
        // nothing but an end was cut off. A locale with its zone between other fields would fail
        // here.
        QVERIFY2(full.contains(shown), qPrintable(full + QStringLiteral(" / ") + shown));
        QVERIFY2(!shown.contains(zone), qPrintable(shown));
        QVERIFY2(shown == shown.trimmed(), qPrintable(shown));
        for (const QString &empty : {QStringLiteral("()"), QStringLiteral("[]"),
                                     QStringLiteral("\uFF08\uFF09"), QStringLiteral("( )")})
            QVERIFY2(!shown.contains(empty), qPrintable(shown));
        // Catches half a pair left behind: "7:08:09 (" holds one opening bracket and no closing
        // one.
        for (const QString &pair :
             {QStringLiteral("()"), QStringLiteral("[]"), QStringLiteral("\uFF08\uFF09")})
            QVERIFY2(shown.count(pair[0]) == shown.count(pair[1]), qPrintable(shown));
        // Separators that make sense only with a zone beside them: Latin, Arabic and ideographic
        // commas, the semicolon and opening brackets. The full stop is not among them, as it may
        // end an abbreviation.
        const QString joiners = QStringLiteral(",;\u060C\u3001([\uFF08");
        QVERIFY2(!joiners.contains(shown.back()), qPrintable(shown));
        QVERIFY2(!joiners.contains(shown.front()), qPrintable(shown));
    }

    void ticksEverySecondIntoHiddenPanel()
    {
        form.create();
        QVERIFY(form->Timer1);
        QCOMPARE(form->Timer1->interval(), 1000);
        QVERIFY(form->Timer1->isActive());
        QVERIFY(form->DH->isHidden());
        QVERIFY(form->DH->text().isEmpty()); // nothing before the first tick

        QSignalSpy ticks(form->Timer1, &QTimer::timeout);
        // The wait returns after the signal has been delivered, so a handler connected directly to
        // the timer has already set the text.
        QVERIFY(ticks.wait(3000));
        const QString text = form->DH->text();
        QVERIFY(form->DH->isHidden());
        const QDateTime now = QDateTime::currentDateTime();
        // The clock is read again after the tick and may have moved on: a text made at 14:05:59 is
        // compared at 14:06:00 and matches the entry one second back.
        const QStringList likely = {ClockText::format(now, QLocale()),
                                    ClockText::format(now.addSecs(-1), QLocale()),
                                    ClockText::format(now.addSecs(-2), QLocale())};
        QVERIFY2(likely.contains(text), qPrintable(text));
        // A second tick shows that the timer repeats and does not stop after its first shot.
        QVERIFY(ticks.wait(3000));
        QVERIFY(form->Timer1->isActive());
    }

    void buttonShowsAndHidesWithoutRefreshing()
    {
        QVERIFY(form.open());
        form->Timer1->stop(); // keep the text still while looking at it
        // No date format yields this text, so a click that refreshed the panel would be noticed in
        // the comparisons below.
        form->DH->setText(QStringLiteral("last tick"));

        QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
        QVERIFY(!form->DH->isHidden());
        QCOMPARE(form->DH->text(), QStringLiteral("last tick"));

        QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
        QVERIFY(form->DH->isHidden());
        QCOMPARE(form->DH->text(), QStringLiteral("last tick"));
    }
};

VELMORATH_TEST_MAIN(TestClock)
#include "tst_clock.moc"
