#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

class QAction;
class QProgressDialog;
class QWidget;

namespace velmorath {

class InputGate;

// The progress indication of a long command (opening, pasting, saving,
// printing a large text): a window with a Portuguese caption and a bar,
// built and shown at the first step after the work has lasted about half a
// second. Each step lets the windows paint; the user's input waits until the
// work is done. Work that can be undone offers Cancelar: the step after the
// user chose it raises CommandCancelled.
//
// Work that lets one widget take input meanwhile (a file shown as it is
// read) says so before the window shows: from then on input reaches that
// widget at every step, and the window, shown in the corner of its parent
// without taking the focus, blocks nothing; input to anything else is
// dropped (InputGate).
class LongWork {
public:
    enum class Stop { No, Cancel };
    LongWork(QWidget *parent, const QString &caption, qint64 total, Stop stop = Stop::No);
    ~LongWork();
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    // Moves the bar to `done` of the total and lets pending paints through.
    void step(qint64 done);

    // The widget that takes input from now on, and commands whose keys
    // still run them.
    void letInputTo(QWidget *widget, const QList<QAction *> &commands = {});

    // Shows the window at once, for work that cannot report its steps.
    void showNow();

    // How long work runs before the window appears; tests shorten it.
    static int showDelayMs();
    static void setShowDelayMs(int ms);

    static inline const QString Opening = QString::fromUtf8("Abrindo…");
    static inline const QString Pasting = QString::fromUtf8("Colando…");
    static inline const QString Saving = QString::fromUtf8("Gravando…");
    static inline const QString Printing = QString::fromUtf8("Imprimindo…");

private:
    void showWindow();

    QPointer<QWidget> parent_;
    QString caption_;
    qint64 total_;
    Stop stop_;
    QElapsedTimer clock_;
    std::unique_ptr<QProgressDialog> window_;
    std::unique_ptr<InputGate> gate_;
};

} // namespace velmorath
