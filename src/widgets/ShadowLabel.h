#pragma once

#include <QColor>
#include <QWidget>

namespace velmorath {

// A transparent label sized to its caption that draws the caption first in
// the highlight colour one pixel up and to the left, then in its own colour
// at its place.
class ShadowLabel : public QWidget {
    Q_OBJECT
public:
    explicit ShadowLabel(const QString &text, QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    // The caption's colour; the window text colour unless set.
    void setTextColor(const QColor &color);
    QColor textColor() const;
    // The shadow's colour: the palette's 3-D highlight.
    QColor shadowColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString text_;
    QColor textColor_;
};

} // namespace velmorath
