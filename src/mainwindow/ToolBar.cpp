/*
 * Lays toolbar items out in rows of fixed height and paints the separators between them. ToolBar
 * hands its widgets to a private layout whose arrange() serves two ends: Qt asks for the height at
 * a given width, then sets the real geometry. Both go through the same loop, so the measured
 * height and the placed rows agree.
 */
#include "mainwindow/ToolBar.h"

#include <QLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <vector>

namespace velmorath {

namespace {

// Flow layout without spacing: every item keeps its fixed size.
class WrapLayout : public QLayout {
public:
    explicit WrapLayout(QWidget *parent) : QLayout(parent)
    {
        setContentsMargins(1, 3, 1, 3);
        setSpacing(0);
    }
    ~WrapLayout() override
    {
        // Deletes the items here, while takeAt() still resolves to this class; its null for an
        // empty list ends the loop.
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem *item) override { items_.push_back(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int index) const override
    {
        return index >= 0 && index < count() ? items_[size_t(index)] : nullptr;
    }
    QLayoutItem *takeAt(int index) override
    {
        if (index < 0 || index >= count())
            return nullptr;
        QLayoutItem *item = items_[size_t(index)];
        items_.erase(items_.begin() + index);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override
    {
        const QMargins m = contentsMargins();
        // With the margins set above this is 25 by 28: one 23-pixel item on one row.
        return QSize(m.left() + m.right() + 23, m.top() + m.bottom() + ToolBar::RowHeight);
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Returns the height that the items need at the rect's width.
    int arrange(const QRect &rect, bool place) const
    {
        // At width 100 the usable pixels run from 1 to 98. Four 23-pixel items end at 92, a fifth
        // would end at 115 and wraps, giving a height of 50.
        const QMargins m = contentsMargins();
        const int left = rect.x() + m.left();
        const int right = rect.right() - m.right();
        int x = left;
        int y = rect.y() + m.top();
        for (QLayoutItem *item : items_) {
            if (item->isEmpty())
                continue;
            const QSize size = item->sizeHint();
            // The first test keeps an item wider than the row at its start instead of leaving an
            // empty row above it.
            if (x > left && x + size.width() - 1 > right) {
                x = left;
                y += ToolBar::RowHeight;
            }
            if (place)
                item->setGeometry(QRect(QPoint(x, y), size));
            x += size.width();
        }
        return y + ToolBar::RowHeight + m.bottom() - rect.y();
    }

    std::vector<QLayoutItem *> items_;
};

} // namespace

ToolBar::ToolBar(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    new WrapLayout(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag the parent's layout would not ask for the height at a width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ToolBar::addItem(QWidget *item)
{
    layout()->addWidget(item);
}

ToolSeparator::ToolSeparator(const QString &name, bool divider, QWidget *parent)
    : QWidget(parent), divider_(divider)
{
    setObjectName(name);
    setFixedSize(8, ToolBar::RowHeight);
}

void ToolSeparator::paintEvent(QPaintEvent *)
{
    if (!divider_)
        return;
    QPainter painter(this);
    // At width 8 the dark line falls on x = 3 and the light one on 4, which gives an engraved
    // look.
    const int x = width() / 2 - 1;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(x, 1, x, height() - 2);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x + 1, 1, x + 1, height() - 2);
}

} // namespace velmorath
