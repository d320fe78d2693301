#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace velmorath {

// The program's current hint: the long part of the hint of the control
// under the pointer (or of its nearest enclosing control that has one), or
// of the highlighted menu item while a menu is open. Hints are stored on
// controls and menu items as the property "hint".
class HintTracker : public QObject {
    Q_OBJECT
public:
    explicit HintTracker(QObject *parent = nullptr);
    ~HintTracker() override;

    // Stores the hint; the short part becomes the tooltip when shown.
    static void setHint(QWidget *control, const QString &hint, bool showHint);
    static void setHint(QAction *item, const QString &hint);
    static QString hintOf(const QObject *object);

    // Follows the menu's highlighted item, through its submenus.
    void watchMenu(QMenu *menu);
    QString current() const { return current_; }

signals:
    void hintChanged(const QString &longPart);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCurrent(const QString &text);
    void followPointer();
    void menuClosing(const QMenu *menu);

    QString current_;
};

} // namespace velmorath
