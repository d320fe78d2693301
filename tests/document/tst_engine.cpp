// The text area's layout engine against Qt's own document layout: the same
// rows, the same breaks and the same caret line and column everywhere, for
// the same font and width, before and after edits, resizes and font changes.
#include "TestSupport.h"
#include "document/DisplayLineIndex.h"
#include "document/RowBreaker.h"
#include "document/ScreenLayout.h"
#include "formatting/FontTables.h"

#include <QAbstractTextDocumentLayout>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

using namespace velmorath;

namespace {

// One paragraph's rows as text offsets where each row starts.
QList<int> rowStarts(const QTextBlock &block)
{
    // A paragraph that has not been laid out has a line count of 0 and gives an empty list here,
    // so the caller must have its layout done first; sameRows() does that with
    // blockBoundingRect().
    QList<int> starts;
    const QTextLayout *layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i)
        starts << layout->lineAt(i).textStart();
    return starts;
}

QString describe(const QTextBlock &block)
{
    // The text ends up in a failure message that is passed on as a C string, which a NUL would cut
    // short; hence the '0' in its place. Sixty characters keep paragraphs of many thousands
    // readable.
    QString text = block.text().left(60);
    text.replace(QChar(0), QLatin1Char('0'));
    return QStringLiteral("paragraph %1 \"%2\"").arg(block.blockNumber()).arg(text);
}

// A document under the engine and its twin under Qt's standard layout.
class Twins {
public:
    // longParagraph: from how many characters a paragraph is long, kept as
    // row starts and laid out a row at a time.
    Twins(const QFont &font, qreal width, int longParagraph = ScreenLayout::DefaultLongParagraph)
    {
        // The document owns the layout once it is set, so nothing here deletes it. The threshold
        // goes in while the document is still empty, so the first text already meets the right
        // kind of row keeping.
        auto *layout = new ScreenLayout(&engine);
        engine.setDocumentLayout(layout);
        layout->setLongParagraph(longParagraph);
        setFont(font);
        setWidth(width);
    }
    // The cast holds because the constructor installs a ScreenLayout on this document and nothing
    // in this class replaces it.
    ScreenLayout *layout() { return static_cast<ScreenLayout *>(engine.documentLayout()); }
    void setFont(const QFont &font)
    {
        // Both documents get the font through the same engineFont() call, so a difference in rows
        // comes from the layouts and not from two fonts.
        engine.setDefaultFont(RowBreaker::engineFont(font));
        reference.setDefaultFont(RowBreaker::engineFont(font));
    }
    void setWidth(qreal width)
    {
        engine.setTextWidth(width);
        reference.setTextWidth(width);
    }
    void setText(const QString &text)
    {
        // Setting plain text also clears the undo history, on both sides alike, so what undo() can
        // take back afterwards is just the edits made through replace() and align().
        engine.setPlainText(text);
        reference.setPlainText(text);
    }
    // The same edit on both: replace [from, to) by text.
    void replace(int from, int to, const QString &text)
    {
        // Each document needs a cursor of its own. Inserting over a selection removes and inserts
        // as one undo step, which keeps the undo histories of both in step; an empty text with a
        // selection is a plain removal, and without one it changes nothing.
        for (QTextDocument *doc : {&engine, &reference}) {
            QTextCursor cursor(doc);
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            cursor.insertText(text);
        }
    }
    // The paragraph must exist already, so call this after setText(). Merging touches the
    // alignment alone and leaves the rest of the paragraph's format as it was.
    void align(int blockNumber, Qt::Alignment alignment)
    {
        for (QTextDocument *doc : {&engine, &reference}) {
            QTextCursor cursor(doc->findBlockByNumber(blockNumber));
            QTextBlockFormat format;
            format.setAlignment(alignment);
            cursor.mergeBlockFormat(format);
        }
    }

    // Rows of every paragraph, the engine's count, its layout and Qt's.
    bool sameRows(QString *difference)
    {
        // Counted before anything is laid out: a layout that disagreed with
        // its count would correct the count.
        QList<int> counted;
        for (QTextBlock block = engine.begin(); block.isValid(); block = block.next())
            counted << block.lineCount();
        QTextBlock mine = engine.begin();
        QTextBlock theirs = reference.begin();
        int line = 0;
        // The running sum of Qt's row counts is the number the engine must give as the next
        // paragraph's first row: paragraphs of 3, 1 and 2 rows must start at rows 0, 3 and 4, and
        // the total must be 6.
        for (; mine.isValid() && theirs.isValid(); mine = mine.next(), theirs = theirs.next()) {
            // Qt lays a document out lazily; asking for the rectangle forces the layout up to this
            // paragraph. Without it the paragraph could still have no lines to compare with.
            reference.documentLayout()->blockBoundingRect(theirs);
            // The starts are asked of the engine's layout and not read from the paragraph's
            // QTextLayout, which stays without lines for a paragraph kept as row starts.
            const std::vector<int> laidOut = layout()->rowStarts(mine);
            const QList<int> myStarts(laidOut.begin(), laidOut.end());
            // Four things must agree: the first row with the sum so far, the count from before
            // layout with the one after it, that count with the number of starts, and the starts
            // themselves with Qt's.
            if (mine.firstLineNumber() != line || counted[mine.blockNumber()] != mine.lineCount() ||
                mine.lineCount() != myStarts.size() || myStarts != rowStarts(theirs)) {
                *difference = QStringLiteral("%1: first row %2 (expected %3), counted %4, laid "
                                             "out %5, starts %6, Qt's %7")
                                  .arg(describe(theirs))
                                  .arg(mine.firstLineNumber())
                                  .arg(line)
                                  .arg(counted[mine.blockNumber()])
                                  .arg(myStarts.size())
                                  .arg(toText(myStarts), toText(rowStarts(theirs)));
                return false;
            }
            line += theirs.layout()->lineCount();
        }
        // The total is asked for separately, since a layout may hold right numbers for each
        // paragraph and still a stale sum.
        if (layout()->totalRows() != line) {
            *difference =
                QStringLiteral("%1 rows in all, Qt has %2").arg(layout()->totalRows()).arg(line);
            return false;
        }
        return true;
    }

    // The caret indicator's line and column at every position.
    bool sameCaretPlaces(QString *difference)
    {
        // Built anew on each call, so it sees the engine's document as it stands after the last
        // edit. Call sameRows() first where both are wanted: a wrong row shifts the places after
        // it, and its message shows the rows themselves.
        const DisplayLineIndex index(&engine);
        int line = 0;
        for (QTextBlock block = reference.begin(); block.isValid(); block = block.next()) {
            reference.documentLayout()->blockBoundingRect(block);
            const QTextLayout *layout = block.layout();
            // A block's length counts its paragraph separator, so the last value is the caret
            // position behind the final character. An empty paragraph has length 1 and is checked
            // once, at 0.
            for (int at = 0; at < block.length(); ++at) {
                // A position where a row breaks belongs to the row that starts there. With rows
                // starting at 0 and 12, position 11 is row 0, column 11, and position 12 is row 1,
                // column 0.
                const QTextLine row = layout->lineForTextPosition(at);
                const int expectedLine = line + row.lineNumber();
                const int expectedColumn = at - row.textStart();
                const auto place = index.positionOf(block.position() + at);
                if (place.line != expectedLine || place.column != expectedColumn) {
                    *difference = QStringLiteral("at %1: line %2 column %3, Qt's %4 %5")
                                      .arg(block.position() + at)
                                      .arg(place.line)
                                      .arg(place.column)
                                      .arg(expectedLine)
                                      .arg(expectedColumn);
                    return false;
                }
            }
            line += layout->lineCount();
        }
        return true;
    }

    static QString toText(const QList<int> &numbers)
    {
        QStringList texts;
        for (int n : numbers)
            texts << QString::number(n);
        return texts.join(QLatin1Char(','));
    }

    // Public because tests also edit, undo and query the documents directly. Whatever changes one
    // must change the other in the same way, or the comparisons mean nothing. The reference keeps
    // the standard layout QTextDocument creates for itself.
    QTextDocument engine, reference;
};

QString words(int count, int seed)
{
    // The fixed seed gives the same text on every run, so a failure can be repeated. Each word is
    // one letter repeated 1 to 11 times, the upper bound being exclusive; a count of 0 gives an
    // empty string.
    QRandomGenerator random(seed);
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString(int(random.bounded(1, 12)), QChar(u'a' + random.bounded(26)));
    return list.join(QLatin1Char(' '));
}

// Five code points in the C1 control range, built from UTF-16 so the source encoding has no say in
// them.
const QString Undefined = QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d");

} // namespace

// Qt Test runs the private slots, once for each row added by the slot of the same name ending in
// _data. The two check functions stay out of that section so they are not run as tests; QFETCH
// inside them reads the row of whichever slot called them, which lets two slots share one body.
class TestEngine : public QObject {
    Q_OBJECT
    void checkRowsAgree(int longParagraph);
    void checkEditsKeepAgreeing(int longParagraph);

private slots:
    void rowsAgreeWithQt_data();
    void rowsAgreeWithQt();
    void facesAgreeWithQt_data();
    void facesAgreeWithQt();
    void editsKeepAgreeing_data();
    void editsKeepAgreeing();
    // The same with every paragraph kept as row starts and laid out a row at
    // a time, as long ones are.
    void rowsAgreeInLongParagraphs_data() { rowsAgreeWithQt_data(); }
    // Its data slot forwards to the other test's table, so a row added there is checked with both
    // ways of keeping paragraphs.
    void rowsAgreeInLongParagraphs();
    void editsKeepAgreeingInLongParagraphs_data() { editsKeepAgreeing_data(); }
    void editsKeepAgreeingInLongParagraphs();
    void longParagraphsPlaceLikeShortOnes_data();
    void longParagraphsPlaceLikeShortOnes();
    void editInLongParagraphRebreaksLittle();
    void splitsAndJoinsOfLongParagraphs_data();
    void splitsAndJoinsOfLongParagraphs();
    void rowsOfCharactersWithoutWidthAreCut_data();
    void rowsOfCharactersWithoutWidthAreCut();
    void layoutsFarFromUseAreDropped();
};

// Each row aims at one rule of breaking: where a break is allowed, what is cut when none is, and
// which characters take room at a row's end. The alignment letters apply to paragraphs in order;
// paragraphs beyond the last letter keep the default.
void TestEngine::rowsAgreeWithQt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("alignments"); // one letter a paragraph: L, C, R

    const QString prose =
        QStringLiteral("Era uma vez um editor de texto que abria arquivos grandes, muito grandes, "
                       "e que deixava o usuário digitar em qualquer ponto sem esperar.");
    QTest::newRow("short paragraphs") << QStringLiteral("um\ndois\ntrês") << 300 << "";
    QTest::newRow("empty paragraphs") << QStringLiteral("\n\nmeio\n\n") << 300 << "";
    // An empty document still has one empty paragraph, and that paragraph still has one row.
    QTest::newRow("empty text") << QString() << 300 << "";
    QTest::newRow("wrapping prose") << prose << 200 << "";
    QTest::newRow("wrapping prose, narrow") << prose << 60 << "";
    QTest::newRow("many words") << words(400, 1) << 333 << "";
    QTest::newRow("word longer than the width")
        << QStringLiteral("curto ") + QString(300, QLatin1Char('x')) + QStringLiteral(" fim") << 150
        << "";
    // With no place to break, the rows must be cut between letters, so the cut depends on summed
    // widths alone.
    QTest::newRow("line without spaces") << QString(2000, QLatin1Char('m')) << 257 << "";
    QTest::newRow("spaces wider than the width")
        << QString(200, QLatin1Char(' ')) + QStringLiteral("depois ") +
               QString(90, QLatin1Char(' ')) + QStringLiteral("fim")
        << 120 << "";
    QTest::newRow("only spaces") << QString(500, QLatin1Char(' ')) << 120 << "";
    QTest::newRow("tabs") << QStringLiteral("a\tbb\tccc\t\tfim\n\t\t\t\t\t\t\t\t\t\tlonge\tx\ty\tz")
                          << 250 << "";
    QTest::newRow("a tab a hair before its stop")
        << QStringLiteral("bbbbbbbbbbb\twww\tx\tbbbbbbbbbbb\tz ").repeated(8) << 292 << "";
    QTest::newRow("tabs wrapping")
        << words(60, 2).replace(QLatin1Char(' '), QLatin1Char('\t')) << 300 << "";
    // The paragraph is 5 + 5 + 8 + 3000 = 3018 characters, under the 4096 at which the engine cuts
    // rows without width. A longer run here would meet that cut, where agreement with Qt is not
    // expected.
    QTest::newRow("NUL characters") << QStringLiteral("antes") + QString(5, QChar(0)) +
                                           QStringLiteral(" depois ") + QString(3000, QChar(0))
                                    << 200 << "";
    QTest::newRow("undefined bytes")
        << QStringLiteral("x") + Undefined + QStringLiteral(" y ") + Undefined.repeated(200) << 200
        << "";
    QTest::newRow("punctuation and hyphens")
        << QStringLiteral("bem-vindo ao (teste), isto é: um/dois; 1.000,50 e \"aspas\" -- "
                          "fim... pré-visualização? sim! «citação» 50% [x] {y}")
               .repeated(4)
        << 180 << "";
    QTest::newRow("numbers and separators")
        << QStringLiteral("1 000 e 2,5; 3.000,00: 4 5 6 a1 b2, c3. d4 12 34\t56 x,y z.w ")
               .repeated(12)
        << 150 << "";
    QTest::newRow("letters and separators only")
        << QStringLiteral("Era, uma vez. Um editor; que abria: arquivos\tgrandes  e  pequenos ")
               .repeated(20)
        << 210 << "";
    // A break may come at the ordinary space but not at U+00A0, so the two words around it have to
    // move to the next row together.
    QTest::newRow("no-break spaces")
        << QStringLiteral("palavra\u00a0colada ").repeated(30) << 190 << "";
    // Six copies, each ending in a line feed, make seven paragraphs: the letters align the first
    // six, and the last one is empty and keeps the default.
    QTest::newRow("mixed alignments") << (prose + QLatin1Char('\n')).repeated(6) << 220 << "LCRCRL";
    QTest::newRow("Latin-1 letters")
        << QStringLiteral("ação coração pão ÀÉÎÕÜ ñ ç ß æ ø å ¿¡ ©®± µ ¼½¾ ").repeated(10) << 240
        << "";
    QTest::newRow("beyond Latin-1")
        << QStringLiteral("€ “aspas” — travessão … ‰ ™ ŠšŽžŒœŸ αβγ ").repeated(10) << 240 << "";
}

void TestEngine::rowsAgreeWithQt()
{
    checkRowsAgree(ScreenLayout::DefaultLongParagraph);
}

void TestEngine::rowsAgreeInLongParagraphs()
{
    // A threshold of one character sends even these short texts down the path meant for long
    // paragraphs.
    checkRowsAgree(1);
}

void TestEngine::checkRowsAgree(int longParagraph)
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, alignments);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    // The order matters: the paragraphs must exist before align() can find them by number.
    Twins twins(font, width, longParagraph);
    twins.setText(text);
    for (int i = 0; i < alignments.size(); ++i) {
        const QChar letter = alignments[i];
        twins.align(i, letter == u'C'   ? Qt::AlignHCenter
                       : letter == u'R' ? Qt::AlignRight
                                        : Qt::AlignLeft);
    }
    QString difference;
    QVERIFY2(twins.sameRows(&difference), qPrintable(difference));
    QVERIFY2(twins.sameCaretPlaces(&difference), qPrintable(difference));
}

void TestEngine::facesAgreeWithQt_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("styled");
    for (const FontTables::FaceRow &row : FontTables::faceRows()) {
        // Every face gives three rows: plain at 8 and 36 points, and bold, italic and underlined
        // at 13. Tying the styles to one size covers both without doubling the table.
        for (int points : {8, 13, 36}) {
            QTest::addRow("%s %d", row.displayName, points)
                << QString::fromLatin1(row.faceName) << points << (points == 13);
        }
    }
}

// Every face of the face picker, plain and with the style toggles.
void TestEngine::facesAgreeWithQt()
{
    QFETCH(QString, face);
    QFETCH(int, points);
    QFETCH(bool, styled);
    QFont font(face);
    font.setPointSize(points);
    if (styled) {
        font.setBold(true);
        font.setItalic(true);
        font.setUnderline(true);
    }
    Twins twins(font, 400);
    // Four paragraphs: wrapping words, a tab, 400 letters with nowhere to break, and pairs that
    // fonts often kern or join into ligatures, where a row's width is not the sum of its single
    // letters.
    twins.setText(words(300, points) + QStringLiteral("\nfim de linha\tcom tab\n") +
                  QString(400, QLatin1Char('w')) + QStringLiteral("\nÀçãõ ffi fl fj AV To Wa"));
    QString difference;
    QVERIFY2(twins.sameRows(&difference), qPrintable(difference));
    QVERIFY2(twins.sameCaretPlaces(&difference), qPrintable(difference));
}

void TestEngine::editsKeepAgreeing_data()
{
    QTest::addColumn<quint32>("seed");
    // Seed 3 is more than a seed: checkEditsKeepAgreeing() tests for it and then leaves out the
    // width and font changes. Giving this row another number would turn them on.
    QTest::newRow("edits") << 3u;
    QTest::newRow("edits, widths and fonts") << 5u;
    QTest::newRow("more edits, widths and fonts") << 9u;
}

// Random edits, resizes and font changes, with both layouts checked after
// each of them.
void TestEngine::editsKeepAgreeing()
{
    checkEditsKeepAgreeing(ScreenLayout::DefaultLongParagraph);
}

void TestEngine::editsKeepAgreeingInLongParagraphs()
{
    checkEditsKeepAgreeing(1);
}

void TestEngine::checkEditsKeepAgreeing(int longParagraph)
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    Twins twins(font, 260, longParagraph);
    QStringList paragraphs;
    // Between 0 and 39 words each, so empty paragraphs turn up too. The word seeds are 300 to 339
    // for seed 3 and 500 to 539 for seed 5, so no two paragraphs share one.
    for (int i = 0; i < 40; ++i)
        paragraphs << words(int(random.bounded(0, 40)), int(seed) * 100 + i);
    twins.setText(paragraphs.join(QLatin1Char('\n')));
    // The pieces cover what an edit can do to rows: shift them, split a paragraph, add a break
    // opportunity, move tab stops, force a cut inside a word, and insert characters such as NUL.
    const QStringList pieces = {QStringLiteral("x"),
                                QStringLiteral("\n"),
                                QStringLiteral(" palavra "),
                                QStringLiteral("\t"),
                                QString(120, QLatin1Char('z')),
                                words(30, 7) + QStringLiteral("\n\n"),
                                QString(2, QChar(0)) + Undefined};
    for (int round = 0; round < 60; ++round) {
        // The character count includes the final paragraph separator, so one less is the last
        // position a cursor can take. It is read again each round because the previous edit
        // changed it.
        const int length = twins.engine.characterCount() - 1;
        const int from = int(random.bounded(0, length + 1));
        // About one round in three also removes up to 199 characters, clipped to the text's end:
        // from 50 before the end, a draw of 120 removes 50. The other rounds only insert.
        const int to =
            std::min(length, from + int(random.bounded(0, 3) == 0 ? random.bounded(200) : 0));
        // One round in four passes no text. Where nothing is removed either, the edit is empty and
        // the rows must simply stay right.
        twins.replace(from, to,
                      random.bounded(4) == 0 ? QString() : pieces[random.bounded(pieces.size())]);
        // Rounds 5, 15 and so on up to 55. The font is kept between them, and the edits that
        // follow run on the new width and font, so row data left from the old ones would show up
        // there.
        if (seed != 3 && round % 10 == 5) {
            twins.setWidth(150 + random.bounded(300));
            font.setPointSize(int(random.bounded(8, 20)));
            font.setBold(random.bounded(2) == 0);
            twins.setFont(font);
        }
        QString difference;
        QVERIFY2(twins.sameRows(&difference),
                 qPrintable(QStringLiteral("round %1: ").arg(round) + difference));
        // This check visits every caret position, so it runs in one round of ten, while the rows
        // are compared in every round.
        if (round % 10 == 0)
            QVERIFY2(twins.sameCaretPlaces(&difference), qPrintable(difference));
    }
}

// Paragraphs laid out for painting or queries do not all stay laid out.
void TestEngine::layoutsFarFromUseAreDropped()
{
    QTextDocument document;
    document.setDocumentLayout(new ScreenLayout(&document));
    document.setTextWidth(300);
    document.setPlainText(QStringLiteral("linha com algumas palavras\n").repeated(5000));
    // Asks for every paragraph in order, as scrolling through the whole text would. The text ends
    // in a line feed, so there are 5001 of them, the last one empty.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        document.documentLayout()->blockBoundingRect(block);
    int laidOut = 0;
    // Lines in a paragraph's own QTextLayout are the sign that it is still laid out; a dropped one
    // counts as 0.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        laidOut += block.layout()->lineCount() > 0 ? 1 : 0;
    QVERIFY2(laidOut <= 1024, qPrintable(QString::number(laidOut)));
    // The last paragraph with text was asked for almost at the end, so it must still be there:
    // dropping everything would pass the limit above but fail here.
    QVERIFY(document.lastBlock().previous().layout()->lineCount() > 0);
}

void TestEngine::longParagraphsPlaceLikeShortOnes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("alignments");
    const QString prose = words(120, 4);
    QTest::newRow("prose") << prose + QLatin1Char('\n') + prose << "LR";
    // Turns the space before each word of e's into a tab, so tabs fall at irregular places within
    // the rows.
    QTest::newRow("centred, with tabs")
        << words(80, 6).replace(QStringLiteral(" e"), QStringLiteral("\te")) << "C";
    QTest::newRow("without spaces") << QString(900, QLatin1Char('m')) << "R";
    QTest::newRow("spaces at row ends")
        << (QStringLiteral("palavra") + QString(40, QLatin1Char(' '))).repeated(12) << "L";
    QTest::newRow("NUL characters")
        << QStringLiteral("antes ") + QString(300, QChar(0)) + QStringLiteral(" depois") << "L";
}

// The caret's rectangle at every position and the position under points all
// over the text: the same whether a paragraph is laid out whole or a row at
// a time.
void TestEngine::longParagraphsPlaceLikeShortOnes()
{
    QFETCH(QString, text);
    QFETCH(QString, alignments);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    // Only the engine sides of these two are compared with each other. They differ in the
    // threshold alone, so any difference comes from placing a row at a time.
    Twins whole(font, 230);
    Twins rows(font, 230, 1);
    for (Twins *twins : {&whole, &rows}) {
        twins->setText(text);
        for (int i = 0; i < alignments.size(); ++i)
            twins->align(i, alignments[i] == u'C'   ? Qt::AlignHCenter
                            : alignments[i] == u'R' ? Qt::AlignRight
                                                    : Qt::AlignLeft);
    }
    // The count includes the final separator, so the last position checked is the one behind the
    // final character.
    for (int at = 0; at < whole.engine.characterCount(); ++at)
        QCOMPARE(rows.layout()->caretRect(at), whole.layout()->caretRect(at));
    const QSizeF size = whole.layout()->documentSize();
    QCOMPARE(rows.layout()->documentSize(), size);
    // Steps of half a row, starting above the first row and ending below the last, with x likewise
    // running past both sides, so points outside the text and on row borders are compared too.
    for (qreal y = -5; y < size.height() + 5; y += whole.layout()->rowHeight() / 2) {
        for (qreal x = -3; x < size.width() + 6; x += 4.5) {
            // Both accuracies are needed because they may answer differently for a point that is
            // not on any text.
            for (const auto accuracy : {Qt::FuzzyHit, Qt::ExactHit}) {
                const int expected = whole.layout()->hitTest(QPointF(x, y), accuracy);
                QVERIFY2(rows.layout()->hitTest(QPointF(x, y), accuracy) == expected,
                         qPrintable(QStringLiteral("at %1,%2: %3, laid out whole %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(rows.layout()->hitTest(QPointF(x, y), accuracy))
                                        .arg(expected)));
            }
        }
    }
}

// Typing in a long paragraph re-breaks the rows near the edit, and the
// paragraph's own layout is never built whole.
void TestEngine::editInLongParagraphRebreaksLittle()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    Twins twins(font, 300);
    const QString line = words(20000, 8);
    // Guards the test itself: if the threshold were raised past this text, everything below would
    // run on an ordinary paragraph and prove nothing about long ones.
    QVERIFY(line.size() > ScreenLayout::DefaultLongParagraph);
    twins.setText(line + QStringLiteral("\ncurta"));
    const QTextBlock block = twins.engine.begin();
    QVERIFY(twins.layout()->isLong(block));
    // The positions come from the text before the edits, and each pass leaves it 3 characters
    // longer. The last pass therefore edits 6 characters before the paragraph's end, not at it.
    for (const int at : {0, int(line.size() / 2), int(line.size())}) {
        twins.replace(at, at, QStringLiteral("xyz "));
        // Removes the "y" just typed, leaving "xz ", so each place sees both an insertion and a
        // deletion.
        twins.replace(at + 1, at + 2, QString());
        QString difference;
        QVERIFY2(twins.sameRows(&difference), qPrintable(difference));
    }
    QVERIFY(twins.layout()->isLong(twins.engine.begin()));
    // No lines in the paragraph's own layout means that neither the edits nor the row queries
    // above had it laid out whole.
    QCOMPARE(twins.engine.begin().layout()->lineCount(), 0);
    QString difference;
    QVERIFY2(twins.sameCaretPlaces(&difference), qPrintable(difference));
}

void TestEngine::splitsAndJoinsOfLongParagraphs_data()
{
    QTest::addColumn<QList<QStringList>>(
        "steps"); // position (from the end when < 0), removed, text
    // A step is packed as strings so that one list type can carry its numbers and its text through
    // the data table; the test turns the first two back into integers.
    auto step = [](int at, int removed, const QString &text) {
        return QStringList{QString::number(at), QString::number(removed), text};
    };
    const QString br = QStringLiteral("\n");
    QTest::newRow("split in the middle, joined again")
        << QList<QStringList>{step(70000, 0, br), step(70000, 1, QString())};
    // The second break goes in at -400 and comes out at -401, because the break itself made the
    // text behind that place's start one character longer. Removing the break at 300 in between
    // does not matter to a position counted from the end.
    QTest::newRow("split near the start and the end") << QList<QStringList>{
        step(300, 0, br), step(-400, 0, br), step(300, 1, QString()), step(-401, 1, QString())};
    // Replaces 5 characters by text with two line feeds, so one paragraph becomes three: the old
    // start ending in "um", the pasted middle, and "três" followed by the old rest.
    QTest::newRow("split by pasted paragraphs") << QList<QStringList>{
        step(50000, 5, QStringLiteral("um\ndois ") + words(40, 3) + QStringLiteral("\ntrês"))};
    QTest::newRow("a short paragraph joined to a long one")
        << QList<QStringList>{step(-1, 0, QStringLiteral("\ncurto")), step(-6, 1, QString())};
    // "curto" takes positions 0 to 4, so the break to remove is at 5.
    QTest::newRow("a long paragraph joined to a short one")
        << QList<QStringList>{step(0, 0, QStringLiteral("curto\n")), step(5, 1, QString())};
    QTest::newRow("joined at the very start")
        << QList<QStringList>{step(0, 0, QStringLiteral("\n")), step(0, 1, QString())};
    QTest::newRow("two long ones joined")
        << QList<QStringList>{step(-1, 0, QStringLiteral("\n") + words(9000, 12)),
                              step(60000, 0, br), step(60000, 1, QString())};
}

// Typing a paragraph break into a long paragraph and deleting it again
// re-break only rows near the break; the rows still agree with Qt's.
void TestEngine::splitsAndJoinsOfLongParagraphs()
{
    QFETCH(QList<QStringList>, steps);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    Twins twins(font, 310);
    twins.setText(words(20000, 11));
    for (const QStringList &step : steps) {
        // Taken afresh for each step, so a negative position counts from the end of the text as
        // the earlier steps left it.
        const int end = twins.engine.characterCount() - 1;
        int at = step[0].toInt();
        if (at < 0)
            at = end + 1 + at;
        // Here -1 has become the very end of the text, where a step appends.
        twins.replace(at, at + step[1].toInt(), step[2]);
        QString difference;
        QVERIFY2(
            twins.sameRows(&difference),
            qPrintable(QStringLiteral("after %1: ").arg(step.join(QLatin1Char('/'))) + difference));
    }
    QString difference;
    QVERIFY2(twins.sameCaretPlaces(&difference), qPrintable(difference));
    // Undo and redo split and join the paragraphs again.
    for (int i = 0; i < steps.size(); ++i) {
        // Each step was one replace() and so one undo step, and setText() had cleared what came
        // before; as many undos as steps therefore lead back to the first text. Both documents are
        // undone before they are compared.
        twins.engine.undo();
        twins.reference.undo();
        QVERIFY2(twins.sameRows(&difference), qPrintable(QStringLiteral("undo: ") + difference));
    }
    for (int i = 0; i < steps.size(); ++i) {
        twins.engine.redo();
        twins.reference.redo();
        QVERIFY2(twins.sameRows(&difference), qPrintable(QStringLiteral("redo: ") + difference));
    }
}

void TestEngine::rowsOfCharactersWithoutWidthAreCut_data()
{
    QTest::addColumn<int>("longParagraph");
    QTest::newRow("laid out whole") << int(ScreenLayout::DefaultLongParagraph);
    QTest::newRow("laid out a row at a time") << 1;
}

// NUL bytes take no room: without a cap a megabyte of them is one row, laid
// out whole on every paint.
void TestEngine::rowsOfCharactersWithoutWidthAreCut()
{
    QFETCH(int, longParagraph);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    Twins twins(font, 300, longParagraph);
    // The first paragraph has 1 + 10000 + 1 = 10002 characters. Its rows are checked against
    // written-out numbers instead of Qt's, since the cut is the engine's own rule.
    twins.setText(QStringLiteral("a") + QString(10000, QChar(0)) + QStringLiteral("b\nfim"));
    const QTextBlock block = twins.engine.begin();
    // Rows of 4096, 4096 and the remaining 1810 characters. The next paragraph must then start at
    // row 3, which the check on firstLineNumber() makes sure of.
    QCOMPARE(twins.layout()->rowStarts(block), (std::vector<int>{0, 4096, 8192}));
    QCOMPARE(block.lineCount(), 3);
    QCOMPARE(block.next().firstLineNumber(), 3);
    const DisplayLineIndex index(&twins.engine);
    QCOMPARE(index.positionOf(4096 + 5).line, 1);
    QCOMPARE(index.positionOf(4096 + 5).column, 5);
    const qreal row = twins.layout()->rowHeight();
    // Position 8193 is in the third row, so two full rows lie above it below the margin.
    QCOMPARE(twins.layout()->caretRect(8192 + 1).top(), twins.engine.documentMargin() + 2 * row);
    // One and a half rows below the margin is the middle of the second row, and x 0 is its left
    // edge, so the hit must be the row's first position although the characters there have no
    // width to tell them apart.
    QCOMPARE(twins.layout()->hitTest(QPointF(0, twins.engine.documentMargin() + 1.5 * row),
                                     Qt::FuzzyHit),
             4096);
}

VELMORATH_TEST_MAIN(TestEngine)
#include "tst_engine.moc"
