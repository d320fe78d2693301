// The document format: Windows-1252 both ways, line ends, and refusal of
// characters the code page cannot hold.
#include "TestSupport.h"
#include "document/DocumentCodec.h"

using velmorath::DocumentCodec;

// Feeds DocumentCodec bytes and strings directly, without a window. Decoding turns each kind of
// line end into '\n' and encoding writes CR LF, so a file with lone ends is not written back as it
// was. encode gives back nothing on success and otherwise the refused character with its line and
// column, both from 1. The last test takes the results for whole texts as the reference for the
// same texts fed in pieces.
class TestCodec : public QObject {
    Q_OBJECT
private slots:
    void everyByteSurvivesRoundTrip();
    void lineEnds_data();
    void lineEnds();
    void crLfSplitBetweenPieces();
    void codePageTable_data();
    void codePageTable();
    void unrepresentableCharacterIsLocated_data();
    void unrepresentableCharacterIsLocated();
    void piecesEncodeLikeTheWhole_data();
    void piecesEncodeLikeTheWhole();
};

void TestCodec::everyByteSurvivesRoundTrip()
{
    // Every byte but the line-end ones, which come as one CR LF pair.
    QByteArray bytes;
    for (int b = 0x00; b <= 0xFF; ++b) {
        if (b != '\r' && b != '\n')
            bytes.append(char(b));
        if (b == 0x7F)
            bytes.append("\r\n");
    }
    const QString text = DocumentCodec::decode(bytes);
    // 254 single bytes and the CR LF pair make 256 bytes; the pair becomes one character, so the
    // text has 255.
    QCOMPARE(text.size(), bytes.size() - 1);
    QByteArray written;
    QVERIFY(!DocumentCodec::encode(text, written));
    QCOMPARE(written, bytes);
}

void TestCodec::lineEnds_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("writtenBack");
    QTest::newRow("CR LF") << QByteArray("a\r\nb") << QString("a\nb") << QByteArray("a\r\nb");
    QTest::newRow("lone LF") << QByteArray("a\nb") << QString("a\nb") << QByteArray("a\r\nb");
    QTest::newRow("lone CR") << QByteArray("a\rb") << QString("a\nb") << QByteArray("a\r\nb");
    // The pair counts only in the order CR LF: here LF ends one line and the CR after it another.
    // In CR CR LF below, the first CR stands alone and the other two form the pair.
    QTest::newRow("LF CR is two ends")
        << QByteArray("a\n\rb") << QString("a\n\nb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QString("a\n\nb")
                              << QByteArray("a\r\n\r\nb");
    QTest::newRow("final CR LF") << QByteArray("a\r\n") << QString("a\n") << QByteArray("a\r\n");
    QTest::newRow("empty") << QByteArray() << QString() << QByteArray();
}

void TestCodec::lineEnds()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QByteArray, writtenBack);
    QCOMPARE(DocumentCodec::decode(file), text);
    // Encodes the expected text, not the decoded one, so that each direction is judged by itself.
    QByteArray written;
    QVERIFY(!DocumentCodec::encode(text, written));
    QCOMPARE(written, writtenBack);
}

void TestCodec::crLfSplitBetweenPieces()
{
    DocumentCodec::Decoder decoder;
    // The CR at the end of this piece and the LF that opens the next are one line end. The second
    // piece's CR is followed by "c" and ends a line alone, so three lines come out.
    decoder.feed("a\r", 2);
    decoder.feed("\nb\r", 3);
    decoder.feed("c", 1);
    QCOMPARE(decoder.finish(), QString("a\nb\nc"));
}

void TestCodec::codePageTable_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");
    QTest::newRow("euro") << 0x80 << 0x20AC;
    // The five bytes without a character in the code page map to the code point of the same
    // number, both ways, which lets them survive the round trip.
    QTest::newRow("undefined 81") << 0x81 << 0x81;
    QTest::newRow("undefined 8D") << 0x8D << 0x8D;
    QTest::newRow("undefined 8F") << 0x8F << 0x8F;
    QTest::newRow("undefined 90") << 0x90 << 0x90;
    QTest::newRow("undefined 9D") << 0x9D << 0x9D;
    QTest::newRow("left double quote") << 0x93 << 0x201C;
    QTest::newRow("y diaeresis 9F") << 0x9F << 0x178;
    QTest::newRow("no-break space") << 0xA0 << 0xA0;
    QTest::newRow("c cedilla") << 0xE7 << 0xE7;
    QTest::newRow("null") << 0x00 << 0x00;
}

void TestCodec::codePageTable()
{
    QFETCH(int, byte);
    QFETCH(int, codePoint);
    QCOMPARE(int(DocumentCodec::charOf(uchar(byte))), codePoint);
    QCOMPARE(DocumentCodec::byteOf(char32_t(codePoint)), byte);
}

void TestCodec::unrepresentableCharacterIsLocated_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("character");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    // The column counts characters from the line's start: "olá " takes 1 to 4, the emoji 5.
    QTest::newRow("emoji after accents")
        << QString::fromUtf8("ação\nolá 😀 fim") << 0x1F600u << 2 << 5;
    QTest::newRow("Chinese first") << QString::fromUtf8("中文") << 0x4E2Du << 1 << 1;
    QTest::newRow("after an emoji pair")
        << QString::fromUtf8("\xF0\x9F\x98\x80") << 0x1F600u << 1 << 1;
    // Byte 0x80 is the euro sign, so U+0080 has no byte of its own, unlike U+0081.
    QTest::newRow("C1 control not in the page") << QString(QChar(0x80)) << 0x80u << 1 << 1;
    QTest::newRow("third paragraph")
        << QString::fromUtf8("a") + QChar(0x2029) + "b\nxyz" + QChar(0x3A9) << 0x3A9u << 3 << 4;
}

void TestCodec::unrepresentableCharacterIsLocated()
{
    QFETCH(QString, text);
    QFETCH(uint, character);
    QFETCH(int, line);
    QFETCH(int, column);
    QByteArray written("untouched");
    const auto bad = DocumentCodec::encode(text, written);
    QVERIFY(bad);
    QCOMPARE(uint(bad->character), character);
    QCOMPARE(int(bad->line), line);
    QCOMPARE(int(bad->column), column);
}

void TestCodec::piecesEncodeLikeTheWhole_data()
{
    unrepresentableCharacterIsLocated_data();
    // The last three values are only fillers: the pieces test fetches the text alone.
    QTest::newRow("all encodable") << QString::fromUtf8("ação\nolá\r\u2028fim €") << 0u << 0 << 0;
}

// A document is encoded paragraph by paragraph, or in any other pieces: the
// bytes and the place of a refused character must not depend on the cut.
void TestCodec::piecesEncodeLikeTheWhole()
{
    QFETCH(QString, text);
    QByteArray whole;
    const auto wholeProblem = DocumentCodec::encode(text, whole);
    // Tries each piece length from one UTF-16 unit to the whole text. In "emoji after accents" the
    // pair is units 9 and 10, so cuts of 1, 2, 5 and 10 part it.
    for (int cut = 1; cut <= text.size(); ++cut) {
        DocumentCodec::Encoder encoder(2);
        for (int at = 0; at < text.size(); at += cut)
            encoder.feed(QStringView(text).mid(at, cut));
        const QByteArray pieces = encoder.finish();
        QCOMPARE(pieces, whole);
        QCOMPARE(bool(encoder.problem()), bool(wholeProblem));
        // A cut between the halves of a pair still names the same place.
        if (wholeProblem) {
            QCOMPARE(encoder.problem()->line, wholeProblem->line);
            QCOMPARE(encoder.problem()->column, wholeProblem->column);
        }
    }
}

VELMORATH_TEST_MAIN(TestCodec)
#include "tst_codec.moc"
