#pragma once
// Ctrl+C (and a polite kill) end a watch between two steps instead of killing the program in
// the middle of a port operation.
namespace trevalo::cli {

void InstallInterruptHandler();
bool Interrupted();

}  // namespace trevalo::cli
