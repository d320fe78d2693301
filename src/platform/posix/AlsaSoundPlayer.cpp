/*
 * Decodes a whole sound file into memory with libsndfile and passes the clip to an output
 * function, by default the ALSA device. When decoding fails, the theme's bell takes its place, and
 * a computed tone when that cannot be read either, so the output is called once per playSync in
 * every case. The device code gives up silently at each step that fails.
 */
#include "AlsaSoundPlayer.h"

#include <QFile>
#include <QStandardPaths>
#include <alsa/asoundlib.h>
#include <cmath>
#include <numbers>
#include <sndfile.h>

namespace velmorath::platform::posix {

namespace {

// ALSA prints its own complaints (no card, no server) to stderr; the program
// reports nothing about sound.
void quietAlsa(const char *, int, const char *, int, const char *, ...) {}

SoundClip tone()
{
    SoundClip clip{22050, 1, {}};
    // 22050 / 5 gives 4410 samples. The amplitude falls in a straight line from 8000 towards 0,
    // well inside the 16-bit range, so the tone ends without a click.
    const int count = clip.rate / 5; // 200 ms
    clip.samples.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double fade = 1.0 - double(i) / count;
        clip.samples.push_back(
            std::int16_t(8000 * fade * std::sin(2 * std::numbers::pi * 880 * i / clip.rate)));
    }
    return clip;
}

} // namespace

AlsaSoundPlayer::AlsaSoundPlayer(Output output) : output_(std::move(output))
{
    if (!output_)
        output_ = &AlsaSoundPlayer::playOnDevice;
}

void AlsaSoundPlayer::playSync(const std::string &path)
{
    const auto clip = readFile(QString::fromStdString(path));
    output_(clip ? *clip : defaultSound());
}

std::optional<SoundClip> AlsaSoundPlayer::readFile(const QString &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    SoundClip clip{info.samplerate, info.channels, {}};
    // Checked before the block is sized from the channel count; the file is already open here, so
    // this exit has to close it.
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf_close(file);
        return std::nullopt;
    }
    std::vector<std::int16_t> block(4096 * size_t(info.channels));
    sf_count_t frames;
    // libsndfile counts frames, one sample per channel, while the vector counts samples: a full
    // stereo read is 4096 frames but 8192 samples. The last read may be shorter, so only the part
    // it filled is appended.
    while ((frames = sf_readf_short(file, block.data(), 4096)) > 0)
        clip.samples.insert(clip.samples.end(), block.begin(),
                            block.begin() + frames * info.channels);
    sf_close(file);
    if (clip.samples.empty())
        return std::nullopt;
    return clip;
}

SoundClip AlsaSoundPlayer::defaultSound()
{
    const QString bell = QStandardPaths::locate(
        QStandardPaths::GenericDataLocation, QStringLiteral("sounds/freedesktop/stereo/bell.oga"));
    if (!bell.isEmpty()) {
        if (auto clip = readFile(bell))
            return *clip;
    }
    return tone();
}

void AlsaSoundPlayer::playOnDevice(const SoundClip &clip)
{
    if (clip.samples.empty() || clip.channels <= 0)
        return;
    snd_lib_error_set_handler(quietAlsa);
    snd_pcm_t *pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                           unsigned(clip.channels), unsigned(clip.rate), 1, 500000) == 0) {
        const std::int16_t *data = clip.samples.data();
        snd_pcm_uframes_t left = clip.samples.size() / size_t(clip.channels);
        while (left > 0) {
            snd_pcm_sframes_t written = snd_pcm_writei(pcm, data, left);
            // Recovery from an underrun or a suspend returns 0, so nothing is advanced and the
            // same frames are written again. A negative result means the device is lost and ends
            // playback.
            if (written < 0)
                written = snd_pcm_recover(pcm, int(written), 1);
            if (written < 0)
                break;
            data += written * clip.channels;
            left -= snd_pcm_uframes_t(written);
        }
        // Waits for the frames still queued in the device; closing at once would cut off the end
        // of the sound.
        snd_pcm_drain(pcm);
    }
    snd_pcm_close(pcm);
}

} // namespace velmorath::platform::posix
