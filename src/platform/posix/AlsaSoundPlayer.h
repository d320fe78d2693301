#pragma once

#include "platform/Services.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velmorath::platform::posix {

// Interleaved 16-bit samples.
struct SoundClip {
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;
    bool operator==(const SoundClip &) const = default;
};

// Plays a sound file synchronously on ALSA's default device, reading it
// with libsndfile; a file that cannot be read gives the default sound. No
// device means silence, without a message.
class AlsaSoundPlayer final : public SoundPlayer {
public:
    // Where decoded sound goes; the ALSA device unless a test gives another.
    using Output = std::function<void(const SoundClip &)>;
    explicit AlsaSoundPlayer(Output output = {});

    void playSync(const std::string &path) override;

    static std::optional<SoundClip> readFile(const QString &path);
    // The desktop theme's bell when installed, otherwise a short tone.
    static SoundClip defaultSound();
    // Blocks until the device has played the clip to its end.
    static void playOnDevice(const SoundClip &clip);

private:
    Output output_;
};

} // namespace velmorath::platform::posix
