#include "PosixRegistry.h"

#include "common/WriteLock.h"

#include <QDir>
#include <QFileInfo>

namespace velmorath::platform::posix {

namespace {

QString fromNative(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

PosixRegistry::PosixRegistry(QString fileName) : fileName_(std::move(fileName)) {}

PosixRegistry::Outcome PosixRegistry::update(const std::function<bool(RegistryFile &)> &change)
{
    // Read, change and write back under a lock beside the file, so that
    // writers in other processes lose nothing between reading and replacing.
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    WriteLock lock(fileName_);
    // One wait per opened key: a holder that kept the lock through it is
    // stuck, and later writes of the same key only try once.
    switch (lock.take(busyText_.isEmpty() ? WriteLock::WaitMs : 0)) {
    case WriteLock::Result::Taken:
        break;
    case WriteLock::Result::Busy:
        busyText_ = lock.busyText();
        return Outcome::Busy;
    case WriteLock::Result::Failed:
        return Outcome::Failed;
    }
    RegistryFile store;
    // A file that exists but cannot be read is never replaced: its other
    // values would be lost.
    return store.load(fileName_) && change(store) ? Outcome::Done : Outcome::Failed;
}

void PosixRegistry::openKey(const std::string &key)
{
    // Like the registry, opening creates the key; callers do not test it.
    key_ = fromNative(key);
    open_ = true;
    busyText_.clear();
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
    const Outcome outcome = !open_ ? Outcome::Failed : update([&](RegistryFile &store) {
        if (!store.hasKey(key)) {
            store.addKey(key);
            if (!store.save(fileName_))
                return false;
        }
        keyMade = true;
        store.setString(key, fromNative(name), fromNative(value));
        return store.save(fileName_);
    });
    if (!keyMade) {
        // The empty section is the open key itself: named, so that the
        // message never ends on an empty name.
        QString text = QStringLiteral("Falha ao criar chave ") +
                       (section.empty() ? key_ : fromNative(section));
        if (outcome == Outcome::Busy)
            text += QStringLiteral("\n\n") + busyText_;
        throw RegistryError(text.toStdString());
    }
    if (outcome != Outcome::Done)
        throw RegistryError("Falha ao fixar dados para '" + name + "'");
}

void PosixRegistry::closeKey()
{
    open_ = false;
}

} // namespace velmorath::platform::posix
