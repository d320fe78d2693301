#pragma once

#include "platform/Services.h"

namespace velmorath::platform::win {

class WinDesktop final : public Desktop {
public:
    // Same shape as SystemParametersInfoA; replaceable so a test can see the
    // arguments that reach the system.
    using SystemParametersInfoFn = int(__stdcall *)(unsigned action, unsigned param, void *data,
                                                    unsigned winIni);

    // nullptr means the real SystemParametersInfoA.
    explicit WinDesktop(SystemParametersInfoFn call = nullptr);

    void applyWallpaperSettings() override;

private:
    SystemParametersInfoFn call_;
};

} // namespace velmorath::platform::win
