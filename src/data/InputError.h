#pragma once
// Raised when an input file could be opened but its content cannot be used: a malformed table,
// a sample that the estimator cannot work with. The message names the file and the fault, e.g.
// "data_1990_females_2020_MR_1.txt: expected 2000 x 25 numbers, found 1204". The driver reports
// it as "Error: " followed by the message and ends the run with status 1.
#include <string>
#include <utility>

class InputError {
 public:
  explicit InputError(std::string message) : msg(std::move(message)) {}
  const std::string& message() const { return msg; }

  std::string msg;
};
