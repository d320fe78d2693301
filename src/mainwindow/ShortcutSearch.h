#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QAction;

namespace velmorath {

// The menu's shortcut keys: a key pressed in any window of the program is
// matched against the items in menu order, the first item carrying it wins
// and the key is consumed, also when that item is disabled. Nothing is
// matched while a modal dialog or one of the menus is open.
class ShortcutSearch : public QObject {
    Q_OBJECT
public:
    explicit ShortcutSearch(QObject *parent = nullptr);
    ~ShortcutSearch() override;

    void add(QAction *item, const QKeySequence &key);
    // The first item carrying the key, or null.
    QAction *find(QKeyCombination key) const;
    // Runs the item carrying a key pressed in one of the program's windows;
    // true when the key was taken.
    bool offer(QKeyCombination key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class SystemKeys;
    std::unique_ptr<SystemKeys> systemKeys_;
    struct Entry {
        QPointer<QAction> item;
        QKeyCombination key;
    };
    std::vector<Entry> entries_;
};

} // namespace velmorath
