/*
 * Works out which hint applies at the moment and signals each change of it. Two sources feed
 * setCurrent: an application-wide event filter, which looks up the widget under the pointer, and
 * the signals of watched menus, which take over while a popup is open. Both read the hint from the
 * same dynamic property that setHint writes.
 */
#include "common/HintTracker.h"

#include "common/HintText.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QWidget>

namespace velmorath {

static const char HintProperty[] = "hint";

HintTracker::HintTracker(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

HintTracker::~HintTracker()
{
    qApp->removeEventFilter(this);
}

void HintTracker::setHint(QWidget *control, const QString &hint, bool showHint)
{
    control->setProperty(HintProperty, hint);
    // With showHint false the tooltip is cleared, yet the stored hint still reaches hintChanged.
    control->setToolTip(showHint ? HintText::shortPart(hint) : QString());
}

void HintTracker::setHint(QAction *item, const QString &hint)
{
    item->setProperty(HintProperty, hint);
}

QString HintTracker::hintOf(const QObject *object)
{
    // Null gives an empty hint; menuClosing relies on this when the parent menu has no active
    // item.
    return object ? object->property(HintProperty).toString() : QString();
}

void HintTracker::watchMenu(QMenu *menu)
{
    connect(menu, &QMenu::hovered, this,
            [this](QAction *item) { setCurrent(HintText::longPart(hintOf(item))); });
    connect(menu, &QMenu::aboutToHide, this, [this, menu] { menuClosing(menu); });
}

// Closing a submenu hands the hint back to the item highlighted in the menu
// that stays open; the hint empties only when the whole menu closes.
void HintTracker::menuClosing(const QMenu *menu)
{
    const auto *parent = qobject_cast<const QMenu *>(menu->parentWidget());
    if (parent && parent->isVisible())
        setCurrent(HintText::longPart(hintOf(parent->activeAction())));
    else
        setCurrent(QString());
}

bool HintTracker::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::MouseMove:
        followPointer();
        break;
    default:
        break;
    }
    // The filter only observes: returning true would keep the event from its widget.
    return false;
}

void HintTracker::followPointer()
{
    if (QApplication::activePopupWidget())
        return; // an open menu sets the hint itself
    // The search climbs from the innermost widget and ends at its window, so a dialog never shows
    // a hint belonging to the window that owns it.
    for (const QWidget *w = QApplication::widgetAt(QCursor::pos()); w; w = w->parentWidget()) {
        const QString hint = hintOf(w);
        if (!hint.isEmpty()) {
            setCurrent(HintText::longPart(hint));
            return;
        }
        if (w->isWindow())
            break;
    }
    setCurrent(QString());
}

void HintTracker::setCurrent(const QString &text)
{
    // Mouse moves arrive constantly; listeners hear only of a changed text.
    if (text == current_)
        return;
    current_ = text;
    emit hintChanged(text);
}

} // namespace velmorath
