#pragma once

#include <cstddef>
#include <cstdint>

namespace velmorath::Memory {

// Bytes this process may still take, two ways.
struct Room {
    // What the system can give without pushing others out: physical memory
    // and swap not in use (on Windows, what it can still commit).
    std::int64_t system;
    // What the process's address space has left: under a limit set on it,
    // or on 32-bit Windows, of its 2 GB.
    std::int64_t addressSpace;
};

Room available();

// Asks for huge pages behind a large buffer written once from start to end,
// where the system offers them: they cost a fraction of the page faults.
void preferHugePages(void *buffer, std::size_t size);

} // namespace velmorath::Memory
