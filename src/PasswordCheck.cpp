/*
 * Checks typed text against a stored libsodium hash and makes new hashes. Both hash and matches
 * require Length characters and then fold the text with asciiUpper; the two must keep the same
 * folding, or stored hashes stop matching.
 */
#include "PasswordCheck.h"

#include "Settings.h"

#include <QList>
#include <sodium.h>
#include <stdexcept>

namespace velmorath {

namespace {

void initSodium()
{
    // sodium_init returns 1 when it has already run, so repeated calls are fine.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

PasswordCheck::PasswordCheck(QByteArray storedHash) : storedHash_(std::move(storedHash)) {}

PasswordCheck PasswordCheck::fromSettings()
{
    return PasswordCheck(Settings::passwordHash());
}

int PasswordCheck::characterCount(const QString &text)
{
    return int(text.toUcs4().size());
}

QByteArray PasswordCheck::asciiUpper(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    for (char &c : bytes) {
        // Bytes of multi-byte UTF-8 characters lie outside this range, so "ação" becomes "AçãO".
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return bytes;
}

QByteArray PasswordCheck::hash(const QString &password)
{
    if (characterCount(password) != Length)
        throw std::invalid_argument("the password must have exactly 7 characters");
    initSodium();
    const QByteArray upper = asciiUpper(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, upper.constData(), quint64(upper.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("not enough memory to hash the password");
    // The result is a null-terminated string that carries its own salt and parameters.
    return QByteArray(out);
}

bool PasswordCheck::matches(const QString &text) const
{
    if (characterCount(text) != Length)
        return false;
    const QByteArray upper = asciiUpper(text);
    if (storedHash_.isEmpty())
        return upper == asciiUpper(DefaultPassword);
    initSodium();
    // Each hash has a fresh salt, so comparing two hash strings would fail even for equal
    // passwords.
    return crypto_pwhash_str_verify(storedHash_.constData(), upper.constData(),
                                    quint64(upper.size())) == 0;
}

} // namespace velmorath
