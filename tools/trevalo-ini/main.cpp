#include <iostream>
#include <string>
#include <vector>

#include "IniTool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return trevalo::RunIniTool(args, std::cout, std::cerr);
}
