/*
 * Turns JSON integers into 64-bit values that callers can narrow without loss. One function makes
 * the type and range decision and returns nothing on refusal; the second turns that refusal into
 * an InputError; the record walk calls the second purely for its throw and drops the numbers.
 * Sections that are absent or of another shape are passed over, so the walk judges just the values
 * that are present.
 */
#include "run/record/RecordNumbers.h"

#include <climits>

#include "data/InputError.h"

std::optional<std::int64_t> whole_number_in(const nlohmann::json& value, std::int64_t least,
                                            std::int64_t most) {
  std::int64_t n = 0;
  // This test comes first because nlohmann's is_number_integer() is also true for unsigned values.
  // Read as signed, 2^63 would turn negative, so it is refused here before the cast.
  if (value.is_number_unsigned()) {
    const std::uint64_t u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return {};
    n = static_cast<std::int64_t>(u);
  } else if (value.is_number_integer()) {
    n = value.get<std::int64_t>();
  } else {
    return {};
  }
  if (n < least || n > most) return {};
  return n;
}

std::int64_t recorded_whole_number(const nlohmann::json& object, const std::string& key,
                                   const std::string& where, std::int64_t least,
                                   std::int64_t most) {
  // A value that is not an object counts as lacking the key, so it is reported as "missing".
  const auto found = object.is_object() ? object.find(key) : object.end();
  if (found != object.end()) {
    if (const std::optional<std::int64_t> n = whole_number_in(*found, least, most)) return *n;
  }
  throw InputError(where + ": \"" + key + "\" is " +
                   (found == object.end() ? std::string("missing") : found->dump()) +
                   ", not a whole number from " + std::to_string(least) + " to " +
                   std::to_string(most));
}

void check_record_numbers(const nlohmann::json& record, const std::string& path) {
  const auto inputs = record.find("inputs");
  if (inputs != record.end() && inputs->is_array()) {
    for (std::size_t i = 0; i < inputs->size(); ++i) {
      const nlohmann::json& table = (*inputs)[i];
      if (!table.is_object() || !table.contains("year")) continue;
      // The int range lets later code cast the year to int unchanged.
      recorded_whole_number(table, "year", path + ": input table " + std::to_string(i + 1), INT_MIN,
                            INT_MAX);
    }
  }
  const auto years = record.find("years");
  if (years == record.end() || !years->is_array()) return;
  for (std::size_t i = 0; i < years->size(); ++i) {
    const nlohmann::json& entry = (*years)[i];
    if (!entry.is_object() || !entry.contains("year")) continue;
    const std::int64_t year = recorded_whole_number(
        entry, "year", path + ": year entry " + std::to_string(i + 1), INT_MIN, INT_MAX);
    const auto boot = entry.find("bootstrap");
    if (boot == entry.end() || !boot->is_object()) continue;
    const std::string where = path + ": year " + std::to_string(year) + ", bootstrap";
    for (const char* key : {"replications", "flagged_replications", "nonfinite_replications"}) {
      if (boot->contains(key)) recorded_whole_number(*boot, key, where, 0, INT_MAX);
    }
    // These tallies are kept as long, not int, so they get the default range from 0 up to the
    // 64-bit maximum.
    for (const char* key : {"reached_line_242", "singular"}) {
      if (boot->contains(key)) recorded_whole_number(*boot, key, where);
    }
    const auto outcomes = boot->find("outcomes");
    if (outcomes != boot->end() && outcomes->is_object()) {
      for (const auto& [name, n] : outcomes->items()) {
        recorded_whole_number(*outcomes, name, where + " outcomes");
      }
    }
  }
}
