#include "PosixRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace velmorath::platform::posix {

namespace {

// A writer holds the lock for a few milliseconds; one that died or hangs
// holding it is taken over after this long.
constexpr int StaleLockMs = 5000;
constexpr int LockWaitMs = 10000;

QString fromNative(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

PosixRegistry::PosixRegistry(QString fileName) : fileName_(std::move(fileName)) {}

bool PosixRegistry::update(const std::function<bool(RegistryFile &)> &change) const
{
    // Read, change and write back under a lock beside the file, so that
    // writers in other processes lose nothing between reading and replacing.
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    QLockFile lock(fileName_ + QStringLiteral(".lock"));
    lock.setStaleLockTime(StaleLockMs);
    if (!lock.tryLock(LockWaitMs))
        return false;
    RegistryFile store;
    // A file that exists but cannot be read is never replaced: its other
    // values would be lost.
    return store.load(fileName_) && change(store);
}

void PosixRegistry::openKey(const std::string &key)
{
    // Like the registry, opening creates the key; callers do not test it.
    key_ = fromNative(key);
    open_ = true;
    update([this](RegistryFile &store) {
        if (store.hasKey(key_))
            return true;
        store.addKey(key_);
        return store.save(fileName_);
    });
}

QString PosixRegistry::subkey(const std::string &section) const
{
    return section.empty() ? key_ : key_ + QLatin1Char('\\') + fromNative(section);
}

void PosixRegistry::writeString(const std::string &section, const std::string &name,
                                const std::string &value)
{
    const QString key = subkey(section);
    bool keyMade = false;
    const bool written = open_ && update([&](RegistryFile &store) {
                             if (!store.hasKey(key)) {
                                 store.addKey(key);
                                 if (!store.save(fileName_))
                                     return false;
                             }
                             keyMade = true;
                             store.setString(key, fromNative(name), fromNative(value));
                             return store.save(fileName_);
                         });
    if (!keyMade)
        throw RegistryError("Falha ao criar chave " + section);
    if (!written)
        throw RegistryError("Falha ao fixar dados para '" + name + "'");
}

void PosixRegistry::closeKey()
{
    open_ = false;
}

} // namespace velmorath::platform::posix
