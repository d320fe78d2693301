#pragma once

#include <QTextEdit>

namespace velmorath {

class DisplayLineIndex;

// The document area: plain text with one font for the whole of it, and an
// alignment per paragraph. Pasted formatting is dropped.
class RichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit RichEdit(QWidget *parent = nullptr);

    // The whole area's text (Text) or background (Base) colour.
    void setColour(QPalette::ColorRole role, const QColor &colour);

    // Display lines of the text, for the caret indicator.
    DisplayLineIndex *displayLines() const { return lines_; }

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    DisplayLineIndex *lines_ = nullptr;
};

} // namespace velmorath
