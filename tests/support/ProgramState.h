#pragma once
// The program's module-level state back to how a fresh start has it, for test fixtures.

namespace trevalo::test {

// Model and settings, the port link and its buffers, the locale formats, the last reading and
// its time, the report text and all four counters.
void ResetProgramState();

}  // namespace trevalo::test
