#pragma once
// The model in force and its settings: the line settings and output mode of the model's section
// in the settings file (as the window has them), each overridden by its option.
#include <string>

#include "CommandLine.h"

namespace trevalo::cli {

// Sets ModelIndex and DeviceSettings. Returns an error when an option does not fit the model
// (a line setting a fixed-line model does not run at, --mode or --checksum where the model has
// none, or a command the model does not take) or when the settings file cannot be read (only
// the program's own may be missing). No results file is written.
std::string SetUpScale(const ReadOptions& options);

// The n of "COM<n>" (any case, n from 1); 0 for anything else.
std::int32_t ComNumber(const std::string& port);

// --settings, else the program's own settings file, where the window keeps it.
std::string SettingsFileOf(const ReadOptions& options);

// The number the window would name the port by: n of "COM<n>", else the first COM port that
// leads to the device by the settings file (or the default /dev/ttyS<n-1>); 0 for none.
std::int32_t PortNumberOf(const std::string& port, const std::string& settingsFile);

// The device the port option leads to: COM<n> as the window resolves it (Windows: "//./COM<n>";
// elsewhere the Ports section of settingsFile, else /dev/ttyS<n-1>), any other text as given.
std::string ResolvePort(const std::string& port, const std::string& settingsFile);

}  // namespace trevalo::cli
