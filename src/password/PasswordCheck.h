#pragma once

#include <QByteArray>
#include <QString>

namespace velmorath {

// The password window's check: exactly seven characters, equal to the
// password once the ASCII letters of both are upper-cased (other letters,
// accented ones included, must match exactly). The password itself is never
// kept: only a salted Argon2id hash of its upper-cased form.
//
// It fails closed: only a missing setting means the default password. A
// damaged one, or a hash that is not what the password tool writes (another
// algorithm, a cost above the tool's), refuses every password.
class PasswordCheck {
public:
    static constexpr int Length = 7;
    static inline const QString DefaultPassword = QStringLiteral("velmora");

    // The cost of the hashes the tool writes, and the most a stored hash may
    // ask for: the common Argon2id floor of 19 MiB and two passes, which
    // keeps one check under a tenth of a second, so the window answers at
    // once.
    static constexpr unsigned long long OpsLimit = 2;
    static constexpr size_t MemLimitBytes = 19 * 1024 * 1024;

    // Uses the stored hash; an empty one means the default password.
    explicit PasswordCheck(QByteArray storedHash);
    // One that refuses every password.
    static PasswordCheck damaged();
    // With the hash of the settings.
    static PasswordCheck fromSettings();

    // Characters (not UTF-16 units) in text.
    static int characterCount(const QString &text);
    // "a" to "z" become "A" to "Z"; every other character stays. UTF-8 bytes.
    static QByteArray asciiUpper(const QString &text);
    // A new salted hash for storing in the settings. Throws
    // std::invalid_argument unless the password has exactly seven characters.
    static QByteArray hash(const QString &password);
    // True for an Argon2id hash in the form the tool writes, with a cost no
    // higher than the tool's.
    static bool isAcceptedHash(const QByteArray &hash);

    // True when the stored setting cannot be trusted; nothing matches then.
    bool isDamaged() const { return damaged_; }
    // What the user reads then, with how to reset the setting.
    static QString damagedText();

    // True when text has seven characters and is the password.
    bool matches(const QString &text) const;

private:
    QByteArray storedHash_;
    bool damaged_ = false;
};

} // namespace velmorath
