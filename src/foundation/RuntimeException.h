#pragma once
// The error that the command line and the numerical code raise ("Invalid arguments",
// "dgetrf failed", "Line search failed", ...). A plain value type: raised by value, caught by
// reference; it deliberately has no base class, so a catch of std::exception never swallows it.
#include <string>
#include <utility>

class RuntimeException {
 public:
  explicit RuntimeException(std::string message) : msg(std::move(message)) {}
  const std::string& message() const { return msg; }

  std::string msg;
};
