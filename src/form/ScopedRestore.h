#pragma once
// Sets a variable for the length of a scope and gives it its old value back at the end, however
// the scope is left.
#include <utility>

namespace trevalo {

template <typename T>
class ScopedRestore {
 public:
  ScopedRestore(T& variable, T value) : variable_(variable), old_(std::exchange(variable, value)) {}
  ~ScopedRestore() { variable_ = std::move(old_); }
  ScopedRestore(const ScopedRestore&) = delete;
  ScopedRestore& operator=(const ScopedRestore&) = delete;

 private:
  T& variable_;
  T old_;
};

}  // namespace trevalo
