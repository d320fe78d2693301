/*
 * Filters the whole application's events and drops user input meant for widgets that were not
 * opened. Gates form a stack linked through below_, with topGate at its head. Each gate installs
 * its own filter, so input must pass all of them, whereas allows consults only the top one.
 */
#include "common/InputGate.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>

namespace velmorath {

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// The gate put up last; gates come and go in nested order.
InputGate *topGate = nullptr;

} // namespace

InputGate::InputGate(QWidget *open) : below_(topGate)
{
    this->open(open);
    qApp->installEventFilter(this);
    topGate = this;
}

InputGate::~InputGate()
{
    qApp->removeEventFilter(this);
    // Restores the gate beneath, or null for the outermost, after which allows accepts every
    // command again.
    topGate = below_;
}

void InputGate::open(QAction *command)
{
    commands_.push_back(command);
}

bool InputGate::allows(const QAction *command)
{
    return !topGate || std::find(topGate->commands_.begin(), topGate->commands_.end(), command) !=
                           topGate->commands_.end();
}

void InputGate::open(QWidget *widget)
{
    open_.emplace_back(widget);
}

bool InputGate::isOpen(const QWidget *widget) const
{
    // A destroyed widget leaves a null pointer, which matches nothing. isAncestorOf stops at
    // window boundaries, so a separate window owned by an open widget needs an open call of its
    // own.
    return std::any_of(open_.begin(), open_.end(), [widget](const QPointer<QWidget> &open) {
        return open && (open == widget || open->isAncestorOf(widget));
    });
}

bool InputGate::eventFilter(QObject *watched, QEvent *event)
{
    if (!isUserInput(event->type()))
        return false;
    // Shortcuts are dropped whatever their target, even inside an open widget; this must precede
    // the window test, which would let some through.
    if (event->type() == QEvent::Shortcut)
        return true;
    // A window hands its input on to its widgets, which are judged then.
    if (watched->isWindowType())
        return false;
    // Input to an object that is neither a window nor a widget leaves this null and is dropped as
    // well.
    const auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && isOpen(widget))
        return false;
    // A close event left accepted would close the window all the same.
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}

} // namespace velmorath
