#include "platform/win/WinSoundPlayer.h"

#include <windows.h>

#include <mmsystem.h>

namespace velmorath::platform::win {

WinSoundPlayer::WinSoundPlayer(PlaySoundFn call) : call_(call != nullptr ? call : &::PlaySoundA) {}

void WinSoundPlayer::playSync(const std::string &path)
{
    // Flags 0: synchronous, alias then file, default sound when neither is
    // found.
    call_(path.c_str(), nullptr, 0);
}

} // namespace velmorath::platform::win
