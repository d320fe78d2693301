#pragma once

#include "document/RowBreaker.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QTextBlock>
#include <QTextLayout>
#include <memory>
#include <unordered_map>
#include <utility>

namespace velmorath {

// The text area's document layout. With one font for the whole text every
// row has the same height, so a paragraph's place is its first row number,
// which the document's block tree sums in O(log n) from each paragraph's row
// count (QTextBlock::setLineCount). An edit recounts only the paragraphs it
// touched and moves nothing below it; painting, hit tests and the cursor lay
// out only the paragraphs they reach, and layouts far from them are dropped.
// Rows are counted by RowBreaker and the layouts are built to the counted
// breaks (QTextLine::setNumColumns), so count and screen cannot differ.
class ScreenLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    explicit ScreenLayout(QTextDocument *document);
    ~ScreenLayout() override;

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    qreal rowHeight() const;
    int totalRows() const;

    // Paragraphs of at least this many characters are never laid out whole:
    // their row starts are kept beside them, an edit re-breaks only the rows
    // it reaches, and painting, hit tests and the caret lay out single rows.
    static constexpr int DefaultLongParagraph = 1 << 15;
    void setLongParagraph(int characters);
    bool isLong(const QTextBlock &block) const;

    // Where each display row of a paragraph starts, as offsets in it.
    std::vector<int> rowStarts(const QTextBlock &block) const;
    struct RowPlace {
        int row;   // in the paragraph, from 0
        int start; // the row's first character, as an offset in the paragraph
        int end;   // the next row's first character, or the paragraph's length
    };
    RowPlace rowPlace(const QTextBlock &block, int offset) const;

    // The text a load is about to insert, in order, a piece at a time: rows
    // are counted while it is at hand, and the load's change then takes the
    // counts instead of reading the whole text back.
    void countAhead(QStringView piece);
    // A load that did not finish: its counts are for no text.
    void forgetCountsAhead();
    // Paragraphs whose rows the last change of the whole text took from the
    // counts a load made as its pieces went in (a long one among them is
    // counted as it is inserted); 0 when it counted them from the text.
    int paragraphsCountedAhead() const { return countedAhead_; }

    // The caret's rectangle at a position, in document coordinates.
    QRectF caretRect(int position) const;
    // The cursor position after or before the character at a position, the
    // next paragraph's start after a paragraph's end.
    int nextCharacter(int position) const;
    int previousCharacter(int position) const;
    // The word a double-click at a position selects, as Qt's cursor finds
    // it, read from the text around it only: its start and end.
    std::pair<int, int> wordAt(int position) const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    struct Key {
        QFont font;
        qreal width = -1;
        qreal margin = -1;
        qreal tabStop = -1;
        bool operator==(const Key &) const = default;
    };
    Key currentKey() const;
    qreal rowWidth() const;
    qreal caretXInRow(qreal x) const;
    qreal blockTop(const QTextBlock &block) const;
    bool recount(QTextBlock first, const QTextBlock &last) const;
    void recountAll();
    void layOut(const QTextBlock &block) const;
    void placeLines(const QTextBlock &block, QTextLayout *layout, bool capRows = true) const;
    void placeCountedLines(const QTextBlock &block, QTextLayout *layout) const;
    void remember(const QTextBlock &block) const;
    void shiftRemembered(int from, int removed, int added);
    void forget(bool clearLayouts) const;
    void dropOldLayouts() const;
    void reportSize(bool always = false) const;

public:
    // A long paragraph's row starts (offsets in it) and its length.
    struct KeptRows {
        std::vector<int> starts;
        int length = -1;
    };
    // The rows of a long paragraph that the document deletes (two joined
    // into one), kept until the layout hears of the edit.
    void keepOrphan(KeptRows &&rows) { orphan_ = std::move(rows); }

private:
    QString textAt(int position, int length) const;
    int countLong(const QTextBlock &block, QStringView text) const;
    bool rebreakLong(const QTextBlock &block, const KeptRows &old, int from, int removed,
                     int added) const;
    bool recountLong(const QTextBlock &first, const QTextBlock &last, int from, int removed,
                     int added, bool *moved) const;
    bool partRows(const QTextBlock &block, int offset, int length, KeptRows &rows) const;
    void countAheadParagraph(QStringView text);
    bool takeCountsAhead(bool anyWidth = false);
    struct RowText {
        int row;   // in the paragraph
        int start; // offset in the paragraph
        int size;  // characters of the row
        // The row and, but on the paragraph's last row, the character after
        // it: Qt treats the last line of a layout differently (trailing
        // spaces, the cursor past the end, selections).
        QString text;
        RowBreaker::Row shape;
    };
    std::vector<RowText> rowsOf(const QTextBlock &block, int first, int end) const;
    // `advance`, where given, receives the row's width as Qt aligns it (its
    // trailing white space left out as Qt leaves it out).
    std::unique_ptr<QTextLayout> rowLayout(const QTextBlock &block, const RowText &row,
                                           qreal *advance = nullptr) const;
    void drawLong(QPainter *painter, const QTextBlock &block, const PaintContext &context,
                  const QRectF &clip, int caretWidth) const;
    int hitLong(const QTextBlock &block, int row, qreal x, Qt::HitTestAccuracy accuracy) const;
    int rowStart(int row) const;
    bool startsParagraph(int row) const;
    int cursorWidth() const;

    // Far beyond any text: a whole width or height to repaint.
    static constexpr qreal Far = 1e9;

    Key key_;
    int revision_ = -1;
    int length_ = -1;
    mutable std::unique_ptr<RowBreaker> breaker_;
    // Laid-out paragraphs by block-map index: their position (to tell that
    // the handle still names a live paragraph) and when they were last used.
    struct Remembered {
        int position;
        quint64 used;
    };
    mutable std::unordered_map<int, Remembered> laidOut_;
    mutable quint64 clock_ = 0;
    mutable bool reading_ = false;
    mutable int reportedRows_ = -1;
    int longParagraph_ = DefaultLongParagraph;
    KeptRows orphan_;
    // Rows counted ahead of a load: per paragraph its rows and the width it
    // needs (-1 rows: a long paragraph, counted when inserted).
    struct CountedAhead {
        Key key;
        std::vector<std::pair<int, std::int32_t>> counts;
        QString carry; // the start of a paragraph the next piece goes on with
        bool carryIsLong = false;
    };
    std::unique_ptr<CountedAhead> ahead_;
    int countedAhead_ = 0;
};

} // namespace velmorath
