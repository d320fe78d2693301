#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace velmorath {

// While it lives, the user's input reaches only the widgets it was opened
// to and what they hold: to any other widget it is dropped, as a modal
// window drops it, and no shortcut or menu fires. Painting, timers and
// everything else go on.
class InputGate : public QObject {
public:
    explicit InputGate(QWidget *open);
    ~InputGate() override;
    InputGate(const InputGate &) = delete;
    InputGate &operator=(const InputGate &) = delete;

    void open(QWidget *widget);
    // A command whose key may still run it (the program matches its menu
    // keys itself, before any widget sees them).
    void open(QAction *command);
    // Whether a command's key may run it now: always, unless a gate is up
    // that was not opened to it.
    static bool allows(const QAction *command);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOpen(const QWidget *widget) const;

    std::vector<QPointer<QWidget>> open_;
    std::vector<const QAction *> commands_;
    InputGate *below_ = nullptr;
};

} // namespace velmorath
