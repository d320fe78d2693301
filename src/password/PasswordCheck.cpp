/*
 * Decides whether a text is the password and makes the hashes it is compared with. fromSettings()
 * turns the stored setting into a check that holds a hash, stands for the default password or
 * refuses everything. hash() and matches() both pass text through the same length count and
 * upper-casing, so the two sides stay comparable.
 */
#include "password/PasswordCheck.h"

#include "common/Settings.h"

#include <QList>
#include <QRegularExpression>
#include <sodium.h>
#include <stdexcept>

namespace velmorath {

namespace {

void initSodium()
{
    // sodium_init() returns 1 when the library is already set up, so repeated calls are harmless;
    // only a negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

PasswordCheck::PasswordCheck(QByteArray storedHash)
    : storedHash_(std::move(storedHash)),
      damaged_(!storedHash_.isEmpty() && !isAcceptedHash(storedHash_))
{
}

PasswordCheck PasswordCheck::damaged()
{
    PasswordCheck check{QByteArray()};
    // The empty hash alone would mean the default password, so the flag has to be set as well.
    check.damaged_ = true;
    return check;
}

PasswordCheck PasswordCheck::fromSettings()
{
    const Settings::StoredPassword stored = Settings::storedPassword();
    switch (stored.state) {
    case Settings::StoredPassword::State::Missing:
        return PasswordCheck(QByteArray());
    case Settings::StoredPassword::State::Present:
        // An empty value was written by no one: damaged as well.
        return stored.hash.isEmpty() ? damaged() : PasswordCheck(stored.hash);
    case Settings::StoredPassword::State::Damaged:
        break;
    }
    return damaged();
}

QString PasswordCheck::damagedText()
{
    return QString::fromUtf8("A senha guardada nas configurações (%1) está danificada: nenhuma "
                             "senha é aceita. Para voltar à senha original, execute "
                             "\"velmorath-password --reset\"")
        .arg(Settings::fileName());
}

int PasswordCheck::characterCount(const QString &text)
{
    // A surrogate pair counts once, but a combining accent counts as a character of its own.
    return int(text.toUcs4().size());
}

QByteArray PasswordCheck::asciiUpper(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // Working on bytes is sound because every byte of a multi-byte UTF-8 character lies outside
    // the ASCII range.
    for (char &c : bytes) {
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
    if (crypto_pwhash_str_alg(out, upper.constData(), quint64(upper.size()), OpsLimit,
                              MemLimitBytes, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("not enough memory to hash the password");
    // The library ends the string with a zero byte, so this copies just the text and not the rest
    // of the buffer.
    return QByteArray(out);
}

bool PasswordCheck::isAcceptedHash(const QByteArray &hash)
{
    // 16 bytes of salt and 32 of hash, in unpadded Base64.
    static const QRegularExpression form(QStringLiteral(
        R"(^\$argon2id\$v=19\$m=([0-9]{1,10}),t=([0-9]{1,10}),p=1\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43}$)"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(hash));
    if (!match.hasMatch())
        return false;
    // Ten digits at most always fit in 64 bits, so the conversion cannot overflow. The upper limit
    // is 19456 KiB: "m=19456,t=2" passes, "t=3" does not.
    const qulonglong memoryKiB = match.captured(1).toULongLong();
    const qulonglong passes = match.captured(2).toULongLong();
    return memoryKiB >= crypto_pwhash_MEMLIMIT_MIN / 1024 && memoryKiB <= MemLimitBytes / 1024 &&
           passes >= crypto_pwhash_OPSLIMIT_MIN && passes <= OpsLimit;
}

bool PasswordCheck::matches(const QString &text) const
{
    // The damaged flag must be tested before the empty hash below, or a damaged setting would
    // accept the default password.
    if (damaged_ || characterCount(text) != Length)
        return false;
    const QByteArray upper = asciiUpper(text);
    if (storedHash_.isEmpty())
        return upper == asciiUpper(DefaultPassword);
    initSodium();
    // Salt and cost are read back from the stored string, so no other parameters are needed.
    return crypto_pwhash_str_verify(storedHash_.constData(), upper.constData(),
                                    quint64(upper.size())) == 0;
}

} // namespace velmorath
