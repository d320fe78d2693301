// WinSoundPlayer through the real PlaySoundA; the call is watched on its way
// through to see the arguments.
#include "Harness.h"
#include "Scratch.h"
#include "Tests.h"

#include "platform/win/WinSoundPlayer.h"

#include <mmsystem.h>

#include <string>
#include <vector>

using velmorath::platform::win::WinSoundPlayer;

namespace {

struct SoundCall {
    std::string sound;
    HINSTANCE__ *module;
    unsigned long flags;
    bool returned;
};
std::vector<SoundCall> soundCalls;

int __stdcall watchPlaySound(const char *sound, HINSTANCE__ *module, unsigned long flags)
{
    soundCalls.push_back({sound, module, flags, false});
    const BOOL result = PlaySoundA(sound, module, flags);
    soundCalls.back().returned = true;
    return result;
}

} // namespace

void addSoundTests()
{
    struct Row {
        const char *what;
        std::string file;
        bool write;
    };
    const std::vector<Row> rows = {
        {"short WAV", "toque.wav", true},
        {"WAV under a name with blanks", "Som De Teste.Wav", true},
        // The system then plays its default sound; nothing is reported.
        {"missing file", "nao-existe.wav", false},
    };
    for (const Row &row : rows) {
        harness::add("sound plays synchronously: " + std::string(row.what), [row] {
            const std::string path = scratch::path(row.file);
            if (row.write)
                scratch::writeWav(path, 150);
            soundCalls.clear();
            WinSoundPlayer player(&watchPlaySound);
            player.playSync(path);
            CHECK_EQ(soundCalls.size(), 1u);
            const SoundCall &call = soundCalls.front();
            CHECK_EQ(call.sound, path);
            CHECK(call.module == nullptr);
            // 0 is SND_SYNC with no type flag and no SND_NODEFAULT.
            CHECK_EQ(call.flags, 0ul);
            CHECK(call.returned);
        });
    }
}
