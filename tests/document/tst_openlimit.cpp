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

VELMORATH_TEST_MAIN(TestOpenLimit)
#include "tst_openlimit.moc"
