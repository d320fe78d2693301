#pragma once

// Each adds its group of cases to the harness.
void addRegistryTests();
void addWallpaperTests();
void addSoundTests();
void addLauncherTests();
