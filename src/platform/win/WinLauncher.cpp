/*
 * Answers file checks, program starts and link opening with direct ANSI Win32 calls, keeping no
 * state; whether a start or an open succeeded is not reported back.
 */
#include "platform/win/WinLauncher.h"

#include <windows.h>

#include <shellapi.h>

namespace velmorath::platform::win {

bool WinLauncher::isFile(const std::string &path)
{
    // A path whose attributes cannot be read counts as no file.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void WinLauncher::startProgram(const std::string &path)
{
    // The path is the whole command line, unquoted.
    WinExec(path.c_str(), SW_SHOWNORMAL);
}

void WinLauncher::openUrl(const std::string &url)
{
    ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_HIDE);
}

} // namespace velmorath::platform::win
