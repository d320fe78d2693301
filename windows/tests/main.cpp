// Tests of the Windows services. They rewrite the current user's desktop
// settings and the mailto handler, so they only run in a throwaway profile
// (a private Wine prefix) and say so on the command line.
#include "Harness.h"
#include "Scratch.h"
#include "Tests.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--scratch-profile") != 0) {
        std::fprintf(stderr,
                     "usage: %s --scratch-profile\n"
                     "Changes the desktop wallpaper settings and the mailto handler of "
                     "the current user; run it only in a throwaway profile.\n",
                     argv[0]);
        return 2;
    }
    scratch::setUp();
    addRegistryTests();
    addWallpaperTests();
    addSoundTests();
    addLauncherTests();
    const int failed = harness::runAll();
    scratch::cleanUp();
    return failed == 0 ? 0 : 1;
}
