// A tiny test harness: named cases, one line of output each, a summary.
#pragma once

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace harness {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void add(const std::string &name, std::function<void()> run);

// Runs every case added so far; returns the number of failures.
int runAll();

// Quoted, with bytes outside printable ASCII as \xNN, so that a wrong byte
// shows.
std::string show(const std::string &text);
inline std::string show(const char *text)
{
    return text == nullptr ? "(null)" : show(std::string(text));
}
template <class T> std::string show(const T &value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

[[noreturn]] void fail(const char *file, int line, const std::string &message);

template <class A, class B>
void expectEqual(const A &actual, const B &expected, const char *expression, const char *file,
                 int line)
{
    if (!(actual == expected)) {
        fail(file, line,
             std::string(expression) + ": got " + show(actual) + ", expected " + show(expected));
    }
}

} // namespace harness

#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::harness::fail(__FILE__, __LINE__, "check failed: " #condition);                      \
    } while (false)

#define CHECK_EQ(actual, expected)                                                                 \
    ::harness::expectEqual((actual), (expected), #actual, __FILE__, __LINE__)
