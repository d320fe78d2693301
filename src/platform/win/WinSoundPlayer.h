#pragma once

#include "platform/Services.h"

#include <string>

struct HINSTANCE__;

namespace velmorath::platform::win {

class WinSoundPlayer final : public SoundPlayer {
public:
    // Same shape as PlaySoundA; replaceable so a test can see the flags.
    using PlaySoundFn = int(__stdcall *)(const char *sound, HINSTANCE__ *module,
                                         unsigned long flags);

    // nullptr means the real PlaySoundA.
    explicit WinSoundPlayer(PlaySoundFn call = nullptr);

    void playSync(const std::string &path) override;

private:
    PlaySoundFn call_;
};

} // namespace velmorath::platform::win
