// The bytes Save writes for a text, taken from the text's document and from
// a text store holding the same text, whole or counted first and then
// handed over in pieces.
#include "TestSupport.h"

#include "textarea/SaveBytes.h"
#include "textarea/TextStore.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace velmorath;

class TestSaveBytes : public QObject {
    Q_OBJECT
private slots:
    void paragraphsBecomeBytes_data();
    void paragraphsBecomeBytes();
    void firstCharacterWithoutAByteStopsIt_data();
    void firstCharacterWithoutAByteStopsIt();
    void anOpenedFileIsWrittenBack();
    void progressEveryFourThousandParagraphs();
    void longTextComesInPiecesUntilRefused();
};

namespace {

// What Save wrote when the text lived in a QTextDocument, the reference the
// store's bytes are held to: its blocks encoded one by one.
DocumentCodec::Encoder encodeForSave(const QTextDocument &document,
                                     const std::function<void(int position)> &progress = {})
{
    DocumentCodec::Encoder encoder(document.characterCount());
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            encoder.lineEnd();
        if (!encoder.feed(block.text()))
            break;
        if (++count % 4096 == 0 && progress)
            progress(block.position());
    }
    return encoder;
}

// The pieces a store's save hands over, joined, and how many there were.
QByteArray produced(const TextStore &store, int *pieces = nullptr)
{
    QByteArray bytes;
    int count = 0;
    const bool done = produceForSave(store, [&](QByteArrayView piece) {
        bytes.append(piece);
        ++count;
        return true;
    });
    if (pieces)
        *pieces = count;
    return done ? bytes : QByteArray("(stopped)");
}

} // namespace

void TestSaveBytes::paragraphsBecomeBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("one line") << "carta" << QByteArray("carta");
    QTest::newRow("CR LF between lines, none after the last")
        << "a\nb\nc" << QByteArray("a\r\nb\r\nc");
    QTest::newRow("empty last paragraph") << "fim\n" << QByteArray("fim\r\n");
    QTest::newRow("empty lines") << "\n\n" << QByteArray("\r\n\r\n");
    QTest::newRow("Windows-1252") << QString::fromUtf8("ação €\u2014")
                                  << QByteArray("a\xe7\xe3o \x80\x97");
    QTest::newRow("NUL and the undefined bytes")
        << QString(QChar(0)) + QChar(0x81) + QChar(0x9d) << QByteArray("\x00\x81\x9d", 3);
    QTest::newRow("tab") << "a\tb" << QByteArray("a\tb");
    // A line separator typed within a paragraph (Shift+Enter) is a line end.
    QTest::newRow("line separator")
        << QString::fromUtf8("um\u2028dois") << QByteArray("um\r\ndois");
}

void TestSaveBytes::paragraphsBecomeBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QTextDocument document;
    document.setPlainText(text);
    DocumentCodec::Encoder encoder = encodeForSave(document);
    QVERIFY(!encoder.problem());
    QCOMPARE(encoder.finish(), bytes);
    DocumentCodec::Encoder fromStore = encodeForSave(TextStore(text));
    QVERIFY(!fromStore.problem());
    QCOMPARE(fromStore.finish(), bytes);
    const SaveMeasure measure = measureForSave(TextStore(text));
    QVERIFY(!measure.problem);
    QCOMPARE(measure.bytes, qint64(bytes.size()));
    QCOMPARE(produced(TextStore(text)), bytes);
}

// A file opened and saved untouched is written back as it was read, though
// it is read in pieces cut anywhere (a CR LF pair among them).
void TestSaveBytes::anOpenedFileIsWrittenBack()
{
    const QByteArray file("um\r\ndois\r\n\r\ntr\xeas\r\n");
    for (qsizetype cut = 0; cut <= file.size(); ++cut) {
        const TextStore store(QList<QByteArray>{file.left(cut), file.mid(cut)});
        DocumentCodec::Encoder encoder = encodeForSave(store);
        QCOMPARE(encoder.finish(), file);
        QCOMPARE(measureForSave(store).bytes, qint64(file.size()));
        QCOMPARE(produced(store), file);
    }
}

void TestSaveBytes::firstCharacterWithoutAByteStopsIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("character");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::newRow("first line") << QString::fromUtf8("ab\u0100c") << 0x100 << 1 << 3;
    QTest::newRow("third paragraph")
        << QString::fromUtf8("um\ndois\ntr\u00eas \u4e09 e \u56db") << 0x4e09 << 3 << 6;
    QTest::newRow("after a line separator")
        << QString::fromUtf8("um\u2028\u03a9") << 0x3a9 << 2 << 1;
    QTest::newRow("surrogate pair is one column")
        << QString::fromUtf8("\U0001F600x\n") << 0x1f600 << 1 << 1;
}

void TestSaveBytes::firstCharacterWithoutAByteStopsIt()
{
    QFETCH(QString, text);
    QFETCH(int, character);
    QFETCH(int, line);
    QFETCH(int, column);
    QTextDocument document;
    document.setPlainText(text);
    for (DocumentCodec::Encoder encoder :
         {encodeForSave(document), encodeForSave(TextStore(text))}) {
        QVERIFY(encoder.problem());
        QCOMPARE(int(encoder.problem()->character), character);
        QCOMPARE(int(encoder.problem()->line), line);
        QCOMPARE(int(encoder.problem()->column), column);
        QCOMPARE(encoder.finish(), QByteArray());
    }
    const SaveMeasure measure = measureForSave(TextStore(text));
    QVERIFY(measure.problem);
    QCOMPARE(int(measure.problem->character), character);
    QCOMPARE(int(measure.problem->line), line);
    QCOMPARE(int(measure.problem->column), column);
    QCOMPARE(measure.bytes, qint64(0));
    QCOMPARE(produced(TextStore(text)), QByteArray("(stopped)"));
}

// Long saves move their progress bar: the position of every 4,096th
// paragraph, nothing more often.
void TestSaveBytes::progressEveryFourThousandParagraphs()
{
    QTextDocument document;
    // 10,000 paragraphs of "ab": each takes three positions.
    document.setPlainText(QStringLiteral("ab\n").repeated(9999) + QStringLiteral("ab"));
    QList<int> heard;
    DocumentCodec::Encoder encoder =
        encodeForSave(document, [&](int position) { heard.append(position); });
    QCOMPARE(heard, (QList<int>{4095 * 3, 8191 * 3}));
    QCOMPARE(encoder.finish().size(), 10000 * 4 - 2);
    QList<qsizetype> fromStore;
    DocumentCodec::Encoder storeEncoder = encodeForSave(
        TextStore(document.toPlainText()), [&](qsizetype position) { fromStore.append(position); });
    QCOMPARE(fromStore, (QList<qsizetype>{4095 * 3, 8191 * 3}));
    QCOMPARE(storeEncoder.finish().size(), 10000 * 4 - 2);
    // Both passes of a save move the bar alike.
    const TextStore store(document.toPlainText());
    QList<qsizetype> measuring, producing;
    measureForSave(store, [&](qsizetype position) { measuring.append(position); });
    produceForSave(
        store, [](QByteArrayView) { return true; },
        [&](qsizetype position) { producing.append(position); });
    QCOMPARE(measuring, (QList<qsizetype>{4095 * 3, 8191 * 3}));
    QCOMPARE(producing, (QList<qsizetype>{4095 * 3, 8191 * 3}));
}

// Three and a half megabytes of text come in pieces of about a megabyte,
// whole; a sink that refuses a piece hears of no more.
void TestSaveBytes::longTextComesInPiecesUntilRefused()
{
    const QString line = QString::fromUtf8("caf\u00e9 com a\u00e7\u00facar\n"); // 16 characters
    const TextStore store(line.repeated(224 * 1024) + QStringLiteral("fim"));
    const QByteArray expected =
        QByteArray("caf\351 com a\347\372car\r\n").repeated(224 * 1024) + "fim";
    QCOMPARE(measureForSave(store).bytes, qint64(17 * 224 * 1024 + 3));
    int pieces = 0;
    QCOMPARE(produced(store, &pieces), expected);
    QCOMPARE(pieces, 4);
    int heard = 0;
    QVERIFY(!produceForSave(store, [&](QByteArrayView piece) {
        ++heard;
        return piece.size() < 1024 * 1024;
    }));
    QCOMPARE(heard, 1);
}

VELMORATH_TEST_MAIN(TestSaveBytes)
#include "tst_savebytes.moc"
