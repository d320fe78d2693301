#pragma once

#include <QTextEdit>
#include <memory>

namespace velmorath {

class DisplayLineIndex;
class ScreenLayout;

// The document area: plain text with one font for the whole of it, and an
// alignment per paragraph. Pasted formatting is dropped.
class RichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit RichEdit(QWidget *parent = nullptr);
    ~RichEdit() override;

    // The whole area's text (Text) or background (Base) colour.
    void setColour(QPalette::ColorRole role, const QColor &colour);

    // Display lines of the text, for the caret indicator.
    DisplayLineIndex *displayLines() const { return lines_.get(); }

    // The document layout that places and paints the text.
    ScreenLayout *screenLayout() const { return layout_; }

    using QTextEdit::inputMethodQuery;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void showInView(const QRectF &rect);
    void repaintCaretInLongParagraph();
    void keepVerticalX();

private:
    void installScreenLayout();
    void followLongParagraphs();
    bool inLongParagraph(int position) const;
    bool longBetween(int firstRow, int lastRow) const;
    int rowOf(int position) const;
    bool moveInLongParagraph(QKeyEvent *event);
    bool moveRows(QTextCursor &cursor, int rows, QTextCursor::MoveMode mode);
    bool movePage(QTextCursor &cursor, int direction, QTextCursor::MoveMode mode);
    int endOfRow(int position) const;
    int rowsPerPage() const;
    void extendByWords(int position, qreal x);
    void takeQtsVerticalXFromCaret();
    qreal caretX(int position) const;
    bool onSelection(const QPointF &point) const;
    void selectWithoutScrolling(const QTextCursor &cursor);

    std::unique_ptr<DisplayLineIndex> lines_;
    ScreenLayout *layout_ = nullptr;
    // The x vertical moves keep, and whether one is under way.
    qreal verticalX_ = -1;
    bool movingVertically_ = false;
    // Qt's cursor holds the x of a move made here only in whole pixels:
    // until the caret is placed again, vertical moves stay here.
    bool ownsVerticalX_ = false;
    // The word of the last double-click, and whether Qt's control chose it.
    bool wordSelectedByQt_ = false;
    bool textEdited_ = false;
    // The word a double-click selected in a long paragraph, which Shift and
    // a click extend by words as Qt's control extends its own.
    QTextCursor doubleClickedWord_;
    // A Shift-click extended here: its moves and its release stay here too,
    // as Qt's control never saw the press (and may still think a drag is
    // about to start from its last one).
    bool extendingByWords_ = false;
};

} // namespace velmorath
