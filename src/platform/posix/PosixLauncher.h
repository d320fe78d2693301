#pragma once

#include "platform/Services.h"

namespace velmorath::platform::posix {

// Programs are started detached and directly (no shell); links go to the
// desktop's handler for their scheme.
class PosixLauncher final : public Launcher {
public:
    bool isFile(const std::string &path) override;
    void startProgram(const std::string &path) override;
    void openUrl(const std::string &url) override;
};

} // namespace velmorath::platform::posix
