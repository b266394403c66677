// trevalo-probe: looks into Trevalo's Win32 window from outside its process and works it as
// a user would, through window messages alone (the controls are not X windows, so no X tool
// reaches them). Reads commands on standard input, one a line, and answers each with one line;
// "help" lists them. Test-only.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "Commands.h"

int main() {
  // Rectangles in the screen's own pixels, as the window itself places its controls.
  ::SetProcessDPIAware();
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  std::string line;
  for (int c = std::getchar();; c = std::getchar()) {
    if (c != EOF && c != '\n') {
      if (c != '\r') line += static_cast<char>(c);
      continue;
    }
    if (!line.empty()) {
      std::string answer;
      try {
        answer = "ok " + trevalo::probe::RunCommand(line);
      } catch (const std::exception& e) {
        answer = std::string("error ") + e.what();
      }
      answer += '\n';
      std::fwrite(answer.data(), 1, answer.size(), stdout);
      std::fflush(stdout);
    }
    if (c == EOF) break;
    line.clear();
  }
  return 0;
}
