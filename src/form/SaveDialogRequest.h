#pragma once
// What a save-file dialog is asked: its title, where it opens, the name it offers, the file
// types and the extension a name without one gets.
#include <string>

namespace trevalo {

struct SaveDialogRequest {
  std::string title;       // "" for the toolkit's own
  std::string folder;      // "" for the toolkit's choice
  std::string name;        // a name, or a whole path
  std::string filter;      // "Description|*.ext|Description|*.*"
  std::string defaultExt;  // without the dot; "" for none
  bool confirmOverwrite = false;
};

}  // namespace trevalo
