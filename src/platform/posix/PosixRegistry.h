#pragma once

#include "RegistryFile.h"
#include "platform/Services.h"

#include <QString>

namespace velmorath::platform::posix {

// HKEY_CURRENT_USER kept in one file (see RegistryFile). Each write reads
// the file afresh and replaces it whole.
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

    QString fileName_;
    QString key_;
    bool open_ = false;
};

} // namespace velmorath::platform::posix
