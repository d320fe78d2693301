#pragma once

#include <QAccessibleWidget>
#include <utility>

namespace velmorath {

class TextArea;

// What a screen reader reads and edits of a TextArea: its text, caret,
// selection, boundaries, places on screen and attributes, in the form Qt's
// accessible for QTextEdit gives them for the same text, so that readers
// treat it as they treat a QTextEdit. Boundaries read only the text around
// the offset asked for (a paragraph may hold megabytes); only the whole
// text (NoBoundary, Value) is read whole, as QTextEdit gives it.
class TextAreaAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit TextAreaAccessible(TextArea *area);

    // Has Qt make this interface for every TextArea, and `area` tell screen
    // readers of its edits, caret moves and selections. TextArea's
    // constructor calls it.
    static void attach(TextArea *area);
    // The area's text was edited, or an edit undone: TextArea::edited()
    // calls it before it places the caret.
    static void edited(TextArea *area);
    // The area's whole text was replaced (a load).
    static void textReplaced(TextArea *area);

    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString &text) override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    using Range = std::pair<qsizetype, qsizetype>;

    TextArea *area() const;
    bool isOffset(qsizetype offset) const;
    Range boundaries(qsizetype offset, QAccessible::TextBoundaryType type) const;
    Range sentenceAt(qsizetype offset) const;
    Range lineAt(qsizetype offset) const;
    QString textOf(Range range, int *startOffset, int *endOffset) const;
};

} // namespace velmorath
