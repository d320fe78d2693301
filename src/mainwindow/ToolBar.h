#pragma once

#include <QWidget>

class QLayout;

namespace velmorath {

// A toolbar that lays its items out left to right at their fixed widths and
// wraps them onto further rows when it is too narrow, growing in height.
class ToolBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int RowHeight = 22;
    explicit ToolBar(const QString &name, QWidget *parent = nullptr);
    void addItem(QWidget *item);
};

// Empty space between toolbar items; a divider also draws a line.
class ToolSeparator : public QWidget {
    Q_OBJECT
public:
    ToolSeparator(const QString &name, bool divider, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool divider_;
};

} // namespace velmorath
