#pragma once

#include "document/RowBreaker.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QTextBlock>
#include <memory>
#include <unordered_map>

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
    qreal blockTop(const QTextBlock &block) const;
    bool recount(QTextBlock first, const QTextBlock &last) const;
    void recountAll();
    void layOut(const QTextBlock &block) const;
    void placeLines(const QTextBlock &block, QTextLayout *layout) const;
    void layOutByQt(const QTextBlock &block, QTextLayout *layout) const;
    void remember(const QTextBlock &block) const;
    void shiftRemembered(int from, int removed, int added);
    void forget(bool clearLayouts) const;
    void dropOldLayouts() const;

    Key key_;
    int revision_ = -1;
    int length_ = -1;
    mutable std::unique_ptr<RowBreaker> breaker_;
    mutable std::vector<RowBreaker::Row> rows_;
    // Laid-out paragraphs by block-map index: their position (to tell that
    // the handle still names a live paragraph) and when they were last used.
    struct Remembered {
        int position;
        quint64 used;
    };
    mutable std::unordered_map<int, Remembered> laidOut_;
    mutable quint64 clock_ = 0;
    mutable bool reading_ = false;
};

} // namespace velmorath
