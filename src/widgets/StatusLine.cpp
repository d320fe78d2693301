/*
 * Paints a row of text panels from two parallel lists, the panel descriptions and their current
 * texts. Places are worked out on demand in steps: panelRect adds up the widths, bevelRect trims
 * that for the border, and panelTextRect trims the bevel for the text. A text change repaints just
 * its own panel.
 */
#include "widgets/StatusLine.h"

#include <QAccessible>
#include <QPainter>
#include <QStyle>

namespace velmorath {

StatusLine::StatusLine(const QString &name, std::vector<Panel> panels, QWidget *parent)
    : QWidget(parent), panels_(std::move(panels))
{
    setObjectName(name);
    for (size_t i = 0; i < panels_.size(); ++i)
        texts_.append(QString());
}

void StatusLine::setPanelText(int index, const QString &text)
{
    // An unchanged text stops here too, which spares a repaint and a needless screen reader event.
    if (index < 0 || index >= panelCount() || texts_[index] == text)
        return;
    texts_[index] = text;
    update(panelRect(index));
    // Screen readers read the panels as children of the bar.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        changed.setChild(index);
        QAccessible::updateAccessibility(&changed);
    }
}

QRect StatusLine::panelRect(int index) const
{
    // With widths 120, 80 and 50 in a bar of 400 pixels, panel 2 starts at 200 and is 200 wide;
    // its own 50 is not used. In a bar narrower than 200 its width is 0, not negative.
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += panels_[size_t(i)].width;
    const bool last = index == panelCount() - 1;
    const int width = last ? qMax(0, this->width() - left) : panels_[size_t(index)].width;
    return QRect(left, 0, width, height());
}

QRect StatusLine::panelTextRect(int index) const
{
    // Inside the bevel, one pixel clear of its left edge, as the classic
    // status bar draws: a 120-pixel panel holds "Linha: 999  Caracter: 99".
    return bevelRect(index).adjusted(2, 0, -1, 0);
}

QRect StatusLine::bevelRect(int index) const
{
    return panelRect(index).adjusted(0, 0, -2, -1);
}

void StatusLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int i = 0; i < panelCount(); ++i) {
        const QRect r = bevelRect(i);
        if (panels_[size_t(i)].lowered) {
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            // Dark above and light below make the panel look sunken. The light lines come second
            // and so take the two corners they share with the dark ones.
            painter.setPen(palette().color(QPalette::Light));
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        }
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(panelTextRect(i), Qt::AlignLeft | Qt::AlignVCenter, texts_[i]);
    }
}

} // namespace velmorath
