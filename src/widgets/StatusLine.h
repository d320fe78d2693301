#pragma once

#include <QStringList>
#include <QWidget>
#include <vector>

namespace velmorath {

// A status bar of fixed panels drawn side by side; the last one reaches the
// bar's right end.
class StatusLine : public QWidget {
    Q_OBJECT
public:
    struct Panel {
        int width;
        bool lowered;
    };
    StatusLine(const QString &name, std::vector<Panel> panels, QWidget *parent = nullptr);

    int panelCount() const { return int(panels_.size()); }
    QString panelText(int index) const { return texts_.value(index); }
    void setPanelText(int index, const QString &text);
    // The panel's extent in the bar's coordinates.
    QRect panelRect(int index) const;
    // Where the panel's text is drawn; what lies beyond is cut.
    QRect panelTextRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect bevelRect(int index) const;

    std::vector<Panel> panels_;
    QStringList texts_;
};

} // namespace velmorath
