#pragma once
// The model in force and its settings as the options give them, starting from what a fresh
// Trevalo.ini gives the model; the settings file is never read for them.
#include <string>

#include "CommandLine.h"

namespace trevalo::cli {

// Sets ModelIndex and DeviceSettings. Returns an error when an option does not fit the model:
// a line setting a fixed-line model does not run at, --mode or --checksum where the model has
// none, or a command the model does not take. No results file is written.
std::string SetUpScale(const ReadOptions& options);

// The device the port option leads to: COM<n> as the window resolves it (Windows: "//./COM<n>";
// elsewhere the Ports section of settingsFile, else /dev/ttyS<n-1>), any other text as given.
// The n of "COM<n>" (any case, n from 1); 0 for anything else.
std::int32_t ComNumber(const std::string& port);

std::string ResolvePort(const std::string& port, const std::string& settingsFile);

}  // namespace trevalo::cli
