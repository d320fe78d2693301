// Stands in for the calculator and the mail program: writes how it was
// started (show state, command line) next to itself as <exe>.txt.
#include <windows.h>

#include <cstdio>
#include <string>

int main()
{
    char module[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return 1;

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    const int showState = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : -1;

    // Written under another name and renamed, so a reader never sees half.
    const std::string report = std::string(module) + ".txt";
    const std::string partial = report + ".part";
    FILE *out = std::fopen(partial.c_str(), "wb");
    if (out == nullptr)
        return 1;
    std::fprintf(out, "%d\n%s", showState, GetCommandLineA());
    std::fclose(out);
    return MoveFileExA(partial.c_str(), report.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
