/*
 * Reads a program's accessibility tree through libatspi and sends it keyboard and mouse input. A
 * node holds a counted reference to one accessible object, or null, and queries go out afresh
 * through children() and the readers, so two reads of one node can differ. Null nodes, missing
 * interfaces and failed calls all give the same fallback: empty text, -1, false or an empty
 * rectangle. Searches build on children() and hand each node to the caller's predicate.
 * startAtspiClient() has to succeed before nodes are read or input is sent, and stopAtspiClient()
 * ends the session.
 */
#include "AtspiNode.h"

#include <atspi/atspi.h>

namespace {

// Takes ownership of text and frees it after copying. Null gives an empty string, and g_free
// accepts null, so callers pass on whatever a failed call returned.
QString takeString(gchar *text)
{
    const QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

// A failed call reads as empty: the tests poll until the tree shows what
// they wait for, so an object that is being replaced is no error by itself.
template <typename T> T orDefault(GError *error, T value, T fallback)
{
    // The value was already computed as an argument, so a string wrapped in takeString() is freed
    // even when the error discards it. The error is freed here, so a caller must not touch it
    // afterwards.
    if (!error)
        return value;
    g_error_free(error);
    return fallback;
}

// The node must not be null; the public state readers check that first. An object whose state set
// can't be had counts as not having the state.
bool stateOf(AtspiAccessible *node, AtspiStateType state)
{
    AtspiStateSet *states = atspi_accessible_get_state_set(node);
    if (!states)
        return false;
    const bool set = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return set;
}

} // namespace

AtspiNode::AtspiNode(const AtspiNode &other) : node_(other.node_)
{
    if (node_)
        g_object_ref(node_);
}

AtspiNode &AtspiNode::operator=(const AtspiNode &other)
{
    // The new reference is taken before the old one is dropped. On self-assignment with a count of
    // 1 it goes 1, 2, 1; the other order would destroy the object before it was stored again.
    if (other.node_)
        g_object_ref(other.node_);
    if (node_)
        g_object_unref(node_);
    node_ = other.node_;
    return *this;
}

AtspiNode::~AtspiNode()
{
    if (node_)
        g_object_unref(node_);
}

AtspiNode AtspiNode::desktop()
{
    return AtspiNode(atspi_get_desktop(0));
}

QString AtspiNode::role() const
{
    if (!node_)
        return QString();
    GError *error = nullptr;
    gchar *text = atspi_accessible_get_role_name(node_, &error);
    return orDefault(error, takeString(text), QString());
}

QString AtspiNode::name() const
{
    if (!node_)
        return QString();
    GError *error = nullptr;
    gchar *text = atspi_accessible_get_name(node_, &error);
    return orDefault(error, takeString(text), QString());
}

QString AtspiNode::description() const
{
    if (!node_)
        return QString();
    GError *error = nullptr;
    gchar *text = atspi_accessible_get_description(node_, &error);
    return orDefault(error, takeString(text), QString());
}

qint64 AtspiNode::processId() const
{
    if (!node_)
        return -1;
    GError *error = nullptr;
    const guint pid = atspi_accessible_get_process_id(node_, &error);
    // The type is spelled out because guint and int would give T two conflicting deductions. In
    // qint64 each guint stays non-negative, so -1 can't be mistaken for a process id.
    return orDefault<qint64>(error, pid, -1);
}

QList<AtspiNode> AtspiNode::children() const
{
    QList<AtspiNode> result;
    if (!node_)
        return result;
    GError *error = nullptr;
    const gint count = atspi_accessible_get_child_count(node_, &error);
    // With an error, the first test frees it and yields 0, so the loop ends without a second look
    // at the freed pointer. Without one, each test just returns count.
    for (gint i = 0; i < orDefault(error, count, 0); ++i) {
        GError *childError = nullptr;
        AtspiAccessible *child = atspi_accessible_get_child_at_index(node_, i, &childError);
        if (childError)
            g_error_free(childError);
        // A child that vanished since the count is skipped, so positions in the result may be
        // lower than the indexes in the tree.
        if (child)
            result << AtspiNode(child);
    }
    return result;
}

bool AtspiNode::isEnabled() const
{
    return node_ && stateOf(node_, ATSPI_STATE_ENABLED);
}

bool AtspiNode::isChecked() const
{
    return node_ && stateOf(node_, ATSPI_STATE_CHECKED);
}

bool AtspiNode::isShowing() const
{
    return node_ && stateOf(node_, ATSPI_STATE_SHOWING);
}

bool AtspiNode::isActive() const
{
    return node_ && stateOf(node_, ATSPI_STATE_ACTIVE);
}

bool AtspiNode::hasText() const
{
    if (!node_)
        return false;
    AtspiText *text = atspi_accessible_get_text_iface(node_);
    if (text)
        g_object_unref(text);
    // The pointer is only compared with null after its reference is gone, never followed.
    return text != nullptr;
}

QString AtspiNode::text() const
{
    AtspiText *iface = node_ ? atspi_accessible_get_text_iface(node_) : nullptr;
    if (!iface)
        return QString();
    GError *error = nullptr;
    // From 0 to -1 means the whole text, up to its end.
    gchar *text = atspi_text_get_text(iface, 0, -1, &error);
    g_object_unref(iface);
    return orDefault(error, takeString(text), QString());
}

int AtspiNode::caretOffset() const
{
    AtspiText *iface = node_ ? atspi_accessible_get_text_iface(node_) : nullptr;
    if (!iface)
        return -1;
    GError *error = nullptr;
    const gint offset = atspi_text_get_caret_offset(iface, &error);
    g_object_unref(iface);
    return orDefault(error, offset, -1);
}

QString AtspiNode::lineAt(int offset) const
{
    AtspiText *iface = node_ ? atspi_accessible_get_text_iface(node_) : nullptr;
    if (!iface)
        return QString();
    GError *error = nullptr;
    AtspiTextRange *range =
        atspi_text_get_string_at_offset(iface, offset, ATSPI_TEXT_GRANULARITY_LINE, &error);
    g_object_unref(iface);
    // Copied before the range and its content are freed below; both belong to the caller.
    const QString line = range ? QString::fromUtf8(range->content) : QString();
    if (range) {
        g_free(range->content);
        g_free(range);
    }
    return orDefault(error, line, QString());
}

QStringList AtspiNode::actionNames() const
{
    QStringList names;
    AtspiAction *iface = node_ ? atspi_accessible_get_action_iface(node_) : nullptr;
    if (!iface)
        return names;
    GError *error = nullptr;
    const gint count = atspi_action_get_n_actions(iface, &error);
    for (gint i = 0; i < orDefault(error, count, 0); ++i) {
        GError *nameError = nullptr;
        gchar *name = atspi_action_get_action_name(iface, i, &nameError);
        // An unreadable name still takes a place as an empty string. doAction() uses the position
        // in this list as the action's index: if action 0 can't be read and action 1 is "Press",
        // "Press" must stay at 1.
        names << orDefault(nameError, takeString(name), QString());
    }
    g_object_unref(iface);
    return names;
}

bool AtspiNode::doAction(const QString &action) const
{
    const qsizetype index = actionNames().indexOf(action);
    AtspiAction *iface = node_ ? atspi_accessible_get_action_iface(node_) : nullptr;
    if (!iface)
        return false;
    GError *error = nullptr;
    // An unknown action has index -1, so the call is skipped, error stays null and the result is
    // false.
    const bool done = index >= 0 && atspi_action_do_action(iface, gint(index), &error);
    g_object_unref(iface);
    return orDefault(error, done, false);
}

bool AtspiNode::grabFocus() const
{
    AtspiComponent *iface = node_ ? atspi_accessible_get_component_iface(node_) : nullptr;
    if (!iface)
        return false;
    GError *error = nullptr;
    const bool done = atspi_component_grab_focus(iface, &error);
    g_object_unref(iface);
    return orDefault(error, done, false);
}

QRect AtspiNode::extents() const
{
    AtspiComponent *iface = node_ ? atspi_accessible_get_component_iface(node_) : nullptr;
    if (!iface)
        return QRect();
    GError *error = nullptr;
    // Screen coordinates, the same kind movePointer() and clickAt() take, so a point inside this
    // rectangle can be passed to them directly.
    AtspiRect *place = atspi_component_get_extents(iface, ATSPI_COORD_TYPE_SCREEN, &error);
    g_object_unref(iface);
    QRect result;
    if (place)
        result = QRect(place->x, place->y, place->width, place->height);
    g_free(place);
    return orDefault(error, result, QRect());
}

// Depth first, each parent before its children; the starting node itself is not tested. With
// firstOnly, found must be empty on entry, as any entry ends the search.
void AtspiNode::collect(const Predicate &wanted, QList<AtspiNode> &found, bool firstOnly) const
{
    for (const AtspiNode &child : children()) {
        if (firstOnly && !found.isEmpty())
            return;
        if (wanted(child))
            found << child;
        // After a match with firstOnly this still reads the match's children once, then the check
        // at the top of the loop returns at each level.
        child.collect(wanted, found, firstOnly);
    }
}

AtspiNode AtspiNode::find(const Predicate &wanted) const
{
    QList<AtspiNode> found;
    collect(wanted, found, true);
    return found.isEmpty() ? AtspiNode() : found.first();
}

QList<AtspiNode> AtspiNode::findAll(const Predicate &wanted) const
{
    QList<AtspiNode> found;
    collect(wanted, found, false);
    return found;
}

// Looks at direct children only, unlike find(). The name is read only when the role matches, which
// saves a call for the others.
AtspiNode AtspiNode::child(const QString &role, const QString &name) const
{
    for (const AtspiNode &node : children()) {
        if (node.role() == role && node.name() == name)
            return node;
    }
    return AtspiNode();
}

namespace AtspiInput {

namespace {

bool generate(glong value, const gchar *string, AtspiKeySynthType type)
{
    GError *error = nullptr;
    const bool done = atspi_generate_keyboard_event(value, string, type, &error);
    return orDefault(error, done, false);
}

} // namespace

bool typeText(const QString &text)
{
    // The temporary UTF-8 bytes live until the whole expression ends, so the pointer stays valid
    // during the call.
    return generate(0, text.toUtf8().constData(), ATSPI_KEY_STRING);
}

bool pressKeysym(unsigned long keysym)
{
    return generate(glong(keysym), nullptr, ATSPI_KEY_SYM);
}

// Sends only the press: the key stays down until releaseKeycode() gets the same keycode. These two
// take hardware keycodes, while pressKeysym() takes a keysym.
bool holdKeycode(int keycode)
{
    return generate(keycode, nullptr, ATSPI_KEY_PRESS);
}

bool releaseKeycode(int keycode)
{
    return generate(keycode, nullptr, ATSPI_KEY_RELEASE);
}

namespace {

bool mouse(QPoint onScreen, const char *event)
{
    GError *error = nullptr;
    const bool done = atspi_generate_mouse_event(onScreen.x(), onScreen.y(), event, &error);
    return orDefault(error, done, false);
}

} // namespace

bool movePointer(QPoint onScreen)
{
    return mouse(onScreen, "abs");
}

bool clickAt(QPoint onScreen)
{
    // The pointer moves first, and a failed move sends no click.
    return mouse(onScreen, "abs") && mouse(onScreen, "b1c");
}

} // namespace AtspiInput

bool startAtspiClient(QString *why)
{
    // 0 means connected and 1 means already initialized, so both pass. why is written only on
    // failure and must point to a string.
    if (atspi_init() > 1) {
        *why = QStringLiteral("the accessibility client library could not connect to the bus");
        return false;
    }
    // Nothing is kept from one read to the next: the tests poll the program
    // and must see each change, without running the library's event loop.
    AtspiAccessible *desktop = atspi_get_desktop(0);
    atspi_accessible_set_cache_mask(desktop, ATSPI_CACHE_NONE);
    g_object_unref(desktop);
    return true;
}

void stopAtspiClient()
{
    atspi_exit();
}
