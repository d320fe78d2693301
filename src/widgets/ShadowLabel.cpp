/*
 * Draws a caption twice, one pixel apart, in a widget that keeps itself just large enough for it.
 * A new text or font changes the size hint, which adjustSize then applies, while colours are
 * looked up again at each paint.
 */
#include "widgets/ShadowLabel.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>

namespace velmorath {

ShadowLabel::ShadowLabel(const QString &text, QWidget *parent) : QWidget(parent), text_(text)
{
    adjustSize();
}

void ShadowLabel::setText(const QString &text)
{
    text_ = text;
    adjustSize();
    update();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void ShadowLabel::setTextColor(const QColor &color)
{
    textColor_ = color;
    update();
}

QColor ShadowLabel::textColor() const
{
    // An invalid colour means none was set, so passing one to setTextColor goes back to the
    // palette.
    return textColor_.isValid() ? textColor_ : palette().color(QPalette::WindowText);
}

QColor ShadowLabel::shadowColor() const
{
    return palette().color(QPalette::Light);
}

QSize ShadowLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text_) + 1, metrics.height() + 1);
}

void ShadowLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    // The caption starts at (1, 1), so its shadow starts at (0, 0) and is not cut; sizeHint adds
    // one pixel each way for this.
    const QRect place = rect().adjusted(1, 1, 0, 0);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    painter.setPen(shadowColor());
    painter.drawText(place.translated(-1, -1), flags, text_);
    painter.setPen(textColor());
    painter.drawText(place, flags, text_);
}

void ShadowLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        adjustSize();
    QWidget::changeEvent(event);
}

} // namespace velmorath
