#include "settings/BoundedRead.h"

#include <algorithm>

namespace trevalo {

RegularFileRead UnreadableFile(std::string problem) {
  RegularFileRead result;
  result.outcome = RegularFileRead::Outcome::kUnreadable;
  result.problem = std::move(problem);
  return result;
}

std::string TooLargeProblem(std::size_t maxBytes) {
  return "larger than " + std::to_string(maxBytes) + " bytes";
}

RegularFileRead ReadToEnd(std::size_t sizeWhenOpened, std::size_t maxBytes,
                          const ReadSome& readSome) {
  RegularFileRead result;
  result.outcome = RegularFileRead::Outcome::kRead;
  // One byte more than the size shows a file that grew since; one more than allowed, a file
  // that grew past the bound.
  std::string& bytes = result.bytes;
  bytes.resize(std::min(sizeWhenOpened, maxBytes) + 1);
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) {
      if (bytes.size() > maxBytes) return UnreadableFile(TooLargeProblem(maxBytes));
      bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
    }
    RegularFileRead failure;
    const long long n = readSome(bytes.data() + done, bytes.size() - done, failure);
    if (n < 0) return failure;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return result;
}

}  // namespace trevalo
