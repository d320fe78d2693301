#pragma once

#include "RegistryFile.h"
#include "platform/Services.h"

#include <QString>
#include <functional>

namespace velmorath::platform::posix {

// HKEY_CURRENT_USER kept in one file (see RegistryFile). Each write reads
// the file afresh and replaces it whole, under a lock file beside it (the
// file's name followed by ".lock"), so that several processes may write at
// once.
class PosixRegistry final : public CurrentUserRegistry {
public:
    explicit PosixRegistry(QString fileName);

    void openKey(const std::string &key) override;
    void writeString(const std::string &section, const std::string &name,
                     const std::string &value) override;
    void closeKey() override;

    QString fileName() const { return fileName_; }

private:
    QString subkey(const std::string &section) const;
    // Loads the store, applies change and lets it save, all under the lock.
    // False when the lock, the reading or the change failed.
    bool update(const std::function<bool(RegistryFile &)> &change) const;

    QString fileName_;
    QString key_;
    bool open_ = false;
};

} // namespace velmorath::platform::posix
