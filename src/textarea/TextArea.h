#pragma once

#include "textarea/ChangedRange.h"
#include "textarea/EditHistory.h"
#include "textarea/KeptPositions.h"
#include "textarea/ParagraphAlignments.h"
#include "textarea/RowCounter.h"
#include "textarea/RowView.h"
#include "textarea/TextBoundaries.h"
#include "textarea/TextStore.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointer>

class QMimeData;

namespace velmorath {

// A plain-text area on a TextStore of our own: one font and one pair of
// colours for the whole text, an alignment per paragraph, rows wrapped at
// the area's width. It behaves as a QTextEdit holding plain text does, key
// for key, but holds the text once, lays out only the rows on screen and
// counts the others' rows in the background, so that a file of any size
// shows and takes keys at once.
class TextArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextArea(QWidget *parent = nullptr);
    ~TextArea() override;

    // ---- the text
    const TextStore &store() const { return store_; }
    // What the edits since it was last asked changed of the text.
    ChangedRange::Change takeChange() { return changes_.take(); }
    qsizetype length() const { return store_.length(); }
    QString text(qsizetype from, qsizetype count) const { return store_.text(from, count); }
    // As QTextEdit gives it: line separators as line ends, no-break spaces
    // as spaces. The store has the text as it is.
    QString toPlainText() const;
    // A new text, with nothing to undo and the caret at its start.
    void setPlainText(QStringView text);
    void setStore(TextStore &&store);
    void clear() { setPlainText({}); }

    // A file read in pieces is shown and edited from its first piece on:
    // the rest goes in at the end of the text as it arrives, outside undo
    // and the modified state, while the text it replaces is set aside.
    // Ending the load drops that text; abandoning it (a failed or
    // cancelled read) brings it back as it was, with its caret, selection,
    // alignments and undo steps, and drops what was loaded and typed.
    void beginLoad(TextStore &&firstPiece);
    void appendLoaded(QByteArray piece);
    void endLoad();
    void abandonLoad();
    bool isLoading() const { return setAside_ != nullptr; }

    // ---- caret and selection (anchor..position)
    qsizetype position() const { return position_; }
    qsizetype anchor() const { return anchor_; }
    qsizetype selectionStart() const { return std::min(anchor_, position_); }
    qsizetype selectionEnd() const { return std::max(anchor_, position_); }
    bool hasSelection() const { return anchor_ != position_; }
    QString selectedText() const;
    void setSelection(qsizetype anchor, qsizetype position);
    void setCaret(qsizetype position) { setSelection(position, position); }
    void selectAll();
    // The caret's rectangle in the viewport.
    QRect cursorRect() const;
    void ensureCaretVisible();

    // The caret indicator's display line and column of a position; the line
    // is exact once the rows above it are counted (rowsCounted()).
    struct DisplayPlace {
        qsizetype line = 0;
        qsizetype column = 0;
    };
    DisplayPlace displayPlace(qsizetype position) const;
    bool displayPlaceExact(qsizetype position) const;

    // ---- edits, as the keys and the clipboard make them
    void insertText(QStringView text);
    // Replaces [from, to) as a QTextCursor apart from the caret would: the
    // removal and the insertion are undone one by one, and the caret and
    // the anchor move with the text around them (screen readers edit so).
    void replaceRange(qsizetype from, qsizetype to, QStringView text);
    void cut();
    void copy();
    void paste();
    void undo();
    void redo();
    bool isUndoAvailable() const { return history_.isUndoAvailable(); }
    bool isRedoAvailable() const { return history_.isRedoAvailable(); }
    // The paragraphs the selection touches take an alignment (Qt's flag).
    void setAlignment(int alignment);
    int alignmentAt(qsizetype position) const;
    const ParagraphAlignments &alignments() const { return alignments_; }
    bool isModified() const { return history_.isModified(); }
    void setModified(bool modified);

    // The whole area's text (Text) or background (Base) colour.
    void setColour(QPalette::ColorRole role, const QColor &colour);

    RowCounter &rowCounter() { return counter_; }
    const RowView &rowView() const { return view_; }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void textChanged();
    void cursorPositionChanged();
    void selectionChanged();
    void copyAvailable(bool available);
    void undoAvailable(bool available);
    void redoAvailable(bool available);
    void modificationChanged(bool modified);
    // The rows above the caret were counted: its display line is exact.
    void rowsCounted();

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // After an edit or an undo: the caret (and anchor) where it ends.
    void edited(qsizetype anchor, qsizetype position);
    void placeSelection(qsizetype anchor, qsizetype position, bool takeX = true);
    void textReplaced();
    void updateScrollBars();
    void scheduleFollowTop();
    void showBarAsNeeded(bool needed);
    void keepTop();
    void recordTop();
    void followTop();
    void countAround(qsizetype paragraph);
    void layoutChanged();
    void restartBlinking();
    void repaintCaret();
    QPointF toText(const QPointF &viewportPoint) const;
    QPoint scrollOffset() const;
    void insertMimeData(const QMimeData *source, qsizetype at);
    bool moveByKey(QKeyEvent *event);
    bool editByKey(QKeyEvent *event);
    bool moveRows(qsizetype &position, int rows);
    void movePage(int direction, bool select);
    void removeBefore();
    void removeAfter();
    void removeTo(qsizetype to);
    qsizetype hitAt(const QPointF &viewportPoint, Qt::HitTestAccuracy accuracy) const;
    void extendByWords(qsizetype position, qreal x);
    void extendByLines(qsizetype position);
    void startDrag();
    void autoScroll();
    void setPrimarySelection();

    TextStore store_;
    ParagraphAlignments alignments_;
    EditHistory history_;
    RowCounter counter_;
    RowView view_;
    TextBoundaries boundaries_;
    // The paragraph at the top of the view and how far into it the view
    // starts: rows counted above it move the scroll bar, not the view.
    qsizetype topParagraph_ = 0;
    qreal topOffset_ = 0;
    bool followingTop_ = false;
    bool followPending_ = false;
    bool placingBar_ = false;
    qsizetype rowsShown_ = -1; // rows the scroll bar was last set for
    bool topKept_ = false;     // the view was placed since the layout changed
    int keptValue_ = 0;        // else the scroll bar's value it keeps
    qsizetype position_ = 0;
    qsizetype anchor_ = 0;
    // The x vertical moves keep; -1 takes it from the caret.
    qreal verticalX_ = -1;
    bool caretOn_ = false;
    QBasicTimer blink_;
    QBasicTimer tripleClick_;
    QBasicTimer autoScroll_;
    QString preedit_;
    QPoint tripleClickPoint_;
    // The word a double-click selected, which Shift and a drag extend by
    // words; empty when none.
    qsizetype wordStart_ = -1;
    qsizetype wordEnd_ = -1;
    // The paragraph a triple click selected, which a drag extends by
    // paragraphs.
    qsizetype lineStart_ = -1;
    qsizetype lineEnd_ = -1;
    // Both follow edits, as Qt's control keeps them in cursors.
    KeptPositions marks_{store_, {&wordStart_, &wordEnd_, &lineStart_, &lineEnd_}};
    // What each edit changed, for screen readers (TextAreaAccessible).
    ChangedRange changes_{store_};
    bool selecting_ = false; // the left button is down, selecting
    bool mightDrag_ = false; // pressed on the selection
    QPoint dragStart_;
    qsizetype dropCaret_ = -1; // where a drag over the area would drop
    bool undoWas_ = false;
    bool redoWas_ = false;
    bool modifiedWas_ = false;
    bool copyWas_ = false;
    // The text a load replaces, until it ends.
    struct SetAside;
    std::unique_ptr<SetAside> setAside_;
};

} // namespace velmorath
