// trevalo-read: one scale reading, a stream of them, or a command, from the command line.
#include <clocale>
#include <iostream>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#endif

#include "CommandLine.h"
#include "Interrupt.h"
#include "ProgramDirectory.h"
#include "ReadSession.h"
#include "core/AppPaths.h"
#include "core/FormatSettings.h"

int main(int argc, char* argv[]) {
  using namespace trevalo::cli;
  std::setlocale(LC_ALL, "");
#ifdef LC_MESSAGES
  // The messages are English: the system's reasons inside them are too, whatever the desktop's
  // language ("Permission denied", not its Russian translation).
  std::setlocale(LC_MESSAGES, "C");
#endif
  trevalo::LoadSystemFormatSettings();
  // Trevalo.ini is looked for where the window looks for it (beside the program, or the
  // user's configuration folder for an installed one).
  trevalo::SetExecutableDirectory(ProgramDirectory(argc > 0 ? argv[0] : nullptr));
#ifdef _WIN32
  // The scale's Russian words are printed as UTF-8.
  SetConsoleOutputCP(CP_UTF8);
#endif

  const ParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << "trevalo-read: " << parsed.error << '\n' << UsageLine() << '\n';
    return kExitUsage;
  }
  if (parsed.options.help) {
    std::cout << HelpText();
    return kExitOk;
  }
  InstallInterruptHandler();
  return RunSession(parsed.options, std::cout, std::cerr);
}
