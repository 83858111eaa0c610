#pragma once
// The one failure type of the assembly engine and the project code: a finished
// message, possibly of several lines.
#include <exception>
#include <string>

class AsmError : public std::exception {
 public:
  explicit AsmError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};
