#include "mainwindow/ShortcutSearch.h"

#include "common/InputGate.h"
#include "platform/SystemKeys.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>

namespace velmorath {

// The menu is offered the keys the system would act on first, as any other
// key.
class ShortcutSearch::SystemKeys {
public:
    explicit SystemKeys(ShortcutSearch &search)
        : offer_(velmorath::SystemKeys::offerTo(
              [&search](QKeyCombination key) { return search.offer(key); }))
    {
    }

private:
    std::unique_ptr<velmorath::SystemKeys::Offer> offer_;
};

ShortcutSearch::ShortcutSearch(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
    systemKeys_ = std::make_unique<SystemKeys>(*this);
}

ShortcutSearch::~ShortcutSearch()
{
    qApp->removeEventFilter(this);
    systemKeys_.reset();
}

void ShortcutSearch::add(QAction *item, const QKeySequence &key)
{
    if (!key.isEmpty())
        entries_.push_back({item, key[0]});
}

QAction *ShortcutSearch::find(QKeyCombination key) const
{
    for (const Entry &entry : entries_)
        if (entry.item && entry.key == key)
            return entry.item;
    return nullptr;
}

static void closePopup(QWidget *popup)
{
    // A combo box's list is a popup window inside the box.
    for (QWidget *w = popup->parentWidget(); w; w = w->parentWidget()) {
        if (auto *box = qobject_cast<QComboBox *>(w)) {
            box->hidePopup();
            return;
        }
    }
    popup->close();
}

bool ShortcutSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers =
        keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    return offer(QKeyCombination(modifiers, Qt::Key(keyEvent->key())));
}

bool ShortcutSearch::offer(QKeyCombination key)
{
    // A modal dialog disables the main window and with it the menu's keys;
    // an open menu handles its own keys. Other popups, such as a picker's
    // list, pass them on like any window of the program.
    QWidget *popup = QApplication::activePopupWidget();
    if (QApplication::activeModalWidget() || qobject_cast<QMenu *>(popup))
        return false;
    QAction *item = find(key);
    if (!item)
        return false;
    // While only some widgets take input, the other items' keys are taken
    // and dropped, as a disabled item's are.
    if (!InputGate::allows(item))
        return true;
    if (popup && item->isEnabled())
        closePopup(popup); // the command takes over from the open list
    item->trigger();       // does nothing while the item is disabled
    return true;
}

} // namespace velmorath
