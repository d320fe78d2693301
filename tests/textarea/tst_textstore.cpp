// The text store: a file's bytes read as the codec reads them, positions and
// paragraphs as QTextEdit counts them, and edits against a plain string.
#include "TestSupport.h"
#include "document/DocumentCodec.h"
#include "textarea/TextStore.h"

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using velmorath::DocumentCodec;
using velmorath::TextStore;

using Starts = QList<qsizetype>;

namespace {

// Every query of the store against the text and paragraph starts expected.
void verifyStore(const TextStore &store, const QString &text, const Starts &starts)
{
    // QCOMPARE returns only from this helper when it fails, so the calling test carries on.
    // Callers that loop look at QTest::currentTestFailed() after each call.
    QCOMPARE(store.length(), text.size());
    QCOMPARE(store.text(), text);
    QCOMPARE(store.paragraphCount(), starts.size());
    for (qsizetype i = 0; i < starts.size(); ++i) {
        QCOMPARE(store.paragraphStart(i), starts[i]);
        // A paragraph's length leaves out the break that ends it; the last one runs to the end of
        // the text. For "ab\ncd" with starts {0, 3}, paragraph 0 ends at 3 - 1 = 2 and paragraph 1
        // at 5, so both have length 2.
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] - 1 : text.size();
        QCOMPARE(store.paragraphLength(i), end - starts[i]);
    }
    qsizetype paragraph = 0;
    // The position after the last character counts too: a cursor can stand there, so paragraphAt()
    // must answer for it, while at() is asked only about positions that hold a character. Since
    // starts ascend, the expected paragraph only moves forward. A break belongs to the paragraph
    // it ends: in "ab\ncd" position 2 is in paragraph 0 and position 3 in paragraph 1.
    for (qsizetype position = 0; position <= text.size(); ++position) {
        while (paragraph + 1 < starts.size() && starts[paragraph + 1] <= position)
            ++paragraph;
        QCOMPARE(store.paragraphAt(position), paragraph);
        if (position < text.size())
            QCOMPARE(store.at(position), text[position]);
    }
}

// Works out the expected starts from the text alone, independently of the store. Only LF counts,
// so CR, CR LF and U+2029 must have been turned into LF beforehand. Empty text still has one
// paragraph at 0, and a final break opens an empty one at the text's end: "a\n" gives {0, 2}.
Starts startsOf(const QString &text)
{
    Starts starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            starts << i + 1;
    }
    return starts;
}

// Builds text unit by unit, so a NUL can stand anywhere in it; a QString made from a plain char
// literal would stop at the first NUL.
QString chars(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t unit : units)
        text.append(QChar(unit));
    return text;
}

// One edit written as "+position:text" or "-position:count".
void apply(TextStore &store, const QString &step)
{
    // Only the first colon separates, so inserted text may hold colons and line ends of its own.
    // In "+14:D\r\n" the colon is at 3, which gives position 14 and the text "D\r\n"; in "-1:13"
    // the rest is read as a count, so 13 characters go from position 1.
    const qsizetype colon = step.indexOf(u':');
    const qsizetype position = step.mid(1, colon - 1).toLongLong();
    const QString rest = step.mid(colon + 1);
    if (step.startsWith(u'+'))
        store.insert(position, rest);
    else
        store.remove(position, rest.toLongLong());
}

} // namespace

// Checks the store in two ways: fixed tables of files and edits with their expected text and
// starts, and long runs of random edits applied alike to the store and to a plain QString. Qt Test
// calls each private slot as a test and fills its rows from the slot of the same name ending in
// _data, so those names must stay paired.
class TestTextStore : public QObject {
    Q_OBJECT
private slots:
    void loading_data();
    void loading();
    // Shares the rows of loading(), so a row added there is also tried with the file cut in two at
    // each place.
    void loadingInPieces_data() { loading_data(); }
    void loadingInPieces();
    void crLfSplitAcrossManyPieces();
    void edits_data();
    void edits();
    void paragraphsAsQtDocumentMakesThem_data();
    void paragraphsAsQtDocumentMakesThem();
    void sameAsAPlainString_data();
    void sameAsAPlainString();
    void filePiecesArriveWhileEdited_data();
    void filePiecesArriveWhileEdited();
    void visitFeedsTheEncoderTheFileBack();
    void typingAddsNoPieces();
    void memoryBeyondTheBytesIsSmall();
    void spansPutBackWhatWasRemoved_data() { loading_data(); }
    void spansPutBackWhatWasRemoved();
};

// Each row gives a file's bytes, the text they must read as, with each line end turned into one
// LF, and the paragraph starts counted in that text rather than in the bytes.
void TestTextStore::loading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Starts>("starts");
    QTest::newRow("empty") << QByteArray() << QString() << Starts{0};
    QTest::newRow("CR LF") << QByteArray("ab\r\ncd") << QString("ab\ncd") << Starts{0, 3};
    QTest::newRow("lone LF") << QByteArray("ab\ncd") << QString("ab\ncd") << Starts{0, 3};
    QTest::newRow("lone CR") << QByteArray("ab\rcd") << QString("ab\ncd") << Starts{0, 3};
    // Only CR followed by LF is a pair. In the opposite order each is a break of its own, with an
    // empty paragraph between them.
    QTest::newRow("LF CR is two") << QByteArray("a\n\rb") << QString("a\n\nb") << Starts{0, 2, 3};
    // The first CR stands alone and the second pairs with the LF, so the four characters after "a"
    // and before "b" are not three breaks but two.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QString("a\n\nb") << Starts{0, 2, 3};
    QTest::newRow("final CR LF") << QByteArray("a\r\n") << QString("a\n") << Starts{0, 2};
    QTest::newRow("final lone CR") << QByteArray("ab\r") << QString("ab\n") << Starts{0, 3};
    QTest::newRow("leading CR LF") << QByteArray("\r\nx") << QString("\nx") << Starts{0, 1};
    // Two CR LF pairs, one LF and two lone CRs make five breaks out of seven bytes, hence six
    // paragraphs, all empty.
    QTest::newRow("only line ends")
        << QByteArray("\r\n\r\n\n\r\r") << QString("\n\n\n\n\n") << Starts{0, 1, 2, 3, 4, 5};
    // The byte count is given because a QByteArray made from a literal alone ends at the first
    // NUL, which here is the first byte. The bytes with no assigned character keep their own value
    // as the code unit, so none is lost.
    QTest::newRow("NUL and the undefined bytes")
        << QByteArray("\x00\x81\x8D\x8F\x90\x9D", 6)
        << chars({0x0000, 0x0081, 0x008D, 0x008F, 0x0090, 0x009D}) << Starts{0};
    QTest::newRow("high bytes") << QByteArray("\x80\x85\x8A\x91\x99\x9F\xA0\xE7\xFF")
                                << chars({0x20AC, 0x2026, 0x0160, 0x2018, 0x2122, 0x0178, 0x00A0,
                                          0x00E7, 0x00FF})
                                << Starts{0};
    QTest::newRow("tab, VT and FF are characters")
        << QByteArray("\t\x0B\x0C\r\n\x0E") << chars({0x09, 0x0B, 0x0C, u'\n', 0x0E})
        << Starts{0, 4};
    // In the last four bytes a NUL stands between CR and LF and keeps them from pairing, so the
    // file has three breaks: after the characters at 0, 2 and 4.
    QTest::newRow("NUL beside line ends")
        << QByteArray("\x00\r\n\x00\r\x00\n", 7) << chars({0, u'\n', 0, u'\n', 0, u'\n'})
        << Starts{0, 2, 4, 6};
    // Long enough for the word-at-a-time scan, line ends at every offset.
    QTest::newRow("words and line ends")
        << QByteArray("abcdefghij\r\nabcdefg\rabcdefghijklmnopq\nr\r\n\r\n")
        << QString("abcdefghij\nabcdefg\nabcdefghijklmnopq\nr\n\n")
        << Starts{0, 11, 19, 37, 39, 40};
}

void TestTextStore::loading()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(Starts, starts);
    verifyStore(TextStore(file), text, starts);
}

void TestTextStore::loadingInPieces()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    // Cuts at 0 and at the file's size are included, so an empty first or last piece must change
    // nothing.
    QFETCH(Starts, starts);
    // Every cut, a CR LF pair's among them.
    for (qsizetype cut = 0; cut <= file.size(); ++cut) {
        const TextStore store(QList<QByteArray>{file.left(cut), file.mid(cut)});
        verifyStore(store, text, starts);
        // Without this stop, one broken row would go on through the remaining cuts and the warning
        // would no longer name the first that failed.
        if (QTest::currentTestFailed()) {
            qWarning("cut after %lld bytes", qlonglong(cut));
            return;
        }
    }
}

void TestTextStore::crLfSplitAcrossManyPieces()
{
    // The pairs are split between pieces, and one piece is a lone CR that follows another CR. Read
    // as one file this is a, CR LF, b, CR, CR LF, LF, c, CR: one break after "a", three after "b"
    // and one after "c".
    const TextStore store(QList<QByteArray>{"a\r", "\n", "b\r", "\r", "\n", "\n", "c\r"});
    verifyStore(store, "a\nb\n\n\nc\n", Starts{0, 2, 4, 5, 6, 8});
}

// Steps use the form apply() reads, and their positions count characters of the text as it stands
// after the steps before, not bytes of the file.
void TestTextStore::edits_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Starts>("starts");
    // Most rows start from this file, whose text is "ab\ncd": the CR LF is the single character 2,
    // "c" is 3, and 5 is the end.
    const QByteArray file("ab\r\ncd");
    QTest::newRow("insert at start")
        << file << QStringList{"+0:x"} << QString("xab\ncd") << Starts{0, 4};
    QTest::newRow("insert at end")
        << file << QStringList{"+5:x"} << QString("ab\ncdx") << Starts{0, 3};
    QTest::newRow("insert before CR LF")
        << file << QStringList{"+2:x"} << QString("abx\ncd") << Starts{0, 4};
    QTest::newRow("insert after CR LF")
        << file << QStringList{"+3:x"} << QString("ab\nxcd") << Starts{0, 3};
    QTest::newRow("insert a line break")
        << file << QStringList{"+1:\n"} << QString("a\nb\ncd") << Starts{0, 2, 4};
    QTest::newRow("inserted CR LF is one break")
        << file << QStringList{"+1:1\r\n2"} << QString("a1\n2b\ncd") << Starts{0, 3, 6};
    QTest::newRow("inserted lone CR is a break")
        << file << QStringList{"+4:\r"} << QString("ab\nc\nd") << Starts{0, 3, 5};
    QTest::newRow("paragraph separator is a break")
        << file << QStringList{QString("+0:") + QChar(0x2029)} << QString("\nab\ncd")
        << Starts{0, 1, 4};
    // U+2028 is kept as a character and starts no paragraph, unlike U+2029 in the row before,
    // which becomes an LF.
    QTest::newRow("line separator stays in its paragraph")
        << file << QStringList{QString("+1:") + QChar(0x2028)}
        << chars({u'a', 0x2028, u'b', u'\n', u'c', u'd'}) << Starts{0, 4};
    // The emoji takes two UTF-16 units, and lengths and positions count units. These characters
    // have no byte in the file's code page, so the store must hold added text in a wider form than
    // the file's.
    QTest::newRow("characters beyond the code page are kept")
        << file << QStringList{QString::fromUtf8("+3:ção日😀")} << QString::fromUtf8("ab\nção日😀cd")
        << Starts{0, 3};
    QTest::newRow("remove CR LF joins paragraphs")
        << file << QStringList{"-2:1"} << QString("abcd") << Starts{0};
    QTest::newRow("remove across CR LF")
        << file << QStringList{"-1:3"} << QString("ad") << Starts{0};
    QTest::newRow("remove everything") << file << QStringList{"-0:5"} << QString() << Starts{0};
    QTest::newRow("remove lone CR and LF")
        << QByteArray("a\r\nb\rc\nd") << QStringList{"-1:4"} << QString("a\nd") << Starts{0, 2};
    // The lone CR and the LF become neighbours once "b" is gone, yet they were two breaks and must
    // stay two. A store that looked at its bytes afresh after an edit would take them for one CR
    // LF pair.
    QTest::newRow("remove after a lone CR leaves LF after it")
        << QByteArray("a\rb\nc") << QStringList{"-2:1"} << QString("a\n\nc") << Starts{0, 2, 3};
    QTest::newRow("remove a NUL") << QByteArray("a\x00\x81", 3) << QStringList{"-1:1"}
                                  << chars({u'a', 0x81}) << Starts{0};
    QTest::newRow("insert into inserted text")
        << file << QStringList{"+1:xyz", "+2:\n"} << QString("ax\nyzb\ncd") << Starts{0, 3, 7};
    // The three insertions give "onA\nBe\ntwCo\nthD\nree". Removing 13 characters from position 1
    // then crosses file text and added text alike, leaving the "o" before the range and "D\nree"
    // after it.
    QTest::newRow("remove across pieces")
        << QByteArray("one\r\ntwo\r\nthree") << QStringList{"+2:A\nB", "+9:C", "+14:D\r\n", "-1:13"}
        << QString("oD\nree") << Starts{0, 3};
    // The range removed matches the insertion exactly, so the text and starts must be those of the
    // untouched file again.
    QTest::newRow("remove exactly one inserted piece")
        << file << QStringList{"+3:x\ny", "-3:3"} << QString("ab\ncd") << Starts{0, 3};
    // Breaks lie within file pieces, within added text and at the joins between them, so starts
    // have to be summed correctly over many small pieces.
    QTest::newRow("line breaks inside and between pieces")
        << QByteArray("0123\r\n6789") << QStringList{"+2:ab", "+7:cd", "+4:\n", "+9:\n", "+1:\n"}
        << QString("0\n1ab\n23\nc\nd6789") << Starts{0, 2, 6, 9, 11};
    QTest::newRow("remove the last line end")
        << QByteArray("xy\r\n") << QStringList{"+3:z", "-2:1"} << QString("xyz") << Starts{0};
}

void TestTextStore::edits()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(Starts, starts);
    TextStore store(file);
    // The steps are checked only by their final result, so a row should make a wrong intermediate
    // state show in its last text or starts.
    for (const QString &step : steps)
        apply(store, step);
    verifyStore(store, text, starts);
}

// Rows hold only what is typed; the expected result comes from QTextDocument itself when the test
// runs.
void TestTextStore::paragraphsAsQtDocumentMakesThem_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("LF") << QString("one\ntwo\n");
    QTest::newRow("CR LF and lone CR") << QString("one\r\ntwo\rthree\r");
    QTest::newRow("separators") << QString("a") + QChar(0x2029) + "b" + QChar(0x2028) + "c";
    QTest::newRow("CR CR LF, LF CR") << QString("\r\r\nx\n\ry");
}

// What the text area's document makes of the same insertion at the same
// place is the expected value: positions, paragraphs and their text.
void TestTextStore::paragraphsAsQtDocumentMakesThem()
{
    QFETCH(QString, typed);
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("ab\ncd");
    // Position 4 is between "c" and "d" in both texts, since the break counts as one character in
    // the document as well as in the store.
    cursor.setPosition(4);
    cursor.insertText(typed);
    TextStore store(QByteArray("ab\r\ncd"));
    store.insert(4, typed);
    // QTextDocument counts a separator after its last block too, which the store's text does not
    // have. Each block's length includes its separator for the same reason, hence the same - 1
    // below.
    QCOMPARE(store.length(), document.characterCount() - 1);
    QCOMPARE(store.paragraphCount(), document.blockCount());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QCOMPARE(store.paragraphStart(block.blockNumber()), block.position());
        QCOMPARE(store.text(block.position(), block.length() - 1), block.text());
    }
}

// The seeds are fixed so that a failing run repeats exactly. The last row has no file pieces and
// starts from an empty store.
void TestTextStore::sameAsAPlainString_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("filePieces");
    QTest::newRow("from one file") << 7u << 1;
    QTest::newRow("from a file in pieces") << 1234u << 9;
    QTest::newRow("from no file") << 99u << 0;
}

void TestTextStore::sameAsAPlainString()
{
    QFETCH(quint32, seed);
    QFETCH(int, filePieces);
    QRandomGenerator random(seed);
    static const char raw[] = "Linha um\r\nlinha\rdois\n\r\xE7\x80\x00\x81 tr\xEAs\r\n\r\n\r\n"
                              "quatro e \x9D cinco\r\n";
    // The size drops only the terminating NUL; the NUL inside the sample stays.
    const QByteArray bytes(raw, sizeof raw - 1);
    // The codec's reading of the file is the model's start.
    QString model = filePieces ? DocumentCodec::decode(bytes) : QString();
    QList<QByteArray> pieces;
    for (int i = 0; i < filePieces; ++i) {
        // Each piece ends where the next begins, so rounding loses no byte: the 55 bytes in 9
        // pieces are cut at 6, 12, 18 and so on. With no pieces the loop does not run, so nothing
        // is divided by zero.
        const qsizetype from = bytes.size() * i / filePieces;
        pieces << bytes.mid(from, bytes.size() * (i + 1) / filePieces - from);
    }
    TextStore store(pieces);
    // CR and LF are there both singly and as a pair, so a pair can also form from two neighbouring
    // words of one insertion. The emoji is two units long, so a random position may fall between
    // its halves; store and model both work in units.
    const QStringList alphabet{"a",  "b", "ç", "\n", "\r\n", "\r", QString(QChar(0x2029)),
                               "日", "😀", "x", " ",  "é",    "\t", QString(QChar(0x2028))};
    for (int step = 0; step < 3000; ++step) {
        // bounded() excludes its limit, so the + 1 makes the end of the text a possible place.
        const qsizetype position = random.bounded(int(model.size()) + 1);
        // Above 600 units the step always removes, and on empty text it always inserts; otherwise
        // one step in three removes. This keeps the text short enough to compare whole after every
        // step.
        if (model.size() > 600 || (model.size() > 0 && random.bounded(3) == 0)) {
            // The count stays within what follows the position and at 40 or less. It may be 0,
            // which must leave the text alone.
            const qsizetype count =
                random.bounded(int(std::min<qsizetype>(model.size() - position, 40)) + 1);
            store.remove(position, count);
            model.remove(position, count);
        } else {
            QString inserted;
            // One insertion in four may run to 60 words, the rest to 4, so both tiny and longer
            // added runs occur.
            const int words = 1 + random.bounded(random.bounded(4) == 0 ? 60 : 4);
            for (int i = 0; i < words; ++i)
                inserted += alphabet[random.bounded(int(alphabet.size()))];
            QString plain = inserted;
            // CR LF has to be replaced first, or its CR would become a break of its own and the
            // pair would count twice.
            plain.replace("\r\n", "\n").replace(u'\r', u'\n').replace(QChar(0x2029), u'\n');
            // insert() returns the length after line ends are read, not the length passed in:
            // "a\r\nb" gives 3. A caller has to use that value to find where the inserted text
            // ends.
            QCOMPARE(store.insert(position, inserted), plain.size());
            model.insert(position, plain);
        }
        QCOMPARE(store.length(), model.size());
        QCOMPARE(store.text(), model);
        const Starts starts = startsOf(model);
        QCOMPARE(store.paragraphCount(), starts.size());
        for (qsizetype i = 0; i < starts.size(); ++i)
            QCOMPARE(store.paragraphStart(i), starts[i]);
        const qsizetype probe = random.bounded(int(model.size()) + 1);
        // The paragraph's index is the number of breaks before the position, so a position on a
        // break does not count that break.
        QCOMPARE(store.paragraphAt(probe), model.left(probe).count(u'\n'));
        if (probe < model.size())
            QCOMPARE(store.at(probe), model[probe]);
        const qsizetype count = random.bounded(int(model.size() - probe) + 1);
        QCOMPARE(store.text(probe, count), model.mid(probe, count));
    }
    // The loop probes one position a step to stay quick; here every position and paragraph length
    // of the final text is checked.
    verifyStore(store, model, startsOf(model));
}

void TestTextStore::filePiecesArriveWhileEdited_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("editsPerPiece");
    QTest::newRow("no edits") << 5u << 0;
    QTest::newRow("an edit or two between pieces") << 77u << 2;
    QTest::newRow("many edits between pieces") << 2024u << 12;
}

// A file's pieces go in at the end of a text that is edited meanwhile: the
// text reads as the edits and the pieces made it, a CR LF split between two
// pieces is one line end only while the CR still ends the text, and runs
// taken out before a piece came go back from their origins after it.
void TestTextStore::filePiecesArriveWhileEdited()
{
    QFETCH(quint32, seed);
    QFETCH(int, editsPerPiece);
    QRandomGenerator random(seed);
    static const char raw[] = "um\r\ndois\r\r\ntr\xEAs\n\r\x00\x81 quatro\r\n\r\ncinco \x9D\r";
    QByteArray file;
    for (int i = 0; i < 40; ++i)
        file += QByteArray(raw, sizeof raw - 1);
    const QStringList alphabet{"a", "ç", "\n", "\r\n", "\r", "😀", " "};
    for (int round = 0; round < 20; ++round) {
        // Cuts anywhere, a CR LF pair's halves apart among them.
        QList<QByteArray> pieces;
        // Pieces are 1 to 40 bytes and never empty, which the reading of front() and of each
        // piece's last byte relies on. mid() shortens the last one, and the overshoot in the
        // offset then ends the loop.
        for (qsizetype from = 0; from < file.size();) {
            const qsizetype size = 1 + random.bounded(40);
            pieces << file.mid(from, size);
            from += size;
        }
        TextStore store(pieces.front());
        QString model = DocumentCodec::decode(pieces.front());
        // Where the CR ending the file so far is in the text, or -1.
        qsizetype cr = pieces.front().endsWith('\r') ? model.size() - 1 : -1;
        for (qsizetype piece = 1; piece < pieces.size(); ++piece) {
            for (int edit = 0; edit < editsPerPiece; ++edit) {
                const qsizetype at = random.bounded(int(model.size()) + 1);
                if (model.size() > 0 && random.bounded(2) == 0) {
                    const qsizetype count =
                        random.bounded(int(std::min<qsizetype>(model.size() - at, 5)) + 1);
                    store.remove(at, count);
                    model.remove(at, count);
                    // A removal that covers the CR forgets it for good; one wholly before it moves
                    // it back. Removing 2 characters at 3 turns 4 into -1 and 7 into 5.
                    if (cr >= at)
                        cr = cr < at + count ? -1 : cr - count;
                } else {
                    const QString typed = alphabet[random.bounded(int(alphabet.size()))];
                    QString plain = typed;
                    plain.replace("\r\n", "\n").replace(u'\r', u'\n');
                    store.insert(at, typed);
                    model.insert(at, plain);
                    if (cr >= at)
                        cr += plain.size();
                    else if (cr >= 0 && at == model.size() - plain.size())
                        cr = -1; // typed after the CR: it no longer ends the text
                }
            }
            // A run taken out now goes back from its origins once the piece
            // is in.
            const qsizetype from = random.bounded(int(model.size()) + 1);
            const qsizetype count = random.bounded(int(model.size() - from) + 1);
            // The spans are taken before the piece arrives. The piece goes in at the end, so the
            // same range still holds the same characters afterwards and can be removed and put
            // back by the old numbers.
            const std::vector<TextStore::Span> spans = store.spans(from, count);
            const QByteArray &bytes = pieces[piece];
            const qsizetype before = store.length();
            const qsizetype added = store.appendFilePiece(bytes);
            // The return value is the growth of the text, which can be less than the piece's size:
            // a CR LF inside it adds one character, and an LF that completes a pair adds none.
            QCOMPARE(added, store.length() - before);
            const bool joined = cr == model.size() - 1 && bytes.startsWith('\n');
            // A joined LF belongs to the break the CR already made: with "a\n" in the model, a
            // piece "\nb" adds just "b".
            model += DocumentCodec::decode(joined ? bytes.mid(1) : bytes);
            cr = bytes.endsWith('\r') ? model.size() - 1 : -1;
            QCOMPARE(store.text(), model);
            // Taking the run out and putting it back leaves the model and the CR's place
            // unchanged. So when the run includes the CR at the end of the text, an LF opening the
            // next piece is still expected to pair with it.
            store.remove(from, count);
            qsizetype at = from;
            for (const TextStore::Span &span : spans) {
                store.insertSpan(at, span);
                // Each span goes in after the one before it; without the advance they would come
                // back in reverse order.
                at += span.length;
            }
            QCOMPARE(store.text(), model);
        }
        verifyStore(store, model, startsOf(model));
    }
}

void TestTextStore::visitFeedsTheEncoderTheFileBack()
{
    // A file of many runs' worth: 120 lines of 300 characters.
    QByteArray file;
    // The text has 303 units a line and 36,360 in all, so at 16,384 units a run at most, it cannot
    // be visited in fewer than three.
    for (int line = 0; line < 120; ++line)
        file += QByteArray(300, char('a' + line % 26)) + "\xE7\x80\r\n";
    TextStore store(file);
    // Adding four characters and removing them leaves the text as it was but makes the store join
    // runs around the place of the edit. The encoder must still give the file's exact bytes, with
    // each break written as CR LF.
    store.insert(100, QString::fromUtf8("ção\n"));
    store.remove(100, 4);
    DocumentCodec::Encoder encoder(store.length());
    qsizetype longest = 0;
    store.visit([&](QStringView run) {
        longest = std::max(longest, run.size());
        encoder.feed(run);
    });
    QCOMPARE(encoder.finish(), file);
    QVERIFY(longest <= 16384);

    // Part of the text, from the middle of a line to the middle of another.
    QString part;
    // The second number is a count, not an end position: 10 "a", "ç€" and a break, 300 "b", "ç€"
    // and a break, then 4 "c" make 320.
    store.visit(290, 320, [&](QStringView run) { part += run; });
    QCOMPARE(part, QString(10, u'a') + QString::fromUtf8("ç€\n") + QString(300, u'b') +
                       QString::fromUtf8("ç€\n") + QString(4, u'c'));
}

void TestTextStore::typingAddsNoPieces()
{
    TextStore store(QByteArray("first line\r\nsecond line\r\n"));
    // Position 16 lies between "secon" and "d", and each insertion lands right behind the last, as
    // typing does. Every fiftieth is a break, 20 in all.
    for (int i = 0; i < 1000; ++i)
        store.insert(16 + i, i % 50 == 49 ? QStringView(u"\n") : QStringView(u"k"));
    // The file's piece cut in two around one piece of typed text.
    QCOMPARE(store.pieceCount(), 3);
    QCOMPARE(store.paragraphCount(), 3 + 20);
    // "secon", 49 letters and a break from position 11.
    QCOMPARE(store.paragraphStart(2), 66);
}

void TestTextStore::memoryBeyondTheBytesIsSmall()
{
    // A megabyte of 100-character lines: the store keeps the bytes as they
    // are; an index of line ends is eight bytes a line, 8% here.
    QByteArray file;
    // Whole lines are added until the size is reached, so the file is an exact multiple of 102
    // bytes. Each line is 101 characters of text, since its CR LF counts as one.
    while (file.size() < 1 << 20)
        file += QByteArray(100, 'x') + "\r\n";
    const TextStore store(file);
    QCOMPARE(store.length(), file.size() / 102 * 101);
    // The limit is a tenth of the file, so the figure returned has to leave out the file's own
    // bytes.
    QVERIFY2(store.memoryBytes() < file.size() / 10,
             qPrintable(QString::number(store.memoryBytes())));
}

// Text removed and put back from its spans, where it was or elsewhere,
// reads as the same text and paragraphs, for a file read in pieces cut
// anywhere (a CR LF pair's halves apart among them).
void TestTextStore::spansPutBackWhatWasRemoved()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    for (qsizetype cut = 0; cut <= file.size(); ++cut) {
        TextStore store(QList<QByteArray>{file.left(cut), file.mid(cut)});
        // The file's characters are origins 0 on, the added text's next.
        const qsizetype length = store.length();
        // One span must cover the file's whole text even though it came in two pieces, because its
        // origins run on without a gap. An empty file has no run to ask for.
        if (length > 0)
            QCOMPARE(store.spans(0, length).size(), size_t(1));
        QCOMPARE(store.nextOrigin(), length);
        store.insert(length, u"xy");
        QCOMPARE(store.spans(length, 2).front().origin, length);
        QString model = text + "xy";
        for (qsizetype from = 0; from < model.size(); ++from) {
            // Counts go up by two, so only odd ones are tried, which halves the work of this
            // nested loop.
            for (qsizetype count = 1; from + count <= model.size(); count += 2) {
                const std::vector<TextStore::Span> spans = store.spans(from, count);
                store.remove(from, count);
                // Put back at the start, then moved back where it was.
                qsizetype at = 0;
                for (const TextStore::Span &span : spans) {
                    store.insertSpan(at, span);
                    at += span.length;
                }
                // The expected text is the run, then what stood before it, then what followed it.
                // With "abcxy", from 1 and count 3 this is "bcx" + "a" + "y".
                const QString moved =
                    model.mid(from, count) + model.left(from) + model.mid(from + count);
                QCOMPARE(store.text(), moved);
                QCOMPARE(store.paragraphCount(), startsOf(moved).size());
                // The copy at the start goes out before the same spans are used a second time, so
                // spans must stay usable after their text is removed, and more than once.
                store.remove(0, count);
                at = from;
                for (const TextStore::Span &span : spans) {
                    store.insertSpan(at, span);
                    at += span.length;
                }
                // The store holds the original text again here, which the next round of the loop
                // counts on.
                verifyStore(store, model, startsOf(model));
                if (QTest::currentTestFailed()) {
                    qWarning("cut %lld, from %lld, count %lld", qlonglong(cut), qlonglong(from),
                             qlonglong(count));
                    return;
                }
            }
        }
    }
}

VELMORATH_TEST_MAIN(TestTextStore)
#include "tst_textstore.moc"
