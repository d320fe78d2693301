#include "PosixRegistry.h"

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

void PosixRegistry::openKey(const std::string &key)
{
    // Like the registry, opening creates the key; callers do not test it.
    key_ = fromNative(key);
    open_ = true;
    RegistryFile store;
    if (!store.load(fileName_) || store.hasKey(key_))
        return;
    store.addKey(key_);
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    store.save(fileName_);
}

QString PosixRegistry::subkey(const std::string &section) const
{
    return section.empty() ? key_ : key_ + QLatin1Char('\\') + fromNative(section);
}

void PosixRegistry::writeString(const std::string &section, const std::string &name,
                                const std::string &value)
{
    const QString key = subkey(section);
    RegistryFile store;
    // A file that exists but cannot be read is never replaced: its other
    // values would be lost.
    if (!open_ || !store.load(fileName_))
        throw RegistryError("Falha ao criar chave " + section);
    if (!store.hasKey(key)) {
        store.addKey(key);
        QDir().mkpath(QFileInfo(fileName_).absolutePath());
        if (!store.save(fileName_))
            throw RegistryError("Falha ao criar chave " + section);
    }
    store.setString(key, fromNative(name), fromNative(value));
    if (!store.save(fileName_))
        throw RegistryError("Falha ao fixar dados para '" + name + "'");
}

void PosixRegistry::closeKey()
{
    open_ = false;
}

} // namespace velmorath::platform::posix
