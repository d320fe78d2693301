#pragma once

#include "textarea/RowCounter.h"

#include <QPalette>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <memory>

class QPainter;

namespace velmorath {

class ParagraphAlignments;
class TextStore;

// The text area's rows on screen. Every row is laid out alone, cut at the
// counted breaks (QTextLine::setNumColumns), so that what is painted, hit
// and moved across is what the counter counted, and no paragraph is ever
// laid out whole. Places are in the text's own coordinates: the text's top
// left corner is (0, 0), and its rows start at the margin.
class RowView {
public:
    RowView(const TextStore &store, RowCounter &rows, const ParagraphAlignments &alignments);

    // The space around the text, as QTextDocument's margin.
    static constexpr qreal Margin = 4;

    void setCaretWidth(int width) { caretWidth_ = width; }

    // Text an input method is composing at a position, shown there with its
    // formats until it is committed; `caret` is the caret's place in it.
    struct Preedit {
        qsizetype position = -1;
        QString text;
        QList<QTextLayout::FormatRange> formats;
        int caret = 0;
    };
    void setPreedit(Preedit preedit) { preedit_ = std::move(preedit); }
    const Preedit &preedit() const { return preedit_; }
    qreal rowHeight() const;
    // The area the rows are broken at: the margins are inside it.
    void setAreaWidth(qreal width) { areaWidth_ = width; }
    qreal rowWidth() const;
    // The text's height, margins included.
    qreal height() const;

    // One row laid out alone, its line at the row's place in the text.
    struct LaidRow {
        qsizetype paragraph = 0;
        int row = 0;         // in the paragraph
        qsizetype start = 0; // position of the row's first character
        int size = 0;        // characters, the paragraph's end left out
        bool last = false;   // the paragraph's last row
        qreal top = 0;
        qreal advance = 0; // the row's width as it is aligned
        std::unique_ptr<QTextLayout> layout;
        QTextLine line() const { return layout->lineAt(0); }
    };
    LaidRow layRow(qsizetype paragraph, int row) const;
    LaidRow layRowAt(qsizetype row) const;

    struct Paint {
        QPalette palette;
        bool active = false;  // the selection's colours: the focused ones
        qsizetype caret = -1; // where the caret is drawn; -1: not drawn
        qsizetype selectionStart = 0;
        qsizetype selectionEnd = 0;
        bool fullWidthSelection = false;
        // The text's point at the painter's origin. Rows are placed in the
        // painter's coordinates, which stay small in any text (QTextLayout
        // keeps places in 26.6 fixed point).
        QPointF scroll;
    };
    // Paints the rows meeting `clip` (text coordinates).
    void paint(QPainter *painter, const QRectF &clip, const Paint &paint) const;

    // The position at a point, as Qt's document layout finds it.
    qsizetype hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const;
    QRectF caretRect(qsizetype position) const;
    // Where a position is across its row, as its line gives it (past the
    // edge for a tab that runs past it), and the position at such an x in a
    // row: what Up and Down keep and find.
    qreal cursorX(qsizetype position) const;
    qsizetype positionAtX(qsizetype row, qreal x) const;
    // The display row of a position, and the position a row starts at.
    qsizetype rowOf(qsizetype position) const;
    qsizetype rowStart(qsizetype row) const;
    // Where End puts the caret: before the space its row breaks after.
    qsizetype endOfRow(qsizetype position) const;
    // The position past the last row the last paint showed: text going in
    // after it is not on screen.
    qsizetype paintedEnd() const { return paintedEnd_; }

private:
    qreal caretXInRow(qreal x) const;
    bool holdsPreedit(const LaidRow &row) const;
    void layPreeditRow(LaidRow &row, const QString &text) const;
    qsizetype hitInRow(const LaidRow &row, qreal x, Qt::HitTestAccuracy accuracy) const;
    void paintRow(QPainter *painter, const LaidRow &row, const QRectF &clip,
                  const Paint &paint) const;

    const TextStore &store_;
    RowCounter &rows_;
    const ParagraphAlignments &alignments_;
    Preedit preedit_;
    qreal areaWidth_ = 0;
    int caretWidth_ = 1;
    mutable qsizetype paintedEnd_ = 0;
};

} // namespace velmorath
