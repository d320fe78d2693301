/*
 * Collects named test cases in one list and runs them in the order they were added. A case fails
 * by throwing: fail() builds a Failure from a place and a message, and runAll() catches it, prints
 * the result line and goes on with the next case. Other exceptions count as failures too, so one
 * bad case does not stop the run.
 */
#include "Harness.h"

#include <cstdio>

namespace harness {

namespace {

struct Case {
    std::string name;
    std::function<void()> run;
};

std::vector<Case> &cases()
{
    // Built on the first call, so add() works even during static initialisation.
    static std::vector<Case> all;
    return all;
}

} // namespace

void add(const std::string &name, std::function<void()> run)
{
    cases().push_back({name, std::move(run)});
}

std::string show(const std::string &text)
{
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            // Room for four characters and the final zero, as in \xE7.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out + "\"";
}

void fail(const char *file, int line, const std::string &message)
{
    std::string where = file;
    const auto slash = where.find_last_of("/\\");
    if (slash != std::string::npos)
        where.erase(0, slash + 1);
    throw Failure(where + ":" + std::to_string(line) + ": " + message);
}

int runAll()
{
    int passed = 0;
    int failed = 0;
    for (const Case &c : cases()) {
        std::string problem;
        try {
            c.run();
        } catch (const Failure &f) {
            problem = f.what();
        } catch (const std::exception &e) {
            problem = std::string("unexpected exception: ") + e.what();
        } catch (...) {
            problem = "unexpected exception";
        }
        if (problem.empty()) {
            ++passed;
            std::printf("ok   %s\n", c.name.c_str());
        } else {
            ++failed;
            std::printf("FAIL %s: %s\n", c.name.c_str(), problem.c_str());
        }
        // Flushed after each case so that finished results survive if a later case crashes the
        // process.
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed;
}

} // namespace harness
