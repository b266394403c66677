#pragma once
// The error classes a handler may raise. Messages are UTF-8 text shown to the user.
#include <stdexcept>
#include <string>

namespace trevalo {

class AppError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Port and file failures.
class EInOutError : public AppError {
 public:
  using AppError::AppError;
};

// Price limits.
class ERangeError : public AppError {
 public:
  using AppError::AppError;
};

// Text that is not a number.
class EConvertError : public AppError {
 public:
  using AppError::AppError;
};

// The settings file could not be written.
class EIniFileException : public AppError {
 public:
  using AppError::AppError;
};

// The text an error box shows: a full stop is added when the last character is not "." and
// sorts after it (letters, digits, any non-ASCII byte); "...порта." stays as it is.
std::string WithFullStop(const std::string& message);

}  // namespace trevalo
