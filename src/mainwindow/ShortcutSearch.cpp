#include "mainwindow/ShortcutSearch.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#include <qt_windows.h>
#endif

namespace velmorath {

#ifdef Q_OS_WIN
// Qt leaves Alt+F4 to Windows, which closes the active window with it; the
// menu is offered the key first, as any other key.
class ShortcutSearch::SystemKeys : public QAbstractNativeEventFilter {
public:
    explicit SystemKeys(ShortcutSearch &search) : search_(search) {}

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        const auto *msg = static_cast<const MSG *>(message);
        if (type != "windows_generic_MSG" || msg->message != WM_SYSKEYDOWN || msg->wParam != VK_F4)
            return false;
        Qt::KeyboardModifiers modifiers = Qt::AltModifier;
        if (GetKeyState(VK_SHIFT) < 0)
            modifiers |= Qt::ShiftModifier;
        if (GetKeyState(VK_CONTROL) < 0)
            modifiers |= Qt::ControlModifier;
        return search_.offer(QKeyCombination(modifiers, Qt::Key_F4));
    }

private:
    ShortcutSearch &search_;
};
#else
class ShortcutSearch::SystemKeys {};
#endif

ShortcutSearch::ShortcutSearch(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
#ifdef Q_OS_WIN
    systemKeys_ = std::make_unique<SystemKeys>(*this);
    qApp->installNativeEventFilter(systemKeys_.get());
#endif
}

ShortcutSearch::~ShortcutSearch()
{
    qApp->removeEventFilter(this);
#ifdef Q_OS_WIN
    qApp->removeNativeEventFilter(systemKeys_.get());
#endif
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
    if (popup && item->isEnabled())
        closePopup(popup); // the command takes over from the open list
    item->trigger();       // does nothing while the item is disabled
    return true;
}

} // namespace velmorath
