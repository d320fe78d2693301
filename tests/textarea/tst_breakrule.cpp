// The row breaker's fast rule for break opportunities, against Qt's own line
// breaker on every short string of the characters it has to tell apart.
#include "TestSupport.h"

#include "textarea/RowBreaker.h"

#include <QTextBoundaryFinder>
#include <vector>

using namespace velmorath;

namespace {

// Qt's break opportunities, in the fast rule's form: a 1 before each
// character a line may start at (the text's end left out).
std::vector<std::uint8_t> qtBreaks(const QString &text)
{
    std::vector<std::uint8_t> breaks(size_t(text.size()) + 1, 0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size();
         at = finder.toNextBoundary())
        breaks[size_t(at)] = 1;
    return breaks;
}

QString shown(const QString &text)
{
    QString out;
    for (QChar c : text)
        out += c == QLatin1Char('\t') ? QStringLiteral("\\t")
               : c.unicode() < 32
                   ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                   : QString(c);
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString positions(const std::vector<std::uint8_t> &breaks, qsizetype size)
{
    QStringList list;
    for (qsizetype at = 1; at < size; ++at)
        if (breaks[size_t(at)])
            list << QString::number(at);
    return QLatin1Char('{') + list.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

class TestBreakRule : public QObject {
    Q_OBJECT
private slots:
    void fastRuleAgreesWithQt_data();
    void fastRuleAgreesWithQt();
};

void TestBreakRule::fastRuleAgreesWithQt_data()
{
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<int>("longest");
    // What the rule reads (letters, digits, spaces, tabs, infix separators)
    // and what must send it back to Qt (a NUL byte, a C1 control, a bracket).
    QTest::newRow("letters, digits, blanks, separators")
        << QStringLiteral(" a\t1.,-") + QChar(0) << 6;
    QTest::newRow("accented letter, colon, C1 control")
        << QStringLiteral(" \u00e9\t9:") + QChar(0x85) << 6;
    QTest::newRow("exclamation and question marks") << QStringLiteral(" a\t1.!?") << 6;
    QTest::newRow("hyphens among marks and numbers") << QStringLiteral(" b\t2-?,\"") << 6;
    QTest::newRow("quotes among marks and numbers") << QStringLiteral(" c\t3'\"-!(") << 6;
}

// Where the rule answers, its breaks are Qt's; strings it leaves to Qt
// need no check.
void TestBreakRule::fastRuleAgreesWithQt()
{
    QFETCH(QString, alphabet);
    QFETCH(int, longest);
    const int letters = int(alphabet.size());
    int answered = 0;
    std::vector<int> digits;
    for (int length = 1; length <= longest; ++length) {
        digits.assign(size_t(length), 0);
        for (;;) {
            QString text(length, QChar());
            for (int i = 0; i < length; ++i)
                text[i] = alphabet[digits[size_t(i)]];
            std::vector<std::uint8_t> fast(size_t(length) + 1, 0);
            if (RowBreaker::simpleBreaks(text, fast)) {
                ++answered;
                fast[size_t(length)] = 0;
                const std::vector<std::uint8_t> qt = qtBreaks(text);
                QVERIFY2(fast == qt, qPrintable(shown(text) + QStringLiteral(": rule ") +
                                                positions(fast, length) + QStringLiteral(", Qt ") +
                                                positions(qt, length)));
            }
            int i = 0;
            while (i < length && ++digits[size_t(i)] == letters)
                digits[size_t(i++)] = 0;
            if (i == length)
                break;
        }
    }
    // The rule answered for most strings: the comparison says something.
    QVERIFY2(answered > 1000, qPrintable(QString::number(answered)));
}

VELMORATH_TEST_MAIN(TestBreakRule)
#include "tst_breakrule.moc"
