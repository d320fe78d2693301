#include "platform/win/WinRegistry.h"

#include <windows.h>

namespace velmorath::platform::win {

WinRegistry::~WinRegistry()
{
    closeKey();
}

void WinRegistry::openKey(const std::string &key)
{
    closeKey();
    HKEY opened = nullptr;
    // A failure leaves no key open; the next write then fails to create its
    // section and reports that, rather than writing somewhere else.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &opened, nullptr) == ERROR_SUCCESS) {
        key_ = opened;
    }
}

void WinRegistry::writeString(const std::string &section, const std::string &name,
                              const std::string &value)
{
    HKEY created = nullptr;
    if (RegCreateKeyExA(key_, section.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &created, nullptr) != ERROR_SUCCESS) {
        throw RegistryError("Falha ao criar chave " + section);
    }
    RegCloseKey(created);

    HKEY target = nullptr;
    if (RegOpenKeyExA(key_, section.c_str(), 0, KEY_ALL_ACCESS, &target) != ERROR_SUCCESS) {
        return; // the wrapper skips such a value without a word
    }
    // The stored size counts the terminating zero.
    const LONG result = RegSetValueExA(target, name.c_str(), 0, REG_SZ,
                                       reinterpret_cast<const BYTE *>(value.c_str()),
                                       static_cast<DWORD>(value.size() + 1));
    RegCloseKey(target);
    if (result != ERROR_SUCCESS) {
        throw RegistryError("Falha ao fixar dados para '" + name + "'");
    }
}

void WinRegistry::closeKey()
{
    // No RegFlushKey: the system writes the hive back in its own time.
    if (key_ != nullptr) {
        RegCloseKey(key_);
        key_ = nullptr;
    }
}

} // namespace velmorath::platform::win
