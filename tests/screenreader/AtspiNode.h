// A node of the accessible tree as a screen reader reads it: through
// libatspi, from outside the program, over the accessibility bus.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

struct _AtspiAccessible;

class AtspiNode {
public:
    AtspiNode() = default;
    AtspiNode(const AtspiNode &other);
    AtspiNode &operator=(const AtspiNode &other);
    ~AtspiNode();

    // The root of every program that registered with the accessibility bus.
    static AtspiNode desktop();

    bool isNull() const { return node_ == nullptr; }
    QString role() const; // as a reader says it: "push button", "check box"
    QString name() const;
    QString description() const;
    qint64 processId() const;
    QList<AtspiNode> children() const;

    bool isEnabled() const;
    bool isChecked() const;
    bool isShowing() const;
    bool isActive() const; // the window that has the keyboard

    bool hasText() const;
    QString text() const;
    int caretOffset() const;
    QString lineAt(int offset) const; // what a reader reads as the current line

    QStringList actionNames() const;
    bool doAction(const QString &action) const;
    bool grabFocus() const;
    QRect extents() const; // on the screen

    // Depth first, in the order the tree gives its children.
    using Predicate = std::function<bool(const AtspiNode &)>;
    AtspiNode find(const Predicate &wanted) const;
    QList<AtspiNode> findAll(const Predicate &wanted) const;
    // A direct child of the given role and name.
    AtspiNode child(const QString &role, const QString &name) const;

private:
    explicit AtspiNode(_AtspiAccessible *adopted) : node_(adopted) {}
    void collect(const Predicate &wanted, QList<AtspiNode> &found, bool firstOnly) const;

    _AtspiAccessible *node_ = nullptr;
};

// Input as a user's keyboard and mouse give it, synthesised by the
// accessibility registry into the X server.
namespace AtspiInput {

bool typeText(const QString &text);
bool pressKeysym(unsigned long keysym);
// A key held down or let go, by its hardware code, for chords.
bool holdKeycode(int keycode);
bool releaseKeycode(int keycode);
bool movePointer(QPoint onScreen);
bool clickAt(QPoint onScreen); // the first button, pressed and let go

} // namespace AtspiInput

// Connects this process to the accessibility bus of the session in
// DBUS_SESSION_BUS_ADDRESS. False, with the reason, when that fails.
bool startAtspiClient(QString *why);
void stopAtspiClient();
