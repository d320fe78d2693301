#include "common/Accessibility.h"

#include "common/HintText.h"
#include "common/HintTracker.h"
#include "widgets/GifAnimator.h"
#include "widgets/ShadowLabel.h"
#include "widgets/StatusLine.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>
#include <QWindow>
#include <vector>

namespace velmorath {

namespace {

// Menu items have no accessible name of their own in Qt; the name stored
// here is read by the menu item interface below.
const char NameProperty[] = "accessibleName";
const char DescriptionProperty[] = "accessibleDescription";

QString shortcutShownIn(const QString &caption)
{
    const qsizetype tab = caption.indexOf(QLatin1Char('\t'));
    return tab < 0 ? QString() : caption.mid(tab + 1).trimmed();
}

// A menu item as Qt describes it, except that its name and description come
// from the texts stored on the action: Qt would read the caption with the
// shortcut after the tab as the name.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(QWidget *owner, QAction *action) : owner_(owner), action_(action) {}

    bool isValid() const override { return action_ && owner_; }
    QObject *object() const override { return action_; }
    QWindow *window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(owner_.data());
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    int childCount() const override { return submenu() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && submenu() ? QAccessible::queryAccessibleInterface(submenu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && submenu() && child->object() == submenu() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *menu = child(0);
        return menu && menu->rect().contains(x, y) ? menu : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return action_->property(NameProperty).toString();
        case QAccessible::Description:
            return action_->property(DescriptionProperty).toString();
        case QAccessible::Accelerator:
            return shortcutShownIn(action_->text());
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        QRect area;
        if (auto *bar = qobject_cast<QMenuBar *>(owner_.data()))
            area = bar->actionGeometry(action_);
        else if (auto *menu = qobject_cast<QMenu *>(owner_.data()))
            area = menu->actionGeometry(action_);
        return area.translated(owner_->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !owner_->isVisible() || !action_->isVisible();
        if (auto *bar = qobject_cast<QMenuBar *>(owner_.data()))
            s.focused = bar->activeAction() == action_;
        else if (auto *menu = qobject_cast<QMenu *>(owner_.data()))
            s.focused = menu->activeAction() == action_;
        s.hotTracked = owner_->style()->styleHint(QStyle::SH_Menu_MouseTracking, nullptr, owner_);
        s.disabled = !action_->isEnabled();
        s.checkable = action_->isCheckable();
        s.checked = action_->isChecked();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                 : nullptr;
    }

    QStringList actionNames() const override
    {
        return {submenu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString &name) override
    {
        if (!action_->isEnabled())
            return;
        if (name == pressAction() && !submenu()) {
            action_->trigger();
        } else if (name == showMenuAction() && submenu()) {
            if (submenu()->isVisible())
                submenu()->hide();
            else if (auto *bar = qobject_cast<QMenuBar *>(owner_.data()))
                bar->setActiveAction(action_);
            else if (auto *menu = qobject_cast<QMenu *>(owner_.data()))
                menu->setActiveAction(action_);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QMenu *submenu() const { return action_->menu<QMenu *>(); }

    QPointer<QWidget> owner_;
    QPointer<QAction> action_;
};

// Qt reads an editable combo box's current text as its name on Linux and
// leaves the purpose to a label beside it, which a toolbar picker has not.
// A combo box that was given a name reports that name and keeps its text
// as the value.
class NamedComboAccessible : public QAccessibleWidget {
public:
    explicit NamedComboAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child->object() == box()->view())
            return 0;
        return box()->isEditable() && child->object() == box()->lineEdit() ? 1 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (box()->isEditable() &&
            box()->lineEdit()->rect().contains(box()->lineEdit()->mapFromGlobal(QPoint(x, y))))
            return child(1);
        return nullptr;
    }
    // Typing goes to the line edit, so that is what has the focus.
    QAccessibleInterface *focusChild() const override
    {
        return box()->isEditable() ? child(1) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->currentText();
        if (t == QAccessible::Accelerator)
            return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == showMenuAction() || name == pressAction())
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
};

// One panel of a status line: a piece of text that a reader reads and is
// told of when it changes.
class StatusPanelAccessible : public QAccessibleInterface {
public:
    StatusPanelAccessible(StatusLine *bar, int index) : bar_(bar), index_(index) {}

    bool isValid() const override { return bar_ && index_ < bar_->panelCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return bar_->window()->windowHandle(); }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(bar_.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? bar_->panelText(index_) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const QRect place = bar_->panelRect(index_);
        return QRect(bar_->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !bar_->isVisible();
        s.readOnly = true;
        return s;
    }

private:
    QPointer<StatusLine> bar_;
    int index_;
};

// The status line with its panels as children; Qt would see one painted
// widget without any text.
class StatusLineAccessible : public QAccessibleWidget {
public:
    explicit StatusLineAccessible(StatusLine *bar) : QAccessibleWidget(bar, QAccessible::StatusBar)
    {
    }
    ~StatusLineAccessible() override
    {
        for (QAccessible::Id id : panels_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->panelCount(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        while (int(panels_.size()) <= index) {
            auto *panel = new StatusPanelAccessible(bar(), int(panels_.size()));
            panels_.push_back(QAccessible::registerAccessibleInterface(panel));
        }
        return QAccessible::accessibleInterface(panels_[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < int(panels_.size()); ++i) {
            if (QAccessible::accessibleInterface(panels_[size_t(i)]) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint at = bar()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i) {
            if (bar()->panelRect(i).contains(at))
                return child(i);
        }
        return nullptr;
    }

private:
    StatusLine *bar() const { return static_cast<StatusLine *>(widget()); }

    mutable std::vector<QAccessible::Id> panels_;
};

// A shadowed label reads as the text it paints.
class ShadowLabelAccessible : public QAccessibleWidget {
public:
    explicit ShadowLabelAccessible(ShadowLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<ShadowLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// An animated picture is a graphic; one that a click acts on (the About
// window's, which closes it) offers that click as its press action.
class PictureAccessible : public QAccessibleWidget {
public:
    explicit PictureAccessible(GifAnimator *picture)
        : QAccessibleWidget(picture, QAccessible::Graphic)
    {
    }
    QStringList actionNames() const override
    {
        if (!picture()->reactsToClicks())
            return QAccessibleWidget::actionNames();
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && picture()->reactsToClicks() && picture()->isEnabled())
            picture()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    GifAnimator *picture() const { return static_cast<GifAnimator *>(widget()); }
};

// A check button's "Toggle" is a click, as a user's: Qt's own flips the
// button without the click its command runs on.
class CheckButtonAccessible : public QAccessibleWidget {
public:
    explicit CheckButtonAccessible(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::CheckBox)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }
    QStringList actionNames() const override
    {
        return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name != toggleAction())
            QAccessibleWidget::doAction(name);
        else if (button()->isEnabled())
            button()->click();
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

// A window made of a plain widget is a filler to Qt: it is told as the
// window it is, a dialog where the system draws it as one.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget *window)
        : QAccessibleWidget(window, window->windowType() == Qt::Dialog ? QAccessible::Dialog
                                                                       : QAccessible::Window)
    {
    }
};

constexpr char PlainWindowProperty[] = "velmorathPlainWindow";

QWidget *menuOwnerOf(QAction *action)
{
    for (QObject *object : action->associatedObjects()) {
        if (qobject_cast<QMenu *>(object) || qobject_cast<QMenuBar *>(object))
            return static_cast<QWidget *>(object);
    }
    return nullptr;
}

QAccessibleInterface *namedInterfaceFactory(const QString &className, QObject *object)
{
    if (auto *action = qobject_cast<QAction *>(object)) {
        if (className != QLatin1String("QAction") || !action->property(NameProperty).isValid())
            return nullptr;
        QWidget *owner = menuOwnerOf(action);
        return owner ? new MenuItemAccessible(owner, action) : nullptr;
    }
    if (auto *box = qobject_cast<QComboBox *>(object)) {
        if (className == QLatin1String("QComboBox") && !box->accessibleName().isEmpty())
            return new NamedComboAccessible(box);
    }
    if (auto *bar = qobject_cast<StatusLine *>(object);
        bar && className == QLatin1String(StatusLine::staticMetaObject.className()))
        return new StatusLineAccessible(bar);
    if (auto *label = qobject_cast<ShadowLabel *>(object);
        label && className == QLatin1String(ShadowLabel::staticMetaObject.className()))
        return new ShadowLabelAccessible(label);
    if (auto *picture = qobject_cast<GifAnimator *>(object);
        picture && className == QLatin1String(GifAnimator::staticMetaObject.className()))
        return new PictureAccessible(picture);
    if (auto *button = qobject_cast<QToolButton *>(object);
        button && button->isCheckable() && className == QLatin1String("QToolButton"))
        return new CheckButtonAccessible(button);
    if (object->isWidgetType() && object->property(PlainWindowProperty).toBool() &&
        className == QLatin1String(object->metaObject()->className()))
        return new WindowAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

// Qt may have described the object already (a combo box reports its value
// while the window is built); that description is dropped so that the next
// query takes the stored name.
template <typename Wanted> void refreshInterface(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (iface && !dynamic_cast<Wanted *>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void installFactoryOnce()
{
    static const bool installed = [] {
        QAccessible::installFactory(&namedInterfaceFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// A label's own text is its name already and may change (the clock), so
// only the captions that name a control are taken.
QString captionOf(const QWidget *control)
{
    if (auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    if (auto *group = qobject_cast<const QGroupBox *>(control))
        return group->title();
    if (auto *menu = qobject_cast<const QMenu *>(control))
        return menu->title();
    return QString();
}

void nameWidget(QWidget *control)
{
    if (auto *button = qobject_cast<QToolButton *>(control); button && button->isCheckable())
        refreshInterface<CheckButtonAccessible>(control);
    // Described before the factory was there (a panel written while the
    // window was built): described anew.
    if (qobject_cast<StatusLine *>(control))
        refreshInterface<StatusLineAccessible>(control);
    if (qobject_cast<ShadowLabel *>(control))
        refreshInterface<ShadowLabelAccessible>(control);
    if (auto *label = qobject_cast<QLabel *>(control); label && !label->text().isEmpty())
        return;
    const AccessibleTexts texts =
        AccessibleTexts::from(captionOf(control), HintTracker::hintOf(control));
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(texts.name);
    if (control->accessibleDescription().isEmpty())
        control->setAccessibleDescription(texts.description);
    auto *box = qobject_cast<QComboBox *>(control);
    if (!box || box->accessibleName().isEmpty())
        return;
    refreshInterface<NamedComboAccessible>(box);
    // The line edit of an editable combo box takes the focus, so it needs
    // the box's name too.
    if (box->lineEdit()) {
        if (box->lineEdit()->accessibleName().isEmpty())
            box->lineEdit()->setAccessibleName(box->accessibleName());
        if (box->lineEdit()->accessibleDescription().isEmpty())
            box->lineEdit()->setAccessibleDescription(box->accessibleDescription());
    }
}

void nameMenuItems(const QWidget *menu)
{
    for (QAction *item : menu->actions()) {
        if (item->isSeparator() || item->property(NameProperty).isValid())
            continue;
        const AccessibleTexts texts =
            AccessibleTexts::from(item->text(), HintTracker::hintOf(item));
        item->setProperty(NameProperty, texts.name);
        item->setProperty(DescriptionProperty, texts.description);
        refreshInterface<MenuItemAccessible>(item);
    }
}

} // namespace

QString AccessibleTexts::stripCaption(const QString &caption)
{
    const qsizetype tab = caption.indexOf(QLatin1Char('\t'));
    const QString shown = tab < 0 ? caption : caption.left(tab);
    QString name;
    name.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == QLatin1Char('&') && i + 1 < shown.size())
            ++i; // "&x" marks x as the access key; "&&" is one "&"
        name += shown[i];
    }
    return name.trimmed();
}

AccessibleTexts AccessibleTexts::from(const QString &caption, const QString &hint)
{
    AccessibleTexts texts;
    const QString shortPart = HintText::shortPart(hint).trimmed();
    const QString longPart = HintText::longPart(hint).trimmed();
    texts.name = stripCaption(caption);
    if (texts.name.isEmpty())
        texts.name = shortPart;
    if (texts.name.isEmpty()) {
        // A hint of the form "|long" names the control by its long part; a
        // bar left in it is no word a reader should spell out.
        texts.name = QString(longPart).remove(QLatin1Char('|')).trimmed();
        return texts;
    }
    if (longPart != texts.name)
        texts.description = longPart;
    return texts;
}

void nameControlsForScreenReaders(QWidget *window)
{
    installFactoryOnce();
    if (window->isWindow() && !qobject_cast<QDialog *>(window) &&
        !qobject_cast<QMainWindow *>(window)) {
        window->setProperty(PlainWindowProperty, true);
        refreshInterface<WindowAccessible>(window);
    }
    const QList<QWidget *> controls = window->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        nameWidget(control);
        if (qobject_cast<QMenu *>(control) || qobject_cast<QMenuBar *>(control))
            nameMenuItems(control);
    }
}

} // namespace velmorath
