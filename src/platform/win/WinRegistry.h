// Registry access under HKEY_CURRENT_USER with the exact calls of the
// ini-file registry wrapper the program was written against.
#pragma once

#include "platform/Services.h"

#include <string>

struct HKEY__;

namespace velmorath::platform::win {

class WinRegistry final : public CurrentUserRegistry {
public:
    WinRegistry() = default;
    ~WinRegistry() override;
    WinRegistry(const WinRegistry &) = delete;
    WinRegistry &operator=(const WinRegistry &) = delete;

    void openKey(const std::string &key) override;
    void writeString(const std::string &section, const std::string &name,
                     const std::string &value) override;
    void closeKey() override;

private:
    HKEY__ *key_ = nullptr;
};

} // namespace velmorath::platform::win
