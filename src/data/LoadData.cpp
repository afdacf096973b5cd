#include "data/LoadData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

#include "data/InputError.h"
#include "foundation/IOException.h"
#include "foundation/Printable.h"

namespace {

// The separators of the C locale's isspace, without the locale look-up per character.
bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A token as it appears in error messages: printable, and cut short when very long.
std::string quoted(std::string_view token) {
  constexpr std::size_t kShown = 40;
  return "'" + printable_prefix(token, kShown) + "'";
}

// Walks the white-space separated tokens of a text, keeping the line of the current token for
// error messages.
class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text) {}

  // The next token, or an empty view at the end of the text.
  std::string_view next() {
    while (pos_ < text_.size() && is_separator(text_[pos_])) {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_separator(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // The number of tokens left, for the message about a table that ends early.
  std::uint64_t count_rest() {
    std::uint64_t n = 0;
    while (!next().empty()) ++n;
    return n;
  }

  // An upper bound on the tokens left: each needs one character and all but the last a separator.
  std::uint64_t most_left() const { return (text_.size() - pos_ + 1) / 2; }

  int line() const { return line_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// from_chars does not take the leading '+' that the C library's readers allow.
std::string_view without_plus(std::string_view token) {
  if (token.size() > 1 && token[0] == '+' && token[1] != '+' && token[1] != '-') {
    token.remove_prefix(1);
  }
  return token;
}

// Reads a row or column count: a whole number from 0 to INT_MAX.
int read_count(Tokens& tokens, const std::string& source, const char* what) {
  const std::string_view token = tokens.next();
  if (token.empty()) {
    throw InputError(source + ": the " + what + " is missing (the file is empty or blank)");
  }
  const std::string_view digits = without_plus(token);
  long long value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  const std::string where = source + ": line " + std::to_string(tokens.line()) + ": ";
  const bool whole = end == digits.data() + digits.size();
  if (whole && ec == std::errc::result_out_of_range) {
    const char* fault = digits[0] == '-' ? " is negative" : " is too large";
    throw InputError(where + what + " " + quoted(token) + fault);
  }
  if (ec != std::errc() || !whole) {
    throw InputError(where + what + " " + quoted(token) + " is not a whole number");
  }
  if (value < 0) throw InputError(where + what + " " + quoted(token) + " is negative");
  if (value > INT_MAX) throw InputError(where + what + " " + quoted(token) + " is too large");
  return static_cast<int>(value);
}

// Reads one value. Accepts what from_chars accepts in general format (including "nan", "-nan",
// "inf", "-inf") and a leading '+'. A value beyond the range of a double becomes what the C
// library's strtod makes of it: a signed zero below it, an infinity above it (the writer's
// 15-digit form of the largest double rounds up beyond it).
double read_value(std::string_view token, const Tokens& tokens, const std::string& source) {
  const std::string_view number = without_plus(token);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (end == number.data() + number.size()) {
    if (ec == std::errc()) return value;
    if (ec == std::errc::result_out_of_range)
      return std::strtod(std::string(number).c_str(), nullptr);
  }
  throw InputError(source + ": line " + std::to_string(tokens.line()) + ": " + quoted(token) +
                   " is not a number");
}

std::string expected_found(const std::string& source, int rows, int cols, std::uint64_t found) {
  return source + ": expected " + std::to_string(rows) + " x " + std::to_string(cols) +
         " numbers, found " + std::to_string(found);
}

}  // namespace

std::string LoadData::ReadFile(const std::string& file_name) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, for ever. It has
  // no effect on the reads of a regular file, the only kind accepted.
  const int fd = ::open(file_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw MissingInput(file_name);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    throw MissingInput(file_name);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    const char* kind = S_ISDIR(info.st_mode)    ? "a folder"
                       : S_ISFIFO(info.st_mode) ? "a FIFO"
                       : S_ISSOCK(info.st_mode) ? "a socket"
                                                : "a device";
    throw InputError(file_name + ": is " + std::string(kind) + ", not a regular file");
  }
  std::string content;
  if (info.st_size > 0) content.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      content.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      ::close(fd);
      throw MissingInput(file_name);
    }
  }
  ::close(fd);
  return content;
}

Matrix LoadData::Parse(std::string_view text, const std::string& source,
                       std::vector<int>* row_lines) {
  Tokens tokens(text);
  const int rows = read_count(tokens, source, "row count");
  const int cols = read_count(tokens, source, "column count");
  const std::uint64_t wanted = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols);
  // A header asking for more numbers than the rest of the text could hold is rejected before
  // anything is allocated for it.
  if (wanted > tokens.most_left()) {
    throw InputError(expected_found(source, rows, cols, tokens.count_rest()));
  }
  Matrix table(rows, cols);
  double* out = table.data();
  if (row_lines != nullptr) row_lines->assign(static_cast<std::size_t>(rows), 0);
  std::uint64_t i = 0;
  for (int r = 0; r < rows && cols > 0; ++r) {
    for (int c = 0; c < cols; ++c, ++i) {
      const std::string_view token = tokens.next();
      if (token.empty()) throw InputError(expected_found(source, rows, cols, i));
      out[i] = read_value(token, tokens, source);
      if (c == 0 && row_lines != nullptr) (*row_lines)[r] = tokens.line();
    }
  }
  // Numbers after the announced ones mean the header does not describe the table (a row count
  // left from an earlier extract, say); reading only its first rows would go unnoticed.
  if (const std::uint64_t extra = tokens.count_rest(); extra > 0) {
    throw InputError(expected_found(source, rows, cols, wanted + extra));
  }
  return table;
}

int LoadData::LineOfRow(std::string_view text, int row, int cols) {
  Tokens tokens(text);
  const std::uint64_t first =
      2 + static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(cols);
  for (std::uint64_t i = 0; i < first; ++i) {
    if (tokens.next().empty()) return tokens.line();
  }
  tokens.next();
  return tokens.line();
}

Matrix LoadData::LoadTxt(const std::string& file_name) {
  Matrix table = Parse(ReadFile(file_name), file_name, &row_lines);
  rows = table.rows();
  cols = table.cols();
  return table;
}
