// setWallpaper with the real registry and the real SystemParametersInfoA; the
// desktop call is watched on its way through.
#include "Harness.h"
#include "Scratch.h"
#include "Tests.h"

#include "password/WallpaperSetter.h"
#include "platform/win/WinDesktop.h"
#include "platform/win/WinRegistry.h"

#include <string>
#include <vector>

using velmorath::setWallpaper;
using velmorath::platform::RegistryError;
using velmorath::platform::win::WinDesktop;
using velmorath::platform::win::WinRegistry;

namespace {

const std::string desktopKey = "Control Panel\\Desktop";

// One recorded call: its four arguments and the registry values at that moment. The data pointer
// is only compared with null, so it need not stay valid after the call.
struct DesktopCall {
    unsigned action;
    unsigned param;
    void *data;
    unsigned winIni;
    // What the registry held when the desktop was asked to take it up.
    std::string storedWallpaper;
    std::string storedTile;
};
// Shared by all cases, since the plain callback function has no object to store into. Each case
// must clear it before calling setWallpaper, or it would count calls from an earlier case.
std::vector<DesktopCall> desktopCalls;

int __stdcall watchDesktop(unsigned action, unsigned param, void *data, unsigned winIni)
{
    // Reading the registry before forwarding the call is what proves the order: a value written
    // only after the desktop was told would show up here as old or missing.
    desktopCalls.push_back({action, param, data, winIni,
                            scratch::readValue(desktopKey, "Wallpaper").data,
                            scratch::readValue(desktopKey, "TileWallpaper").data});
    return SystemParametersInfoA(action, param, data, winIni);
}

void addStoreCases()
{
    struct Call {
        std::string path;
        bool tile;
    };
    struct Row {
        const char *what;
        bool keyMissing;
        // Must not be empty, because the case takes the last call with back().
        std::vector<Call> calls;
    };
    const std::vector<Row> rows = {
        {"untiled", false, {{"C:\\windows\\nuvens.bmp", false}}},
        {"tiled", false, {{"C:\\windows\\nuvens.bmp", true}}},
        {"path kept byte for byte", false, {{"c:\\Fotos De Ferias\\ PRAIA .bmp", false}}},
        {"path of no file", false, {{"Z:\\nao\\existe.bmp", true}}},
        {"key missing", true, {{"C:\\windows\\nuvens.bmp", false}}},
        {"second call overwrites", false, {{"a.bmp", true}, {"C:\\b\\outra.bmp", false}}},
        {"same call twice", false, {{"a.bmp", false}, {"a.bmp", false}}},
    };
    for (const Row &row : rows) {
        // The row is captured by copy, as the cases run from harness::runAll, after this function
        // and its table are gone.
        harness::add("setWallpaper stores and applies: " + std::string(row.what), [row] {
            scratch::deleteKey(desktopKey);
            if (!row.keyMissing) {
                // The explicit length 7 keeps the terminating NUL after the six characters of
                // "(None)"; without it the string would end before the NUL.
                scratch::setValue(desktopKey, "Pattern", REG_SZ, std::string("(None)\0", 7));
                scratch::setValue(desktopKey, "WallpaperStyle", REG_DWORD,
                                  std::string("\2\0\0\0", 4));
            }
            desktopCalls.clear();
            for (const Call &call : row.calls) {
                // Fresh objects for every call, so a repeated call cannot lean on state left by
                // the one before.
                WinRegistry registry;
                WinDesktop desktop(&watchDesktop);
                setWallpaper(registry, desktop, call.path, call.tile);
            }

            // Only the last call may remain visible: after "a.bmp" tiled and then "C:\b\outra.bmp"
            // untiled, the key must hold the second path and "0".
            const Call &last = row.calls.back();
            scratch::expectString(desktopKey, "Wallpaper", last.path);
            scratch::expectString(desktopKey, "TileWallpaper", last.tile ? "1" : "0");

            CHECK_EQ(desktopCalls.size(), row.calls.size());
            for (std::size_t i = 0; i < desktopCalls.size(); ++i) {
                const DesktopCall &seen = desktopCalls[i];
                CHECK_EQ(seen.action, 20u); // SPI_SETDESKWALLPAPER
                CHECK_EQ(seen.param, 0u);
                CHECK(seen.data == nullptr);
                CHECK_EQ(seen.winIni, 2u); // SPIF_SENDCHANGE only
                // The raw registry data includes the terminating NUL, so the expected text gets
                // one too. Each call is compared with its own row entry, which checks the
                // intermediate state as well: in the overwrite row, call 0 must have seen "a.bmp"
                // and "1".
                CHECK_EQ(seen.storedWallpaper, row.calls[i].path + '\0');
                CHECK_EQ(seen.storedTile, std::string(row.calls[i].tile ? "1" : "0") + '\0');
            }

            // These neighbouring values must survive setWallpaper unchanged. With the key missing
            // they were never set, so there is nothing to compare.
            if (!row.keyMissing) {
                scratch::expectString(desktopKey, "Pattern", "(None)");
                const scratch::Value style = scratch::readValue(desktopKey, "WallpaperStyle");
                CHECK_EQ(style.type, static_cast<DWORD>(REG_DWORD));
                CHECK_EQ(style.data, std::string("\2\0\0\0", 4));
            }
        });
    }
}

// The real registry, with the key pulled away before a chosen write.
class SabotagedRegistry final : public velmorath::platform::CurrentUserRegistry {
public:
    // The write number counts from 1.
    explicit SabotagedRegistry(int deleteBeforeWrite) : deleteBeforeWrite_(deleteBeforeWrite) {}

    void openKey(const std::string &key) override { real_.openKey(key); }
    void writeString(const std::string &section, const std::string &name,
                     const std::string &value) override
    {
        // Recorded before the real write, so a write that throws is listed too and the size is the
        // number of the current write. With 2, "Wallpaper" goes through, then the key vanishes
        // just before "TileWallpaper".
        writes.push_back(name);
        if (static_cast<int>(writes.size()) == deleteBeforeWrite_)
            scratch::deleteKey(desktopKey);
        real_.writeString(section, name, value);
    }
    void closeKey() override
    {
        ++closes;
        real_.closeKey();
    }

    std::vector<std::string> writes;
    int closes = 0;

private:
    WinRegistry real_;
    int deleteBeforeWrite_;
};

void addFailureCases()
{
    struct Row {
        const char *what;
        int deleteBeforeWrite;
        // Names expected to be attempted, including the one that fails.
        std::vector<std::string> writes;
    };
    const std::vector<Row> rows = {
        {"first write fails", 1, {"Wallpaper"}},
        {"second write fails", 2, {"Wallpaper", "TileWallpaper"}},
    };
    for (const Row &row : rows) {
        harness::add("setWallpaper stops at a registry error: " + std::string(row.what), [row] {
            scratch::deleteKey(desktopKey);
            desktopCalls.clear();
            SabotagedRegistry registry(row.deleteBeforeWrite);
            WinDesktop desktop(&watchDesktop);
            std::string message;
            // If nothing is thrown, the message stays empty and the comparison below fails.
            try {
                setWallpaper(registry, desktop, "C:\\windows\\nuvens.bmp", false);
            } catch (const RegistryError &e) {
                message = e.what();
            }
            CHECK_EQ(message, std::string("Falha ao criar chave "));
            CHECK(registry.writes == row.writes);
            // Exactly one close even though a write threw: the key is neither left open nor closed
            // twice.
            CHECK_EQ(registry.closes, 1);
            CHECK_EQ(desktopCalls.size(), 0u);
            // Nothing brought the deleted key back.
            CHECK(!scratch::keyExists(desktopKey));
        });
    }
}

} // namespace

void addWallpaperTests()
{
    addStoreCases();
    addFailureCases();
}
