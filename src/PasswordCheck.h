#pragma once

#include <QByteArray>
#include <QString>

namespace velmorath {

// The password window's check: exactly seven characters, equal to the
// password once the ASCII letters of both are upper-cased (other letters,
// accented ones included, must match exactly). The password itself is never
// kept: only a salted Argon2id hash of its upper-cased form.
class PasswordCheck {
public:
    static constexpr int Length = 7;
    static inline const QString DefaultPassword = QStringLiteral("velmora");

    // Uses the stored hash; an empty one means the default password.
    explicit PasswordCheck(QByteArray storedHash);
    // With the hash of the settings.
    static PasswordCheck fromSettings();

    // Characters (not UTF-16 units) in text.
    static int characterCount(const QString &text);
    // "a" to "z" become "A" to "Z"; every other character stays. UTF-8 bytes.
    static QByteArray asciiUpper(const QString &text);
    // A new salted hash for storing in the settings. Throws
    // std::invalid_argument unless the password has exactly seven characters.
    static QByteArray hash(const QString &password);

    // True when text has seven characters and is the password.
    bool matches(const QString &text) const;

private:
    QByteArray storedHash_;
};

} // namespace velmorath
