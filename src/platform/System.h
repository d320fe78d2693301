#pragma once

// What the operating system fixes for the whole program.
namespace velmorath::System {

// A write beyond the file-size limit and a write to a closed pipe fail as
// ordinary errors instead of ending the process with a signal (POSIX);
// nothing to do where writes raise no signals.
void keepWriteSignalsFromEndingTheProgram();

// The calculator the system has at a fixed place, used whatever the settings
// say (Windows' own); null where the settings choose it.
const char *fixedCalculator();

} // namespace velmorath::System
