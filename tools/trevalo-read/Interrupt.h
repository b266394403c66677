#pragma once
// Ctrl+C, a polite kill and the hang-up of the terminal end a watch between two steps instead
// of killing the program in the middle of a port operation, so the port is closed and its lock
// file removed. A closed output (a pipe whose reader has gone) is told by the failing write
// rather than by SIGPIPE.
namespace trevalo::cli {

// A signal the program was started with set to be ignored (nohup, a background job) stays
// ignored.
void InstallInterruptHandler();
bool Interrupted();

}  // namespace trevalo::cli
