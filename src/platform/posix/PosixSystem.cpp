/*
 * Ignores two write signals, so that such writes fail with an error instead.
 */
#include "platform/System.h"

#include <csignal>

namespace velmorath::System {

void keepWriteSignalsFromEndingTheProgram()
{
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

const char *fixedCalculator()
{
    return nullptr;
}

} // namespace velmorath::System
