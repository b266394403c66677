#pragma once
// Replacing a file's contents in one step, so that a crash leaves either the old file or the
// new one, never a mix or an empty file.
#include <string>

namespace trevalo {

// Writes bytes to a new file beside path, flushes it to disk and renames it over path
// (through a symbolic link, onto its target). Returns false, leaving the old file as it was,
// when any step fails or when path is a directory or a file the process may not write.
bool ReplaceFileContents(const std::string& path, const std::string& bytes);

}  // namespace trevalo
