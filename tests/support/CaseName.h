#pragma once
// Names of the cases of a parameterised suite. Cases whose structs carry a `name` (a short text
// such as "exactly on the first") are named after it, turned into a test-name identifier
// ("ExactlyOnTheFirst"): letters and digits kept, every other character dropped and the letter
// after it capitalised. Pass case_name as the last argument of INSTANTIATE_TEST_SUITE_P; the
// struct prints itself by the same name (PrintTo), so that CTest lists no byte dump of it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

inline std::string test_identifier(std::string_view text) {
  std::string out;
  bool capital = true;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u)) {
      capital = true;
      continue;
    }
    out += capital ? static_cast<char>(std::toupper(u)) : c;
    capital = false;
  }
  return out.empty() ? "Unnamed" : out;
}

inline constexpr auto case_name = [](const auto& info) { return test_identifier(info.param.name); };
