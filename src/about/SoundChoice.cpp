/*
 * Picks one of two sound files and plays it to its end. The file test is passed in as a function,
 * so the choice itself never touches the disk.
 */
#include "about/SoundChoice.h"

#include "platform/PlatformServices.h"
#include "platform/WindowsPath.h"

namespace velmorath::SoundChoice {

QString choose(const QString &first, const QString &fallback,
               const std::function<bool(const QString &)> &isFile)
{
    return isFile(first) ? first : fallback;
}

void playActivationSound(platform::SoundPlayer &player, platform::Launcher &files)
{
    const QString sound =
        choose(WindowsPath::toLocal(FirstSound), WindowsPath::toLocal(FallbackSound),
               [&files](const QString &path) { return files.isFile(Services::native(path)); });
    // Converted just as for the test, so the path played is the path checked.
    player.playSync(Services::native(sound));
}

} // namespace velmorath::SoundChoice
