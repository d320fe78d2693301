// WinRegistry against the real registry of the test's own Wine prefix.
#include "Harness.h"
#include "Scratch.h"
#include "Tests.h"

#include "platform/win/WinRegistry.h"

#include <string>
#include <vector>

using velmorath::platform::RegistryError;
using velmorath::platform::win::WinRegistry;

namespace {

// Lies under HKEY_CURRENT_USER. Every case deletes it with its subkeys before starting, so no case
// depends on what another one left behind.
const std::string testKey = "Software\\Velmorath Tests\\Registro";

// Runs the action and returns the text of the RegistryError it raises. Any other exception passes
// through to runAll() and fails the case there.
std::string errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const RegistryError &e) {
        return e.what();
    }
    // fail() does not return, so no return statement is needed after it.
    harness::fail(__FILE__, __LINE__, "no RegistryError was raised");
}

void addWriteCases()
{
    struct Row {
        const char *what;
        std::string section;
        std::string name;
        std::string value;
    };
    const std::vector<Row> rows = {
        {"plain path", "", "Wallpaper", "C:\\windows\\nuvens.bmp"},
        {"case and blanks kept", "", "Wallpaper", " C:\\Meus Documentos\\Fundo AZUL.Bmp  "},
        {"empty text", "", "Wallpaper", ""},
        {"one-character flag", "", "TileWallpaper", "0"},
        {"Windows-1252 letters", "", "Wallpaper", "C:\\Imagens\\Cora\xE7\xE3o \xE9.bmp"},
        {"named section is a subkey", "Secao", "Nome", "valor"},
    };
    for (const Row &row : rows) {
        harness::add("registry writes a string value: " + std::string(row.what), [row] {
            scratch::deleteKey(testKey);
            WinRegistry registry;
            registry.openKey(testKey);
            registry.writeString(row.section, row.name, row.value);
            registry.closeKey();
            // An empty section means the opened key itself. With "Secao" the value is looked for
            // in Software\Velmorath Tests\Registro\Secao.
            const std::string where = row.section.empty() ? testKey : testKey + "\\" + row.section;
            // Read back through a separate handle after closeKey(), so the check does not rely on
            // WinRegistry.
            scratch::expectString(where, row.name, row.value);
        });
    }

    harness::add("registry creates a missing key, not volatile", [] {
        scratch::deleteKey(testKey);
        WinRegistry registry;
        registry.openKey(testKey);
        registry.writeString("", "Wallpaper", "x.bmp");
        registry.closeKey();
        scratch::expectString(testKey, "Wallpaper", "x.bmp");
        // A volatile key refuses lasting subkeys.
        HKEY child = nullptr;
        CHECK_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (testKey + "\\Filha").c_str(), 0, nullptr,
                                 REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &child, nullptr),
                 ERROR_SUCCESS);
        RegCloseKey(child);
    });

    harness::add("registry overwrites a value and leaves the others alone", [] {
        scratch::deleteKey(testKey);
        // The length 5 keeps the terminating zero in the data. Without it the string would stop at
        // four bytes, and the size check in expectString would no longer describe a properly ended
        // text.
        scratch::setValue(testKey, "Outro", REG_SZ, std::string("fica\0", 5));
        // Four bytes, lowest first, for the number 42. The explicit length is needed because a
        // plain literal would end at the first zero.
        scratch::setValue(testKey, "Numero", REG_DWORD, std::string("\x2a\0\0\0", 4));
        // Starts as a number on purpose: writeString must replace the type as well as the data for
        // expectString to find a REG_SZ.
        scratch::setValue(testKey, "Wallpaper", REG_DWORD, std::string("\1\0\0\0", 4));
        WinRegistry registry;
        registry.openKey(testKey);
        registry.writeString("", "Wallpaper", "novo.bmp");
        registry.closeKey();
        scratch::expectString(testKey, "Wallpaper", "novo.bmp");
        scratch::expectString(testKey, "Outro", "fica");
        const scratch::Value number = scratch::readValue(testKey, "Numero");
        CHECK_EQ(number.type, static_cast<DWORD>(REG_DWORD));
        CHECK_EQ(number.data, std::string("\x2a\0\0\0", 4));
    });
}

void addErrorCases()
{
    struct Row {
        const char *what;
        std::string section;
        std::string name;
        // Runs between openKey and writeString.
        void (*meddle)(WinRegistry &);
        // The whole expected text. For a key that cannot be created it ends with the section name,
        // so an empty section leaves the blank at the end.
        std::string message;
    };
    // The registry refuses value names longer than 16383 characters.
    const std::string longName(16400, 'n');
    const std::vector<Row> rows = {
        {"value that cannot be set", "", longName, nullptr,
         "Falha ao fixar dados para '" + longName + "'"},
        {"key deleted while open", "", "Wallpaper",
         [](WinRegistry &) { scratch::deleteKey(testKey); }, "Falha ao criar chave "},
        {"section under a deleted key", "Secao", "Nome",
         [](WinRegistry &) { scratch::deleteKey(testKey); }, "Falha ao criar chave Secao"},
        {"no key open", "", "Wallpaper", [](WinRegistry &r) { r.closeKey(); },
         "Falha ao criar chave "},
    };
    for (const Row &row : rows) {
        harness::add("registry error: " + std::string(row.what), [row] {
            scratch::deleteKey(testKey);
            WinRegistry registry;
            // Kept outside errorOf, so an error raised while opening fails the case instead of
            // passing for the expected one.
            registry.openKey(testKey);
            // Without a meddling step the key stays open and present, so the error has to come
            // from setting the value.
            if (row.meddle != nullptr)
                row.meddle(registry);
            CHECK_EQ(errorOf([&] { registry.writeString(row.section, row.name, "x"); }),
                     row.message);
        });
    }
}

} // namespace

void addRegistryTests()
{
    addWriteCases();
    addErrorCases();
}
