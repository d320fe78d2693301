#pragma once

#include "platform/Services.h"

#include <QString>
#include <functional>

namespace velmorath::SoundChoice {

// The About window's activation sounds, as Windows names them.
inline const QString FirstSound =
    QStringLiteral("c:\\windows\\media\\Microsoft office 2000\\Applause.Wav");
inline const QString FallbackSound = QStringLiteral("c:\\windows\\media\\Ctmelody.wav");

// The file to play: the first sound when it is a file, otherwise the
// fallback, untested (the player gives the default sound when that fails).
// Both are local paths already.
QString choose(const QString &first, const QString &fallback,
               const std::function<bool(const QString &)> &isFile);

// Plays the chosen sound through the player and returns when it has ended.
void playActivationSound(platform::SoundPlayer &player, platform::Launcher &files);

} // namespace velmorath::SoundChoice
