#pragma once

#include "RegistryFile.h"
#include "platform/Services.h"

#include <QString>
#include <functional>

namespace velmorath::platform::posix {

// HKEY_CURRENT_USER kept in one file (see RegistryFile). Each write reads
// the file afresh and replaces it whole, under a lock file beside it (see
// WriteLock), so that several processes may write at once.
class PosixRegistry final : public CurrentUserRegistry {
public:
    explicit PosixRegistry(QString fileName);

    void openKey(const std::string &key) override;
    void writeString(const std::string &section, const std::string &name,
                     const std::string &value) override;
    void closeKey() override;

    QString fileName() const { return fileName_; }

private:
    enum class Outcome { Done, Busy, Failed };
    QString subkey(const std::string &section) const;
    // Loads the store, applies change and lets it save, all under the lock.
    // Failed when the reading or the change failed.
    Outcome update(const std::function<bool(RegistryFile &)> &change);

    QString fileName_;
    QString key_;
    QString busyText_; // why the lock was not had, once it stayed busy
    bool open_ = false;
};

} // namespace velmorath::platform::posix
