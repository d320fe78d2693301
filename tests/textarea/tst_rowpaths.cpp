// The row breaker's one pass over tabled advances against its general path,
// on random paragraphs made to reach the one pass's edges (runs of spaces,
// tabs, numbers, words wider than the row, characters it leaves to the
// general path), and both against Qt's own layout.
#include "TestSupport.h"

#include "document/DocumentCodec.h"
#include "textarea/RowBreaker.h"

#include <QRandomGenerator>
#include <QTextLayout>
#include <memory>
#include <thread>
#include <vector>

using namespace velmorath;

namespace {

// 0 and 5 are narrower than a glyph or a tab stop. bothAgreeWithQt skips them, so at those widths
// the two paths are held only to each other.
const QList<qreal> Widths = {0, 5, 37.5, 80, 151, 300, 510, 874, 40000};

// Where a family isn't installed Qt substitutes another. The comparisons still hold, because both
// sides of each one start from the same QFont.
QList<QFont> fonts()
{
    QFont italic(QStringLiteral("C059"), 15);
    italic.setItalic(true); // glyphs that reach past their advance
    return {QFont(QStringLiteral("Arial"), 10), italic,
            QFont(QStringLiteral("DejaVu Sans Mono"), 9)};
}

// Single characters of `alphabet` and, now and then, a run of one of them:
// runs of spaces or tabs, long words, rarely a word wider than any row.
QString paragraph(QRandomGenerator &random, const QString &alphabet, int longest,
                  int longestRun = 200)
{
    // The bound is longest + 1, so a length of exactly longest can come up, and so can 0, which
    // skips the loop and gives an empty paragraph.
    const int length = int(random.bounded(longest + 1));
    QString text;
    while (text.size() < length) {
        // Each position in alphabet is equally likely, so writing a character twice doubles its
        // odds. The alphabet must not be empty, since it is indexed here.
        const QChar c = alphabet[random.bounded(int(alphabet.size()))];
        // Of 1000 rolls, 0 gives a run of 100 to 199, 1 to 24 give a run of 2 to 31, and the rest
        // give a single character. That averages about 1.5 characters a roll, so a paragraph of
        // 5000 takes some 3300 rolls and holds around three of the longest runs.
        const int roll = int(random.bounded(1000));
        const int run = roll == 0   ? 100 + int(random.bounded(100))
                        : roll < 25 ? 2 + int(random.bounded(30))
                                    : 1;
        // The default cap of 200 lies above the longest run of 199, so it cuts only when a caller
        // passes a smaller one.
        text += QString(std::min(run, longestRun), c);
    }
    // The last run can overshoot: with length 50, 48 characters followed by a run of 30 make 78,
    // cut back to 50 here.
    text.truncate(length);
    return text;
}

// Makes invisible characters readable in a failure message: a no-break space prints as \xa0, a
// soft hyphen as \xad, a NUL as \x00. The padding to two digits keeps the escapes the same length.
QString shown(const QString &text)
{
    QString out;
    for (QChar c : text)
        out +=
            c == QLatin1Char('\t') ? QStringLiteral("\\t")
            : c.unicode() < 32 || (c.unicode() >= 0x7f && c.unicode() < 0xa1) || c.unicode() == 0xad
                ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                : QString(c);
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Rows as "length/glyphs", a trailing s for a row of spaces alone.
QString rowsOf(const std::vector<RowBreaker::Row> &rows)
{
    // Glyph counts and the spaces mark are printed as well as lengths, so paths that break in the
    // same places but differ in either still compare unequal.
    QStringList list;
    for (const RowBreaker::Row &row : rows)
        list << QStringLiteral("%1/%2%3")
                    .arg(row.length)
                    .arg(row.glyphs)
                    .arg(row.spacesOnly ? "s" : "");
    return list.join(QLatin1Char(' '));
}

// What countRows and breakRows give, as one line to compare.
QString outcome(RowBreaker &breaker, const QString &text, bool fast)
{
    // The setting stays on the breaker after this returns, so a caller that goes on using it has
    // to choose the path again.
    breaker.setFastPath(fast);
    std::int32_t needed = 0;
    const int count = breaker.countRows(text, &needed);
    std::vector<RowBreaker::Row> rows;
    breaker.breakRows(text, rows);
    return QStringLiteral("%1 rows, needs %2: %3").arg(count).arg(needed).arg(rowsOf(rows));
}

// Lengths of the rows Qt's own layout makes of the paragraph.
QString qtRowLengths(const QString &text, const QFont &font, qreal width)
{
    // The font goes through engineFont so that Qt lays out with the font RowBreaker names for its
    // engine, not the plain one.
    QTextLayout layout(text, RowBreaker::engineFont(font));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lengths;
    // setLineWidth is what breaks the line, so it has to come before textLength is read and before
    // the next createLine, which starts where this line ended. An invalid line marks the end of
    // the text.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lengths << QString::number(line.textLength());
    }
    layout.endLayout();
    return lengths.join(QLatin1Char(' '));
}

// Lengths only, in the same format as qtRowLengths, so the two strings can be compared directly.
QString rowLengths(const std::vector<RowBreaker::Row> &rows)
{
    QStringList lengths;
    for (const RowBreaker::Row &row : rows)
        lengths << QString::number(row.length);
    return lengths.join(QLatin1Char(' '));
}

QString context(const QString &text, const QFont &font, qreal width)
{
    // The arg calls apply to the literal alone, before the paragraph is joined on, so a percent
    // sign in the text could not be taken for a placeholder.
    return shown(text) + QStringLiteral(" in %1 at %2 px").arg(font.toString()).arg(width);
}

} // namespace

// Qt Test runs each slot once for every row its _data partner adds, and slots without a partner
// once.
class TestRowPaths : public QObject {
    Q_OBJECT
private slots:
    void onePassAgreesWithGeneralPath_data();
    void onePassAgreesWithGeneralPath();
    void bothAgreeWithQt_data();
    void bothAgreeWithQt();
    void randomParagraphsAgreeWithQt();
    void workerThreadsCountAsTheMainThread();
};

void TestRowPaths::onePassAgreesWithGeneralPath_data()
{
    // Column names and types must match the QFETCH lines of the test, which look them up at run
    // time.
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<int>("longest");
    // Spaces and letters repeat to weigh them.
    QTest::newRow("words, accents")
        << QStringLiteral("aeiou mnrst \u00e1\u00e7\u00e3\u00e9\u00f5\u00c9 W.,;:!?-\"'   ") << 400;
    QTest::newRow("marks, hyphens, quotes, numbers")
        << QStringLiteral("ab!?c 1!2 ?.d-e 3- \t-\"f'") << 300;
    QTest::newRow("space runs and tabs") << QStringLiteral("ab  \t\t c  d e") << 300;
    QTest::newRow("digits, separators, spaces") << QStringLiteral("12 3.4,5;6:7 a b 8") << 200;
    QTest::newRow("digits between spaces") << QStringLiteral("0123456789   \t") << 200;
    QTest::newRow("punctuation the one pass leaves")
        << QStringLiteral("ab c-!?()\"'/ de f g") << 200;
    QTest::newRow("no-break space, soft hyphen")
        << QStringLiteral("abc de f\u00a0g\u00ad h ") << 200;
    // The plus binds tighter than the shift, so the NUL joins the alphabet and 200 remains the
    // longest length.
    QTest::newRow("bytes shown specially, Windows-1252 signs")
        << QStringLiteral("ab c d\u20ac\u2019\u0081\u008d\u008f\u0090\u009d") + QChar(0) << 200;
    QTest::newRow("Latin-1 signs, wide letters")
        << QStringLiteral("\u00d7\u00f7\u00aa\u00b0\u00b5\u00bf\u00a1 WMm w @ \u00ff") << 300;
    QTest::newRow("one long paragraph") << QStringLiteral("casa de p\u00e3o \t") << 5000;
    // Words wider than the row, broken anywhere, now and then after others.
    QTest::newRow("words wider than the row")
        << QStringLiteral("abcdefghijWmil\u00e7\u00e3\u00c9.,-!?\"'12") << 1500;
    // One space and one tab among dozens of letters make most words long, while the odd early
    // space still leaves a short one beside them.
    QTest::newRow("wide words between short ones")
        << QStringLiteral("mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmiiiiiiiiiiiiiii \tab") << 3000;
    QTest::newRow("spaces before a wide word")
        << QStringLiteral("mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm ") << 600;
}

// The general path (held to Qt's layout by tst_engine and bothAgreeWithQt)
// is the reference; the file's bytes give what their decoded text gives.
void TestRowPaths::onePassAgreesWithGeneralPath()
{
    QFETCH(QString, alphabet);
    QFETCH(int, longest);
    // The fixed seed gives the same paragraphs on each run, so a failure can be repeated. One
    // sequence runs through all fonts and widths, so changing either list changes the paragraphs
    // that follow.
    QRandomGenerator random(20261218);
    for (const QFont &font : fonts()) {
        for (qreal width : Widths) {
            // One breaker serves 100 paragraphs on both paths, so anything wrongly carried over
            // from an earlier call would show as a difference.
            RowBreaker breaker(font, width);
            for (int i = 0; i < 100; ++i) {
                const QString text = paragraph(random, alphabet, longest);
                const QString general = outcome(breaker, text, false);
                // The context is added to both sides: it can't change the result, but it puts the
                // paragraph, font and width into the failure message.
                QCOMPARE(outcome(breaker, text, true) + QLatin1Char(' ') +
                             context(text, font, width),
                         general + QLatin1Char(' ') + context(text, font, width));

                QByteArray bytes;
                // A true result fails the test, so a new alphabet must keep to characters that
                // encode accepts.
                QVERIFY(!DocumentCodec::encode(text, bytes));
                // The last outcome call left the one pass on, so the general path has to be chosen
                // again for the reference.
                breaker.setFastPath(false);
                std::int32_t neededFromText = 0, neededFromBytes = 0;
                const int fromText = breaker.countRows(text, &neededFromText);
                breaker.setFastPath(true);
                const int fromBytes = breaker.countRows(bytes, &neededFromBytes);
                QVERIFY2(fromBytes == fromText && neededFromBytes == neededFromText,
                         qPrintable(context(text, font, width) +
                                    QStringLiteral(": bytes %1 rows needing %2, text %3 needing %4")
                                        .arg(fromBytes)
                                        .arg(neededFromBytes)
                                        .arg(fromText)
                                        .arg(neededFromText)));
                // Equal counts can hide a shifted break, such as lengths 12 and 3 against 10 and
                // 5, so the rows themselves are compared too.
                std::vector<RowBreaker::Row> fromTextRows, fromBytesRows;
                breaker.setFastPath(false);
                breaker.breakRows(text, fromTextRows);
                breaker.setFastPath(true);
                breaker.breakRows(QByteArrayView(bytes), fromBytesRows);
                QCOMPARE(rowsOf(fromBytesRows) + QLatin1Char(' ') + context(text, font, width),
                         rowsOf(fromTextRows) + QLatin1Char(' ') + context(text, font, width));
            }
        }
    }
}

void TestRowPaths::bothAgreeWithQt_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("benchmark line")
        << QStringLiteral("a\u00e7\u00e3o cora\u00e7\u00e3o \u00e9 p\u00e3o av\u00f4 "
                          "crian\u00e7a \u00faltimo \u00f3rg\u00e3o c\u00e9u ma\u00e7\u00e3 "
                          "voc\u00ea tr\u00eas al\u00e9m f\u00f3ssil a\u00e7\u00e3o "
                          "cora\u00e7\u00e3o \u00e9 p\u00e3o av\u00f4 crian\u00e7a \u00fal");
    QTest::newRow("spaces hanging past the edge")
        << QStringLiteral("um dois tr\u00eas                                        quatro "
                          "cinco                                                      ");
    QTest::newRow("tabs between words") << QStringLiteral(
        "nome\tidade\tcidade\t\tpa\u00eds\t \tfim de linha com tabula\u00e7\u00e3o");
    // The word is 44 characters long: one accented letter, 34 of s, then nine more up to the tab.
    QTest::newRow("word filling its row before a tab")
        << QStringLiteral("\u00e3") + QString(34, QLatin1Char('s')) +
               QStringLiteral("es.\u00e1WWWWW\t:  .");
    QTest::newRow("no-break spaces after a space") << QStringLiteral(
        "um dois tr\u00eas \u00a0\u00a0\u00a0quatro cinco seis sete oito nove dez "
        "onze \u00a0doze treze\u00a0\u00a0 catorze quinze dezesseis");
    QTest::newRow("word wider than the row")
        << QStringLiteral("ab ") + QString(300, QLatin1Char('m')) + QStringLiteral(" cd ef");
    // 25 letters repeated 60 times make 1500 characters with no space or punctuation to break at.
    QTest::newRow("a line without spaces")
        << QStringLiteral("a\u00e7\u00e3ocora\u00e7\u00e3o\u00e9p\u00e3oav\u00f4crian\u00e7a")
               .repeated(60);
    QTest::newRow("a wide word after a hyphen and a tab")
        << QStringLiteral("ab-") + QString(700, QLatin1Char('W')) + QStringLiteral("\t") +
               QString(900, QLatin1Char('i')) + QStringLiteral(" fim");
    QTest::newRow("numbers and separators")
        << QStringLiteral("Em 12.05, 3 casas; 4:5 e 1,5 litros: total 99.");
}

// Qt's rows are the reference; both paths must give them.
void TestRowPaths::bothAgreeWithQt()
{
    QFETCH(QString, text);
    for (const QFont &font : fonts()) {
        for (qreal width : Widths) {
            if (width < 37)
                continue; // narrower than a tab stop and a glyph's reach
            const QString qt = qtRowLengths(text, font, width);
            RowBreaker breaker(font, width);
            for (bool fast : {true, false}) {
                breaker.setFastPath(fast);
                std::vector<RowBreaker::Row> rows;
                breaker.breakRows(text, rows);
                QCOMPARE(rowLengths(rows) + QLatin1Char(' ') + context(text, font, width),
                         qt + QLatin1Char(' ') + context(text, font, width));
                // Counting and breaking are separate calls, so their agreement is checked on each
                // path.
                QCOMPARE(breaker.countRows(text), int(rows.size()));
            }
        }
    }
}

// Seeded paragraphs of letters, digits, separators, spaces and tabs, some
// with words wider than the row; Qt's rows are the reference.
void TestRowPaths::randomParagraphsAgreeWithQt()
{
    QRandomGenerator random(20261219);
    const QString alphabet =
        QStringLiteral("aeiou mnrst \u00e1\u00e7\u00e3\u00e9 W.,;:!?-\"'  \t 1 2 ");
    for (const QFont &font : fonts()) {
        // These are the entries of Widths without 0, 5 and 40000.
        for (qreal width : {37.5, 80.0, 151.0, 300.0, 510.0, 874.0}) {
            // setFastPath isn't called here, so the rows come from whichever path a new breaker
            // starts with.
            RowBreaker breaker(font, width);
            for (int i = 0; i < 150; ++i) {
                const QString text = paragraph(random, alphabet, 600);
                std::vector<RowBreaker::Row> rows;
                breaker.breakRows(text, rows);
                QCOMPARE(rowLengths(rows) + QLatin1Char(' ') + context(text, font, width),
                         qtRowLengths(text, font, width) + QLatin1Char(' ') +
                             context(text, font, width));
            }
        }
    }
}

// Each worker counts with a breaker of its own, made on the main thread,
// while the others count: the counts are the main thread's.
void TestRowPaths::workerThreadsCountAsTheMainThread()
{
    QRandomGenerator random(20261220);
    QStringList paragraphs;
    for (int i = 0; i < 400; ++i)
        paragraphs << paragraph(random, QStringLiteral("ab c\u00e7\u00e3 d\t e!\u00a0f1 "), 300);
    const QFont font(QStringLiteral("Arial"), 10);
    RowBreaker mainBreaker(font, 151);
    QList<int> expected;
    for (const QString &text : paragraphs)
        expected << mainBreaker.countRows(text);

    std::vector<std::unique_ptr<RowBreaker>> breakers;
    // Sized before the threads start and never resized, so each worker can write its own element
    // without a lock.
    std::vector<QList<int>> counted(4);
    for (int i = 0; i < 4; ++i)
        breakers.push_back(std::make_unique<RowBreaker>(font, 151));
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        // i is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the joins below.
        workers.emplace_back([&, i] {
            for (int round = 0; round < 5; ++round) {
                // Each round starts afresh, so the counts of the fifth are the ones compared. The
                // earlier rounds keep the workers running side by side for longer.
                counted[size_t(i)].clear();
                for (const QString &text : paragraphs) {
                    QByteArray bytes;
                    DocumentCodec::encode(text, bytes);
                    // Odd workers count from the encoded bytes and even ones from the text, so
                    // both kinds of input run at the same time.
                    counted[size_t(i)] << (i % 2 ? breakers[size_t(i)]->countRows(bytes)
                                                 : breakers[size_t(i)]->countRows(text));
                }
            }
        });
    }
    // All workers are joined before the comparison, both so that the counts are finished and
    // because a failing QCOMPARE returns at once, and destroying a thread still joinable ends the
    // program.
    for (std::thread &worker : workers)
        worker.join();
    for (const QList<int> &counts : counted)
        QCOMPARE(counts, expected);
}

// The class is declared in a source file and not a header, so the moc output that Q_OBJECT needs
// is included here, after the declaration.
VELMORATH_TEST_MAIN(TestRowPaths)
#include "tst_rowpaths.moc"
