// The face and size lookup tables behind the two pickers.
#include "TestSupport.h"
#include "formatting/FontTables.h"

#include <QTest>

using namespace velmorath;

// Checks FontTables directly, without a window: first the rows and their order, then the two
// lookups with texts that match and texts that nearly do. Both lookups take a text only when it
// equals a row exactly, and return an empty optional otherwise, which the tests turn into an empty
// face or 0 points.
class TestFormatTables : public QObject {
    Q_OBJECT
private slots:
    void tablesHaveTheirRowsInOrder();
    void faceLookup_data();
    void faceLookup();
    void sizeLookup_data();
    void sizeLookup();
};

void TestFormatTables::tablesHaveTheirRowsInOrder()
{
    const QStringList names = FontTables::faceDisplayNames();
    QCOMPARE(names.size(), 25);
    QCOMPARE(names.first(), QStringLiteral("Algerian"));
    // The misspelling belongs to the table: faceLookup expects this spelling to match and "Courier
    // New (Ocidental)" not to.
    QCOMPARE(names.at(8), QStringLiteral("Corrier New (Ocidental)"));
    QCOMPARE(names.last(), QStringLiteral("WingDings 3"));
    // A set drops duplicates, so a size of 25 again means that no display name occurs twice and a
    // text can match one row at most.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 25);

    // The order counts too: the size picker's tests rely on entry 0 being 8 and entry 20 being 72.
    QCOMPARE(FontTables::sizeTexts(),
             QStringList({"8",  "9",  "10", "11", "12", "13", "14", "16", "18", "20", "22",
                          "24", "30", "32", "36", "42", "48", "54", "60", "66", "72"}));
}

void TestFormatTables::faceLookup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("face"); // empty: no row matches

    QTest::newRow("first row") << "Algerian"
                               << "Algerian";
    // The display name and the face it sets are separate values; the suffix is shown to the user
    // but is not part of the family name.
    QTest::newRow("western suffix dropped") << "Arial (Ocidental)"
                                            << "Arial";
    QTest::newRow("misspelt courier kept") << "Corrier New (Ocidental)"
                                           << "Corrier New";
    QTest::newRow("bold tahoma in portuguese") << "Tahoma Bold"
                                               << "Tahoma Negrito";
    QTest::newRow("last row") << "WingDings 3"
                              << "WingDings 3";
    // Only display names are searched. "Arial" is the face of the row "Arial (Ocidental)", but no
    // row is displayed that way.
    QTest::newRow("face name of a suffixed row") << "Arial"
                                                 << "";
    QTest::newRow("corrected spelling") << "Courier New (Ocidental)"
                                        << "";
    QTest::newRow("lower case") << "tahoma bold"
                                << "";
    QTest::newRow("upper case") << "WINGDINGS"
                                << "";
    QTest::newRow("leading blank") << " Tahoma"
                                   << "";
    QTest::newRow("trailing blank") << "Tahoma "
                                    << "";
    // With its blank this is the start of "WingDings 3", yet neither that row nor "WingDings"
    // equals it.
    QTest::newRow("prefix of a name") << "WingDings "
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("installed family") << "DejaVu Sans"
                                      << "";
}

void TestFormatTables::faceLookup()
{
    QFETCH(QString, text);
    QFETCH(QString, face);
    const auto found = FontTables::faceFor(text);
    // A null QString compares equal to an empty one, so the rows that expect "" pass when nothing
    // is found.
    QCOMPARE(found.value_or(QString()), face);
}

void TestFormatTables::sizeLookup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("points"); // 0: no row matches

    QTest::newRow("smallest") << "8" << 8;
    QTest::newRow("twelve") << "12" << 12;
    QTest::newRow("largest") << "72" << 72;
    // Falls between the neighbouring rows 14 and 16; the lookup does not round to either.
    QTest::newRow("not in the table") << "15" << 0;
    // Sizes are compared as text, not as numbers: "08", "8.0" and "+8" all mean 8 but differ from
    // the row "8".
    QTest::newRow("leading zero") << "08" << 0;
    QTest::newRow("leading blank") << " 8" << 0;
    QTest::newRow("trailing blank") << "8 " << 0;
    // Starting with the row "12" is not enough for a match.
    QTest::newRow("too large") << "120" << 0;
    QTest::newRow("decimal") << "8.0" << 0;
    QTest::newRow("plus sign") << "+8" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestFormatTables::sizeLookup()
{
    QFETCH(QString, text);
    QFETCH(int, points);
    // No row has size 0, so 0 can stand for no match.
    QCOMPARE(FontTables::pointsFor(text).value_or(0), points);
}

VELMORATH_TEST_MAIN(TestFormatTables)
#include "tst_format_tables.moc"
