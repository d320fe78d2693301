// A desktop session as a screen reader user has it: a private session bus,
// the accessibility bus started by its launcher and switched on, and the
// program run on them as a second process.
#pragma once

#include "AtspiNode.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class ReaderSession {
public:
    ReaderSession() = default;
    ~ReaderSession();
    ReaderSession(const ReaderSession &) = delete;
    ReaderSession &operator=(const ReaderSession &) = delete;

    // Starts the buses and connects this process to them as a reader.
    // False, with the reason, when they cannot run here.
    bool startBuses(QString *why);
    // Starts the program in a home of its own and waits until it shows
    // its main window on the accessibility bus. False, with the reason.
    bool startProgram(const QString &path, QString *why);

    AtspiNode application() const { return application_; }

private:
    bool waitForLauncher(QString *why);

    QTemporaryDir home_;
    std::unique_ptr<QProcess> sessionBus_;
    std::unique_ptr<QProcess> launcher_;
    std::unique_ptr<QProcess> program_;
    QString address_;
    AtspiNode application_;
    bool clientStarted_ = false;
};
