#include "platform/System.h"

namespace velmorath::System {

void keepWriteSignalsFromEndingTheProgram()
{
    // Windows raises no signal for either: the writes fail.
}

const char *fixedCalculator()
{
    return "C:\\Windows\\Calc.exe";
}

} // namespace velmorath::System
