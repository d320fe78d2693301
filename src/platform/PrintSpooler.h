#pragma once

namespace velmorath::PrintSpooler {

// Whether the system's print spooler refused the last job handed to it on
// this thread (a queue not accepting jobs, a job the spooler's policy
// forbids). Qt hands jobs to CUPS without reading the answer; on Windows Qt
// reports a refused job itself, so this is never true there.
bool lastJobRefused();

} // namespace velmorath::PrintSpooler
