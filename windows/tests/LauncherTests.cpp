// WinLauncher with real files and real processes: a small probe program
// stands in for the calculator and the mail program and writes down how it
// was started.
#include "Harness.h"
#include "Scratch.h"
#include "Tests.h"

#include "platform/win/WinLauncher.h"

#include <string>
#include <vector>

using velmorath::platform::win::WinLauncher;

namespace {

// Generous: a first process start in a fresh prefix can be slow.
const DWORD startWaitMs = 60000;

void addIsFileCases()
{
    // Made while the cases are being registered, not when they run, so the scratch folder must
    // already exist here. Pasta.exe is a folder in spite of its ending.
    scratch::writeFile(scratch::path("calc.exe"), "MZ");
    scratch::makeFolder(scratch::path("Pasta.exe"));
    struct Row {
        const char *what;
        std::string path;
        bool expected;
    };
    const std::vector<Row> rows = {
        {"file", scratch::path("calc.exe"), true},
        {"folder", scratch::path("Pasta.exe"), false},
        {"nothing there", scratch::path("nada.exe"), false},
        {"inside a missing folder", scratch::path("sem\\calc.exe"), false},
        {"empty path", "", false},
    };
    for (const Row &row : rows) {
        // The row is captured by copy because the vector is gone by the time runAll() calls the
        // case.
        harness::add("isFile: " + std::string(row.what), [row] {
            WinLauncher launcher;
            CHECK_EQ(launcher.isFile(row.path), row.expected);
        });
    }
}

void addStartProgramCases()
{
    harness::add("startProgram starts a present program in a normal window", [] {
        const std::string probe = scratch::installProbe("calculadora");
        WinLauncher launcher;
        launcher.startProgram(probe);
        const scratch::ProbeReport report = scratch::probeReport(probe, startWaitMs);
        CHECK(report.started);
        CHECK_EQ(report.showState, SW_SHOWNORMAL);
        // The command line must be the bare path, with no quotes and no arguments around it.
        CHECK_EQ(report.commandLine, probe);
    });

    struct Row {
        const char *what;
        std::string path;
    };
    const std::vector<Row> rows = {
        {"absent program", scratch::path("ausente.exe")},
        {"folder", scratch::path("Pasta.exe")},
    };
    for (const Row &row : rows) {
        harness::add("startProgram of no program returns quietly: " + std::string(row.what), [row] {
            WinLauncher launcher;
            launcher.startProgram(row.path);
            // With a wait of 0 the report file is looked for just once. The case also fails if
            // startProgram throws, since the exception would reach runAll().
            CHECK(!scratch::probeReport(row.path, 0).started);
        });
    }
}

void addOpenUrlCases()
{
    harness::add("openUrl hands a mailto link to the registered mail program, hidden", [] {
        const std::string probe = scratch::installProbe("correio");
        // The "URL Protocol" value marks mailto as a link scheme for the shell. The command goes
        // into the key's default value, which setRegistryString selects by an empty name, and the
        // shell puts the link in place of %1.
        scratch::setRegistryString(HKEY_CLASSES_ROOT, "mailto", "URL Protocol", "");
        scratch::setRegistryString(HKEY_CLASSES_ROOT, "mailto\\shell\\open\\command", "",
                                   "\"" + probe + "\" \"%1\"");
        const std::string url = "mailto:autor@velmorath.example";
        WinLauncher launcher;
        launcher.openUrl(url);
        const scratch::ProbeReport report = scratch::probeReport(probe, startWaitMs);
        CHECK(report.started);
        CHECK_EQ(report.showState, SW_HIDE);
        // Searched for rather than compared whole, because the command line also holds the probe's
        // path and the quotes from the registered command.
        CHECK(report.commandLine.find(url) != std::string::npos);
    });

    harness::add("openUrl opens a program file with no parameters", [] {
        const std::string probe = scratch::installProbe("programa");
        WinLauncher launcher;
        launcher.openUrl(probe);
        const scratch::ProbeReport report = scratch::probeReport(probe, startWaitMs);
        CHECK(report.started);
        CHECK_EQ(report.showState, SW_HIDE);
        CHECK(report.commandLine.find(probe) != std::string::npos);
        // Whatever follows the program's path may only be a closing quote and blanks. A command
        // line ending in programa.exe" leaves just the quote and passes, while any further
        // argument leaves other characters and fails.
        const std::string after =
            report.commandLine.substr(report.commandLine.find(probe) + probe.size());
        CHECK(after.find_first_not_of("\" ") == std::string::npos);
    });
}

} // namespace

void addLauncherTests()
{
    // Comes first because it creates the folder Pasta.exe, which the folder case of startProgram
    // relies on when it runs.
    addIsFileCases();
    addStartProgramCases();
    addOpenUrlCases();
}
