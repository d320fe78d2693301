// The largest file the text area takes, from the room left and the file's
// make.
#include "TestSupport.h"
#include "document/OpenLimit.h"

#include <QTest>
#include <limits>

using namespace velmorath;

class TestOpenLimit : public QObject {
    Q_OBJECT

private slots:
    void limitFollowsTheMakeOfTheFile_data();
    void limitFollowsTheMakeOfTheFile();
    void paragraphsCountTheCommonerLineEnd_data();
    void paragraphsCountTheCommonerLineEnd();
};

// The limit is what the room holds at 2 bytes a byte and 24 a paragraph
// (address space) or 2 and 16 (memory in use), whichever is less, and never
// past the area's positions.
void TestOpenLimit::limitFollowsTheMakeOfTheFile_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("paragraphs");
    QTest::addColumn<qint64>("system");
    QTest::addColumn<qint64>("addressSpace");
    QTest::addColumn<qint64>("largest");
    constexpr qint64 Unlimited = std::numeric_limits<qint64>::max();
    QTest::newRow("address space, one paragraph")
        << qint64(1000) << qint64(1) << Unlimited << qint64(2024000) << qint64(1000000);
    QTest::newRow("address space, empty lines")
        << qint64(2000) << qint64(1000) << Unlimited << qint64(1400000) << qint64(100000);
    QTest::newRow("memory in use, paragraphs count")
        << qint64(1000) << qint64(100) << qint64(360000) << Unlimited << qint64(100000);
    QTest::newRow("memory in use")
        << qint64(1000) << qint64(0) << qint64(200000) << Unlimited << qint64(100000);
    QTest::newRow("positions") << qint64(1000) << qint64(1) << Unlimited << Unlimited
                               << qint64(2147483646);
}

void TestOpenLimit::limitFollowsTheMakeOfTheFile()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, paragraphs);
    QFETCH(qint64, system);
    QFETCH(qint64, addressSpace);
    QFETCH(qint64, largest);
    QCOMPARE(OpenLimit::largest(bytes, paragraphs, {system, addressSpace}), largest);
}

// One more than the line feeds or the carriage returns, whichever are more,
// over every piece; bytes with the high bit set never count as either.
void TestOpenLimit::paragraphsCountTheCommonerLineEnd_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<qint64>("paragraphs");
    QTest::newRow("nothing") << QList<QByteArray>{} << qint64(1);
    QTest::newRow("short, no line end") << QList<QByteArray>{"abc"} << qint64(1);
    QTest::newRow("CR LF") << QList<QByteArray>{"linha um\r\nlinha dois\r\n"} << qint64(3);
    QTest::newRow("lone LF beyond CR")
        << QList<QByteArray>{"a\nb\nc\rd\n", "\n\n\n\n\n\n\n\n\n"} << qint64(13);
    QTest::newRow("lone CR beyond LF")
        << QList<QByteArray>{QByteArray(17, '\r') + "x\n"} << qint64(18);
    // 0x0A and 0x0D with the high bit: 0x8A, 0x8D; and bytes one off.
    QTest::newRow("near misses") << QList<QByteArray>{QByteArray("\x8a\x8d\x0b\x0c\x0e\x09\xff\x00"
                                                                 "\x8a\x8d\x8a\x8d\n\x80\x7f\r",
                                                                 16)}
                                 << qint64(2);
    // More than 255 words of eight bytes, each byte a line end: the counts
    // of one pass outgrow a byte.
    QTest::newRow("a long run of line feeds")
        << QList<QByteArray>{QByteArray(8 * 300 + 5, '\n'), QByteArray(100, '\r')}
        << qint64(8 * 300 + 5 + 1);
    QTest::newRow("a long run of carriage returns")
        << QList<QByteArray>{QByteArray(100, '\n'), QByteArray(8 * 400 + 3, '\r')}
        << qint64(8 * 400 + 3 + 1);
    QTest::newRow("every byte, twice, across pieces") << [] {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        return QList<QByteArray>{all.left(100), all.mid(100), all + all.left(13)};
    }() << qint64(4);
}

void TestOpenLimit::paragraphsCountTheCommonerLineEnd()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(qint64, paragraphs);
    OpenLimit::ParagraphCount count;
    for (const QByteArray &piece : pieces)
        count.add(piece);
    QCOMPARE(count.paragraphs(), paragraphs);
}

VELMORATH_TEST_MAIN(TestOpenLimit)
#include "tst_openlimit.moc"
