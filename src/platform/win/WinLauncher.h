#pragma once

#include "platform/Services.h"

#include <string>

namespace velmorath::platform::win {

class WinLauncher final : public Launcher {
public:
    bool isFile(const std::string &path) override;
    void startProgram(const std::string &path) override;
    // Hands the link to the shell hidden (SW_HIDE): the mail program opens its
    // own window.
    void openUrl(const std::string &url) override;
};

} // namespace velmorath::platform::win
