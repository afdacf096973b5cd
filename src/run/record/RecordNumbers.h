#pragma once
// Whole numbers read from a run record without narrowing. JSON carries integers of any size
// (nlohmann keeps them as 64-bit signed or unsigned values); a record's counts and years are
// converted only after their type and range are checked, so that 2^40 replications or a year of
// 4294969272 are refused by name instead of turning into 0 or 1976.
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The value when it is a JSON integer from `least` to `most`, else nothing.
std::optional<std::int64_t> whole_number_in(const nlohmann::json& value, std::int64_t least,
                                            std::int64_t most);

// The whole number at `key` of `object`. Raises InputError
//   "<where>: \"<key>\" is <value>, not a whole number from <least> to <most>"
// (or "... is missing, ...") otherwise.
std::int64_t recorded_whole_number(const nlohmann::json& object, const std::string& key,
                                   const std::string& where, std::int64_t least = 0,
                                   std::int64_t most = std::numeric_limits<std::int64_t>::max());

// Checks every whole number of a run record that a resumed run reads (the years of the inputs
// and of the year entries, and the bootstrap counts), so that each is read later within range.
// Raises InputError naming the record, the entry and the key.
void check_record_numbers(const nlohmann::json& record, const std::string& path);
