#include "core/Errors.h"

namespace trevalo {

std::string WithFullStop(const std::string& message) {
  if (message.empty()) return message;
  const auto last = static_cast<unsigned char>(message.back());
  if (last != '.' && last > static_cast<unsigned char>('.')) return message + ".";
  return message;
}

}  // namespace trevalo
