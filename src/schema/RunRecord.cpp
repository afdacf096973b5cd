/*
 * Converts a RunRecord to ordered JSON text and builds one back from such text. Writing fills the
 * document section by section through small helpers. Reading wraps each JSON object in a Fields,
 * which knows its dotted place, so that a value of the wrong type or range raises InputError with
 * the file and the field. Both directions walk kSettingFields, which holds the key and kind of
 * each plain setting. Absent and null fields are as a rule read as unknown and not refused. The
 * reader accepts older format versions, while the writer stamps its own.
 */
#include "schema/RunRecord.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "data/InputError.h"
#include "data/SurveyTable.h"
#include "schema/RecordKeys.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// ---- the writer ----

ordered_json side_json(const RecordSide& side) {
  ordered_json j;
  j[key::rows] = side.rows;
  j[key::selected_rows] = side.selected_rows;
  j[key::K] = side.K;
  j[key::M] = side.M;
  return j;
}

ordered_json fits_json(const std::vector<RecordFit>& fits) {
  ordered_json list = ordered_json::array();
  for (const RecordFit& fit : fits) {
    ordered_json entry;
    entry[key::threshold] = fit.threshold;
    // An unknown iteration count is written as 0, whereas an unknown rows_below is left out and
    // stays unknown when the record is read again.
    entry[key::iterations] = fit.iterations.value_or(0);
    entry[key::outcome] = fit.outcome;
    // JSON has no value for a log-likelihood that is not finite; null says "not a number".
    entry[key::log_likelihood] = fit.log_likelihood;
    if (fit.rows_below) entry[key::rows_below] = *fit.rows_below;
    list.push_back(std::move(entry));
  }
  return list;
}

// The counts fall back to 0, but the weighted sums and the means are passed on as they are: a NaN
// among them is printed as null, and Fields::number() reads null back as NaN.
ordered_json sample_json(const RecordSample& s) {
  ordered_json j;
  j[key::rows] = s.rows.value_or(0);
  j[key::selected_rows] = s.selected_rows.value_or(0);
  j[key::weighted_rows] = s.weighted_rows;
  j[key::weighted_selected_rows] = s.weighted_selected_rows;
  j[key::selected_rows_without_wage] = s.selected_without_wage.value_or(0);
  j[key::mean_earnings] = s.mean_earnings;
  j[key::participation_rate] = s.participation_rate;
  j[key::mean_hours] = s.mean_hours;
  return j;
}

// Keeps the key in the record with null for an unknown text; Fields::text() reads that null back
// as the empty text.
ordered_json text_or_null(const std::string& text) {
  return text.empty() ? ordered_json(nullptr) : ordered_json(text);
}

ordered_json year_json(int year, const RecordYear& entry) {
  ordered_json j;
  j[key::year] = year;
  j[key::flagged] = entry.flagged;
  j[key::flags] = entry.flags;
  if (entry.has_point) {
    // Indexing creates the parent object only when a side is written, so a year without sides has
    // no such object at all, and side_of then gives nullopt for both.
    if (entry.side_year) j[key::sides][key::year] = side_json(*entry.side_year);
    if (entry.side_base) j[key::sides][key::base] = side_json(*entry.side_base);
    // This reference points into j, whose entries sit in a vector. Adding another key to j may
    // move them, so everything below point must be written before j is touched again.
    ordered_json& point = j[key::point_estimate];
    point[key::fits][key::year] = fits_json(entry.fits_year);
    point[key::fits][key::base] = fits_json(entry.fits_base);
    point[key::singular_starts] = entry.point_singular_starts;
    point[key::singular] = entry.point_singular;
    // The two samples are written as a pair; with only one of them known, neither appears.
    if (entry.sample_year && entry.sample_base) {
      point[key::sample][key::year] = sample_json(*entry.sample_year);
      point[key::sample][key::base] = sample_json(*entry.sample_base);
    }
    // The year's coefficients decide for the whole block: without them the regressors and the base
    // coefficients are left out as well.
    if (!entry.coefficients_year.empty()) {
      ordered_json& wage = point[key::wage_equation];
      wage[key::regressors] = entry.regressors;
      wage[key::year] = entry.coefficients_year;
      wage[key::base] = entry.coefficients_base;
    }
  }
  if (!entry.detail_sha256.empty()) j[key::detail_file_sha256] = entry.detail_sha256;
  if (entry.has_bootstrap) {
    ordered_json& boot = j[key::bootstrap];
    boot[key::replications] = entry.replications.value_or(0);
    // Starting from an explicit object makes a year without outcomes print as {} and not as null.
    ordered_json outcomes = ordered_json::object();
    for (const auto& [name, n] : entry.outcomes) outcomes[name] = n;
    boot[key::outcomes] = std::move(outcomes);
    boot[key::singular_starts] = entry.singular_starts.value_or(0);
    boot[key::singular] = entry.singular.value_or(0);
    boot[key::flagged_replications] = entry.flagged_replications.value_or(0);
    boot[key::nonfinite_replications] = entry.nonfinite_replications.value_or(0);
    // The files that hold exactly the counted replications; a resumed run keeps only those.
    boot[key::bootstrap_file_sha256] = text_or_null(entry.bootstrap_sha256);
    if (!entry.coefficients_sha256.empty()) {
      boot[key::coefficient_file_sha256] = entry.coefficients_sha256;
    }
  }
  return j;
}

// JSON keys are texts, so each year becomes its digits, which year_key turns back. An empty map
// would leave j null, so callers test for that before they write the key.
ordered_json files_json(const std::map<int, std::string>& files) {
  ordered_json j;
  for (const auto& [year, name] : files) j[std::to_string(year)] = name;
  return j;
}

// Leaves the key out when the value is absent, so that reading the record gives an absent value
// again and not a zero.
template <typename T>
void put_if(ordered_json& j, const char* k, const std::optional<T>& value) {
  if (value) j[k] = *value;
}

// ---- the reader ----

// "a year from 1000 to 9999": the survey years of the data floor (survey::kFirstYear..kLastYear).
const std::string& year_range() {
  // Built once, at the first call, and kept until the program ends, so the c_str() that
  // Fields::year() hands on stays valid while a message is put together.
  static const std::string range = "a year from " + std::to_string(survey::kFirstYear) + " to " +
                                   std::to_string(survey::kLastYear);
  return range;
}

// Reads the fields of one JSON object, naming the object's place in messages.
class Fields {
 public:
  // Holds the object by pointer and the path by reference and copies neither, so the parsed
  // document and the path text must outlive every Fields made from them. A null object stands for
  // a section that is absent: its getters then report each field as absent, and callers can chain
  // object() calls without testing each step.
  Fields(const json* object, std::string where, const std::string& path)
      : object_(object), where_(std::move(where)), path_(path) {}

  // Whether the key is there at all (null included).
  bool present(const char* k) const {
    // Differs from find() in that a null value counts as present. The nullable settings, the
    // weight and prices of the import and the choice of name in singular_starts_of depend on that
    // difference.
    return object_ != nullptr && object_->is_object() && object_->contains(k);
  }

  // The field's value, or nullptr when it is absent or null.
  const json* find(const char* k) const {
    // The typed getters all come through here, so an absent field, a null field and a field of an
    // absent section take the same path.
    if (object_ == nullptr || !object_->is_object()) return nullptr;
    const auto it = object_->find(k);
    if (it == object_->end() || it->is_null()) return nullptr;
    return &*it;
  }

  // Only a value of another type is refused. An absent or null section gives a Fields over
  // nullptr, and its place is already the full dotted name.
  Fields object(const char* k) const {
    const json* value = find(k);
    if (value != nullptr && !value->is_object()) wrong(k, "an object");
    return Fields(value, name(k), path_);
  }

  // A whole number within [low, high]. The JSON value is checked before it is converted: a
  // 64-bit value such as 4294967297 must not wrap round to 1.
  std::optional<long long> whole_in(const char* k, long long low, long long high,
                                    const char* range) const {
    const json* value = find(k);
    if (value == nullptr) return std::nullopt;
    // The test goes by how the number was written: 3 passes, but 3.0 is held as a floating-point
    // number and is refused.
    if (!value->is_number_integer()) wrong(k, "a whole number");
    bool inside = false;
    long long number = 0;
    // The parser holds numbers without a minus sign as unsigned, so these are compared with high
    // in 64 unsigned bits before any conversion. For a year from 1000 to 9999, 10000 fails here
    // and number stays 0, while 999 passes here and is stopped by the test against low below. A
    // negative high would become a huge unsigned bound, so callers must give one of at least 0.
    if (value->is_number_unsigned()) {
      const std::uint64_t u = value->get<std::uint64_t>();
      inside = u <= static_cast<std::uint64_t>(high);
      number = inside ? static_cast<long long>(u) : 0;
    } else {
      number = value->get<std::int64_t>();
      inside = number >= low && number <= high;
    }
    if (!inside || number < low) {
      throw InputError(path_ + ": " + name(k) + " is " + value->dump() + ", not " + range);
    }
    return number;
  }

  // Both bounds are ints, so a number that whole_in accepts fits the cast below.
  std::optional<int> whole(const char* k, int low = std::numeric_limits<int>::min(),
                           int high = std::numeric_limits<int>::max(),
                           const char* range = "a whole number of the range of int") const {
    const std::optional<long long> n = whole_in(k, low, high, range);
    if (!n) return std::nullopt;
    return static_cast<int>(*n);
  }

  std::optional<int> count(const char* k) const {
    return whole(k, 0, std::numeric_limits<int>::max(), "a count from 0 to 2147483647");
  }

  // Serves counts that may go beyond int, such as file sizes and the numbers of singular starts.
  std::optional<long long> long_count(const char* k) const {
    return whole_in(k, 0, std::numeric_limits<std::int64_t>::max(),
                    "a count from 0 to 9223372036854775807");
  }

  // A survey year, within the bounds of every table the system reads and writes.
  std::optional<int> year(const char* k) const {
    return whole(k, survey::kFirstYear, survey::kLastYear, year_range().c_str());
  }

  // A number; NaN when it is absent or null (the record writes a value that is not finite as
  // null).
  double number(const char* k) const {
    const json* value = find(k);
    if (value == nullptr) return std::numeric_limits<double>::quiet_NaN();
    if (!value->is_number()) wrong(k, "a number");
    return value->get<double>();
  }

  // A number that may be absent (nullopt), as against number()'s NaN.
  std::optional<double> optional_number(const char* k) const {
    const json* value = find(k);
    if (value == nullptr) return std::nullopt;
    if (!value->is_number()) wrong(k, "a number");
    return value->get<double>();
  }

  // A list of numbers, null entries NaN.
  std::vector<double> numbers(const char* k) const {
    // An absent list comes back empty, just like a list without entries. Null items keep their
    // place as NaN, so the positions of the later entries do not shift.
    const json* value = find(k);
    std::vector<double> out;
    if (value == nullptr) return out;
    if (!value->is_array()) wrong(k, "a list of numbers");
    for (const json& item : *value) {
      if (item.is_null()) {
        out.push_back(std::numeric_limits<double>::quiet_NaN());
      } else if (item.is_number()) {
        out.push_back(item.get<double>());
      } else {
        wrong(k, "a list of numbers");
      }
    }
    return out;
  }

  // A list of whole numbers of the range of int.
  std::vector<int> wholes(const char* k) const {
    const json* value = find(k);
    std::vector<int> out;
    if (value == nullptr) return out;
    if (!value->is_array()) wrong(k, "a list of whole numbers");
    for (const json& item : *value) {
      // How the number is held must be known before it is fetched: 18446744073709551615 taken as a
      // signed 64-bit value would become -1 and pass the range test. Null items are refused here,
      // unlike in numbers(), since an int has no value for "unknown".
      if (!item.is_number_integer() ||
          (item.is_number_unsigned() && item.get<std::uint64_t>() > INT32_MAX) ||
          (!item.is_number_unsigned() &&
           (item.get<std::int64_t>() < INT32_MIN || item.get<std::int64_t>() > INT32_MAX))) {
        wrong(k, "a list of whole numbers");
      }
      out.push_back(static_cast<int>(item.get<std::int64_t>()));
    }
    return out;
  }

  std::optional<bool> boolean(const char* k) const {
    const json* value = find(k);
    if (value == nullptr) return std::nullopt;
    if (!value->is_boolean()) wrong(k, "true or false");
    return value->get<bool>();
  }

  // An absent text and an empty one look the same to the caller, so the checks on formats and
  // hashes treat empty as unknown.
  std::string text(const char* k) const {
    const json* value = find(k);
    if (value == nullptr) return "";
    if (!value->is_string()) wrong(k, "a text");
    return value->get<std::string>();
  }

  std::vector<std::string> texts(const char* k) const {
    const json* value = find(k);
    std::vector<std::string> out;
    if (value == nullptr) return out;
    if (!value->is_array()) wrong(k, "a list of texts");
    for (const json& item : *value) {
      if (!item.is_string()) wrong(k, "a list of texts");
      out.push_back(item.get<std::string>());
    }
    return out;
  }

  const json* array(const char* k) const {
    const json* value = find(k);
    if (value != nullptr && !value->is_array()) wrong(k, "a list");
    return value;
  }

  // The objects of a list, each with its place in messages; an entry that is not an object is
  // refused.
  std::vector<Fields> objects(const char* k) const {
    std::vector<Fields> out;
    const json* list = array(k);
    if (list == nullptr) return out;
    for (std::size_t i = 0; i < list->size(); ++i) {
      // The index counts from 0 and becomes part of the place, so a message about a field inside
      // the fourth entry begins with name[3].
      const std::string where = name(k) + "[" + std::to_string(i) + "]";
      const json& item = (*list)[i];
      if (!item.is_object()) throw InputError(path_ + ": " + where + " is not an object");
      out.emplace_back(&item, where, path_);
    }
    return out;
  }

  // A nullptr tells the caller that the section itself was absent or null; side_of and year_entry
  // use it to tell a missing section from one with missing fields.
  const json* raw() const { return object_; }
  // The top level has an empty place, so its fields are named without a leading dot.
  std::string name(const char* k) const { return where_.empty() ? k : where_ + "." + k; }

  // Because this never returns, the getters can convert the value right after their type test,
  // without an else branch.
  [[noreturn]] void wrong(const char* k, const char* expected) const {
    throw InputError(path_ + ": " + name(k) + " is not " + expected);
  }

 private:
  const json* object_;
  std::string where_;
  const std::string& path_;
};

// A key of outputs.bootstrap and the like: the digits of a survey year.
int year_key(const std::string& k, const std::string& path, const std::string& where) {
  // At most four digits keeps std::stoi within int, and the digit test shuts out the signs and
  // spaces that stoi would accept. A key such as "0999" passes both but gives 999, which the
  // bounds below refuse.
  const bool digits =
      !k.empty() && k.size() <= 4 && k.find_first_not_of("0123456789") == std::string::npos;
  const int year = digits ? std::stoi(k) : 0;
  if (!digits || year < survey::kFirstYear || year > survey::kLastYear) {
    throw InputError(path + ": " + where + " has the key \"" + k + "\", not " + year_range());
  }
  return year;
}

// outputs.<key>: a file per year, as the record names them.
std::map<int, std::string> files_by_year(const Fields& outputs, const char* k,
                                         const std::string& path) {
  std::map<int, std::string> files;
  const json* listed = outputs.find(k);
  if (listed == nullptr) return files;
  // find() has already turned an absent or null entry into an empty map, so what reaches this test
  // is a real value of some type.
  if (!listed->is_object()) outputs.wrong(k, "an object");
  const std::string where = outputs.name(k);
  for (const auto& [year, value] : listed->items()) {
    if (!value.is_string()) throw InputError(path + ": " + where + "." + year + " is not a text");
    files[year_key(year, path, where)] = value.get<std::string>();
  }
  return files;
}

// Only an absent section gives nullopt. A section that is there but lacks a count gets 0 for it.
std::optional<RecordSide> side_of(const Fields& side) {
  if (side.raw() == nullptr) return std::nullopt;
  return RecordSide{side.whole(key::rows).value_or(0), side.whole(key::selected_rows).value_or(0),
                    side.whole(key::K).value_or(0), side.whole(key::M).value_or(0)};
}

std::optional<RecordSample> sample_of(const Fields& side) {
  // Either row count is enough to make a sample. An object with neither gives nullopt, as an
  // absent one does; in a sample that is accepted, missing counts stay absent and missing numbers
  // become NaN.
  if (side.find(key::weighted_rows) == nullptr && side.find(key::rows) == nullptr) {
    return std::nullopt;
  }
  RecordSample s;
  s.rows = side.whole(key::rows);
  s.selected_rows = side.whole(key::selected_rows);
  s.selected_without_wage = side.whole(key::selected_rows_without_wage);
  s.weighted_rows = side.number(key::weighted_rows);
  s.weighted_selected_rows = side.number(key::weighted_selected_rows);
  s.mean_earnings = side.number(key::mean_earnings);
  s.participation_rate = side.number(key::participation_rate);
  s.mean_hours = side.number(key::mean_hours);
  return s;
}

std::vector<RecordFit> fits_of(const Fields& fits, const char* side) {
  std::vector<RecordFit> out;
  const std::vector<Fields> list = fits.objects(side);
  for (std::size_t j = 0; j < list.size(); ++j) {
    const Fields& fit = list[j];
    RecordFit entry;
    // A fit that does not name its threshold is numbered by its place, counted from 1: the second
    // entry of the list becomes threshold 2.
    entry.threshold = fit.whole(key::threshold).value_or(static_cast<int>(j) + 1);
    entry.iterations = fit.whole(key::iterations);
    entry.outcome = fit.text(key::outcome);
    entry.log_likelihood = fit.number(key::log_likelihood);
    entry.rows_below = fit.whole(key::rows_below);
    out.push_back(std::move(entry));
  }
  return out;
}

// A count of fall-backs under its name of format 4, or under the name of the earlier formats.
std::optional<long long> singular_starts_of(const Fields& object) {
  // The name is chosen by present(), not by find(), so a null under the newer name is taken as
  // unknown and does not fall through to the older name.
  if (object.present(key::singular_starts)) return object.long_count(key::singular_starts);
  return object.long_count(key::reached_line_242);
}

// The record's copy of the importer's import.json (docs/import.md), as far as the report uses it;
// absent fields stay unknown, a field of the wrong type is refused by name.
ImportMetadata import_of(const Fields& top, const std::string& path) {
  ImportMetadata import;
  const Fields fields = top.object(key::import);
  // object() has already refused an import of another type, so what is left here is absent or
  // null, and both leave the present flag false.
  if (top.find(key::import) == nullptr) return import;
  import.present = true;
  const std::string format = fields.text(key::format);
  // A missing format is let through; only one that names something else is refused.
  if (!format.empty() && format != "earndecomp-import") {
    throw InputError(path + ": import.format is \"" + format + "\", not \"earndecomp-import\"");
  }
  import.format_version = fields.count(key::format_version).value_or(0);
  import.importer_version = fields.text(key::importer_version);
  import.weight_recorded = fields.present(key::weight);
  // A null weight and a missing one both give an empty Fields here, so only weight_recorded, set
  // just above, keeps the two apart.
  const Fields weight = fields.object(key::weight);
  import.weight_variable = weight.text(key::variable);
  import.weight_column = weight.count(key::column);
  import.prices_recorded = fields.present(key::prices);
  import.price_base_year = fields.object(key::prices).year(key::base_year);
  if (const json* roles = fields.find(key::roles)) {
    if (!roles->is_object()) fields.wrong(key::roles, "an object");
    // The JSON is keyed by role but the result by column. A role without a column is skipped, and
    // when two roles name the same column the one visited later replaces the other.
    for (const auto& [role, value] : roles->items()) {
      const std::string where = std::string(key::import) + "." + key::roles + "." + role;
      if (!value.is_object()) throw InputError(path + ": " + where + " is not an object");
      const Fields entry(&value, where, path);
      const std::optional<int> column = entry.count(key::column);
      if (!column) continue;
      import.columns[*column] =
          ImportColumn{role, entry.text(key::variable), entry.text(key::derived_from)};
    }
  }
  for (const Fields& table : fields.objects(key::tables)) {
    const std::string sha256 = table.text(key::sha256);
    // Tables without a hash are dropped, so this list can be shorter than the list of tables, and
    // its positions do not match them.
    if (!sha256.empty()) import.table_sha256.push_back(sha256);
  }
  return import;
}

// The kind decides which member pointer of f is followed, and nothing tests that pointer, so each
// row of kSettingFields must fill in the one its kind uses.
void write_setting(ordered_json& settings, const SettingField& f, const RunRecord& r) {
  switch (f.kind) {
    case SK::text:
      settings[f.key] = r.*f.text;
      break;
    case SK::whole:
    case SK::count:
    case SK::year:
      put_if(settings, f.key, r.*f.whole);
      break;
    case SK::boolean:
      put_if(settings, f.key, r.*f.boolean);
      break;
    case SK::wide:
      put_if(settings, f.key, r.*f.wide);
      break;
    case SK::nullable_count:
      // Three states are kept apart: a number, null when the flag says the key was there without
      // one, and no key at all.
      if (r.*f.whole) {
        settings[f.key] = *(r.*f.whole);
      } else if (r.*f.flag) {
        settings[f.key] = nullptr;
      }
      break;
    case SK::true_flag:
      if (r.*f.flag) settings[f.key] = true;  // absent: the default
      break;
    case SK::one_flag:
      // Written as the number 1, not as true, and only when set; an absent key and a 0 both read
      // back as false.
      if (r.*f.flag) settings[f.key] = 1;
      break;
  }
}

// The mirror of write_setting. There is no default case, so a kind added to one switch and
// forgotten in the other would silently drop the setting.
void read_setting(const Fields& settings, const SettingField& f, RunRecord& r) {
  switch (f.kind) {
    case SK::text:
      r.*f.text = settings.text(f.key);
      break;
    case SK::whole:
      r.*f.whole = settings.whole(f.key, f.low, f.high, f.range);
      break;
    case SK::count:
      r.*f.whole = settings.count(f.key);
      break;
    case SK::year:
      r.*f.whole = settings.year(f.key);
      break;
    case SK::boolean:
      r.*f.boolean = settings.boolean(f.key);
      break;
    case SK::wide:
      // The bounds are those of a signed 64-bit number, yet the check still matters: a larger
      // value is held as unsigned and is refused instead of turning negative.
      r.*f.wide = settings.whole_in(f.key, std::numeric_limits<std::int64_t>::min(),
                                    std::numeric_limits<std::int64_t>::max(), "a whole number");
      break;
    case SK::nullable_count:
      r.*f.whole = settings.count(f.key);
      // Remembers a key that was there with null, which count() alone reports as absent;
      // write_setting needs this to write the null again.
      r.*f.flag = settings.present(f.key);
      break;
    case SK::true_flag:
      r.*f.flag = settings.boolean(f.key).value_or(false);
      break;
    case SK::one_flag:
      r.*f.flag = settings.whole(f.key, 0, 1, "0 or 1").value_or(0) == 1;
      break;
  }
}

RecordYear year_entry(const Fields& year) {
  RecordYear entry;
  entry.flags = year.texts(key::flags);
  // A single listed flag makes the year flagged, even when the boolean is missing or false.
  entry.flagged = year.boolean(key::flagged).value_or(false) || !entry.flags.empty();
  const Fields sides = year.object(key::sides);
  entry.side_year = side_of(sides.object(key::year));
  entry.side_base = side_of(sides.object(key::base));
  const Fields point = year.object(key::point_estimate);
  // Records whether the section was there. The reads below need no test of it, since on an absent
  // section they give empty lists, absent samples and zero counts.
  entry.has_point = point.raw() != nullptr;
  entry.sample_year = sample_of(point.object(key::sample).object(key::year));
  entry.sample_base = sample_of(point.object(key::sample).object(key::base));
  const Fields fits = point.object(key::fits);
  entry.fits_year = fits_of(fits, key::year);
  entry.fits_base = fits_of(fits, key::base);
  entry.point_singular_starts = singular_starts_of(point).value_or(0);
  entry.point_singular = point.long_count(key::singular).value_or(0);
  const Fields wage = point.object(key::wage_equation);
  entry.regressors = wage.texts(key::regressors);
  entry.coefficients_year = wage.numbers(key::year);
  entry.coefficients_base = wage.numbers(key::base);
  entry.detail_sha256 = year.text(key::detail_file_sha256);
  const Fields bootstrap = year.object(key::bootstrap);
  entry.has_bootstrap = bootstrap.raw() != nullptr;
  entry.replications = bootstrap.count(key::replications);
  const Fields outcomes = bootstrap.object(key::outcomes);
  // The outcome names are not fixed in advance, so they are taken from the raw object, and
  // long_count() then checks each value by its name. They arrive in alphabetical order, since this
  // JSON type sorts its keys, and not in the order of the file.
  if (outcomes.raw() != nullptr) {
    for (const auto& [name, n] : outcomes.raw()->items()) {
      entry.outcomes.emplace_back(name, outcomes.long_count(name.c_str()).value_or(0));
    }
  }
  // Unlike the counts of the point estimate, which fall back to 0, the bootstrap's counts stay
  // absent when the record lacks them.
  entry.singular_starts = singular_starts_of(bootstrap);
  entry.singular = bootstrap.long_count(key::singular);
  entry.flagged_replications = bootstrap.count(key::flagged_replications);
  entry.nonfinite_replications = bootstrap.count(key::nonfinite_replications);
  entry.bootstrap_sha256 = bootstrap.text(key::bootstrap_file_sha256);
  entry.coefficients_sha256 = bootstrap.text(key::coefficient_file_sha256);
  return entry;
}

}  // namespace

// ordered_json keeps keys in the order they are added, so the order of the statements here is the
// order of the printed record.
ordered_json record_json(const RunRecord& r) {
  ordered_json j;
  j[key::format] = r.format.empty() ? std::string(kRunRecordFormat) : r.format;
  j[key::format_version] = kRunRecordVersion;  // the layout of this writer, whatever was read
  j[key::program][key::name] = r.program_name;
  j[key::program][key::version] = r.program_version;
  j[key::command_line] = r.command_line;

  // A reference into j, as are weighting, comparison, outputs and d further down. A new key may
  // move the entries of j, so each reference is used up before the next key is added to j; keep to
  // that when adding a section.
  ordered_json& settings = j[key::settings];
  for (const SettingField& f : kSettingFields) write_setting(settings, f, r);
  // The first column and the count are written together or not at all, since one without the other
  // names no range of columns.
  if (r.replicate_first && r.replicate_count) {
    settings[key::replicate_weights] = {{key::first_column, *r.replicate_first},
                                        {key::count, *r.replicate_count}};
  }
  // The formula's name decides for the whole block: a factor or coefficient without it is not
  // written.
  if (!r.replicate_variance.empty()) {
    ordered_json variance;
    variance[key::formula] = r.replicate_variance;
    put_if(variance, key::fay, r.replicate_fay);
    put_if(variance, key::factor, r.replicate_factor);
    variance[key::centre] = r.replicate_centre;
    settings[key::replicate_variance] = std::move(variance);
  }

  ordered_json& weighting = j[key::weighting];
  weighting[key::survey_weights] = r.survey_weights;
  weighting[key::bootstrap_weights] = r.bootstrap_weights;
  weighting[key::wage_regression] = r.wage_regression;
  if (!r.pit_mode.empty()) {
    // The mode of the hours categories, and the seed of their PIT draws: none in the integrated
    // mode (a record without this entry comes from the drawn mode, one PIT value per row from a
    // fresh engine seeded 5489 in each first step).
    j[key::pit_values][key::mode] = r.pit_mode;
    j[key::pit_values][key::seed] = nullptr;
    j[key::pit_values][key::description] = r.pit_description;
  }
  // An absent split counts as 1, and neither gets a block here; the reader uses the same condition
  // before it looks for the description.
  if (r.split.value_or(1) != 1) {
    // Which participation/hours split the results' r2 to r4 give (absent: the chain's own).
    j[key::split][key::kind] = *r.split;
    j[key::split][key::description] = r.split_description;
  }
  if (r.gap) {
    ordered_json& comparison = j[key::comparison];
    comparison[key::kind] = "gender_gap";
    comparison[key::year_side] = {{key::gender, r.year_side_gender.value_or(0)},
                                  {key::tables, r.year_side_tables}};
    comparison[key::base_side] = {{key::gender, r.base_side_gender.value_or(0)},
                                  {key::tables, r.base_side_tables}};
    comparison[key::gap] = r.gap_words;
    comparison[key::levels] = r.levels_words;
  }
  j[key::units] = r.units;

  // Indexing creates the layout entry even when all three values are absent. It is then null,
  // which the reader treats as missing.
  put_if(j[key::layout], key::world_size, r.world_size);
  put_if(j[key::layout], key::group_size, r.layout_group_size);
  put_if(j[key::layout], key::groups, r.groups);

  ordered_json inputs = ordered_json::array();
  for (const RecordInput& t : r.inputs) {
    ordered_json entry;
    entry[key::year] = t.year;
    entry[key::path] = t.path;
    put_if(entry, key::bytes, t.bytes);
    entry[key::sha256] = t.sha256;
    put_if(entry, key::rows, t.rows);
    put_if(entry, key::columns, t.columns);
    put_if(entry, key::gender, t.gender);
    inputs.push_back(std::move(entry));
  }
  j[key::inputs] = std::move(inputs);
  // The importer's object is written back whole from the stored JSON. The parsed r.import is for
  // reading alone, so a change made there does not reach the text.
  if (!r.import_json.is_null()) j[key::import] = r.import_json;

  ordered_json& outputs = j[key::outputs];
  // Gives a record without any output files an empty object here, where the bare entry would be
  // null.
  outputs = ordered_json::object();
  if (!r.results.empty()) outputs[key::results] = r.results;
  if (!r.bootstrap_files.empty()) outputs[key::bootstrap] = files_json(r.bootstrap_files);
  if (!r.coefficient_files.empty()) outputs[key::coefficients] = files_json(r.coefficient_files);
  if (!r.detail_files.empty()) outputs[key::detail] = files_json(r.detail_files);
  // The switch decides here, not the list of files above, so a record with detail on but no detail
  // file yet still describes its columns.
  if (r.detail) {
    ordered_json& d = j[key::detail];
    d[key::columns] = r.detail_columns;
    d[key::order] = r.detail_order;
    d[key::normalised] = r.detail_normalised;
    put_if(d, key::design_row_length, r.design_row_length);
    if (!r.detail_groups.empty()) {
      ordered_json groups = ordered_json::array();
      for (const RecordDetailGroup& g : r.detail_groups) {
        groups.push_back({{key::name, g.name}, {key::entries, g.entries}});
      }
      d[key::groups] = std::move(groups);
    }
  }

  j[key::started] = r.started;
  if (!r.finished.empty()) j[key::finished] = r.finished;
  j[key::status] = r.status;

  ordered_json years = ordered_json::array();
  for (const auto& [year, entry] : r.years) years.push_back(year_json(year, entry));
  j[key::years] = std::move(years);
  if (!r.resumed_at.empty()) j[key::resume][key::resumed_at] = r.resumed_at;
  return j;
}

// Bytes that are not valid UTF-8, as a file name may hold, are replaced by the Unicode replacement
// character; with the default handler they would raise an exception. Other characters beyond ASCII
// are written as they are, not as escapes.
std::string record_text(const RunRecord& record, int indent) {
  return record_json(record).dump(indent, ' ', false, ordered_json::error_handler_t::replace);
}

RunRecord parse_run_record(const std::string& text, const std::string& path) {
  json document;
  try {
    document = json::parse(text);
  } catch (const json::exception& e) {
    // A syntax error, or a number beyond the range of a double.
    throw InputError(path + ": not a run record (" + e.what() + ")");
  }
  // A list or a bare number is valid JSON and parses without an exception, so it has to be refused
  // separately.
  if (!document.is_object()) throw InputError(path + ": not a run record (no JSON object)");
  // This and the Fields derived from it point into document, which therefore has to live until the
  // function returns; r receives copies only.
  const Fields top(&document, "", path);
  RunRecord r;
  r.path = path;
  r.format = top.text(key::format);
  if (!r.format.empty() && r.format != kRunRecordFormat) {
    throw InputError(path + ": not a run record (format \"" + r.format + "\")");
  }
  // A record of a later version is refused before its sections are read, while one without a
  // version is accepted as unknown. The message spells out the upper bound by hand, so it has to
  // change together with kRunRecordVersion.
  r.format_version = top.whole(key::format_version, 1, kRunRecordVersion,
                               "a format version this program reads (1 to 4)");
  const Fields program = top.object(key::program);
  r.program_name = program.text(key::name);
  r.program_version = program.text(key::version);
  r.command_line = top.texts(key::command_line);
  r.status = top.text(key::status);
  r.started = top.text(key::started);
  r.finished = top.text(key::finished);
  r.resumed_at = top.object(key::resume).texts(key::resumed_at);

  const Fields settings = top.object(key::settings);
  // The settings have to be read before the sections below, because split, gap, gender and
  // integrate decide what is read or filled in there.
  for (const SettingField& f : kSettingFields) read_setting(settings, f, r);
  const Fields replicates = settings.object(key::replicate_weights);
  r.replicate_first = replicates.count(key::first_column);
  r.replicate_count = replicates.count(key::count);
  const Fields variance = settings.object(key::replicate_variance);
  r.replicate_variance = variance.text(key::formula);
  r.replicate_fay = variance.optional_number(key::fay);
  r.replicate_factor = variance.optional_number(key::factor);
  r.replicate_centre = variance.text(key::centre);

  const Fields weighting = top.object(key::weighting);
  r.survey_weights = weighting.text(key::survey_weights);
  r.bootstrap_weights = weighting.text(key::bootstrap_weights);
  r.wage_regression = weighting.text(key::wage_regression);
  const Fields pit = top.object(key::pit_values);
  r.pit_mode = pit.text(key::mode);
  r.pit_description = pit.text(key::description);
  if (r.split.value_or(1) != 1) r.split_description = top.object(key::split).text(key::description);
  if (r.gap) {
    const Fields comparison = top.object(key::comparison);
    const Fields year_side = comparison.object(key::year_side);
    const Fields base_side = comparison.object(key::base_side);
    r.year_side_gender = year_side.whole(key::gender, 1, 2, "1 (men) or 2 (women)");
    r.year_side_tables = year_side.text(key::tables);
    r.base_side_gender = base_side.whole(key::gender, 1, 2, "1 (men) or 2 (women)");
    r.base_side_tables = base_side.text(key::tables);
    r.gap_words = comparison.text(key::gap);
    r.levels_words = comparison.text(key::levels);
    // The two sides of a gap are the two genders, so a base side that is not named is the other
    // one: gender 2 gives 3 - 2 = 1, and gender 1 gives 2.
    if (!r.base_side_gender && r.gender) r.base_side_gender = 3 - *r.gender;
  }
  // A mode named in the record wins. The integrate setting only fills in for a record without one,
  // and a record with neither keeps an empty mode.
  if (r.pit_mode.empty() && r.integrate.value_or(0) == 1) r.pit_mode = "integrated";
  r.units = top.text(key::units);
  const Fields layout = top.object(key::layout);
  r.world_size = layout.count(key::world_size);
  r.layout_group_size = layout.count(key::group_size);
  r.groups = layout.count(key::groups);

  for (const Fields& input : top.objects(key::inputs)) {
    const std::optional<int> year = input.year(key::year);
    // An input without a year is passed over, whereas an entry of the years list further down is
    // refused without one.
    if (!year) continue;
    r.inputs.push_back(RecordInput{*year, input.text(key::path), input.long_count(key::bytes),
                                   input.text(key::sha256), input.count(key::rows),
                                   input.count(key::columns),
                                   input.whole(key::gender, 1, 2, "1 (men) or 2 (women)")});
  }
  // The raw object is kept beside the parsed metadata, so that fields import_of does not read
  // survive when the record is written again.
  if (const json* import = top.find(key::import)) r.import_json = *import;
  r.import = import_of(top, path);

  const Fields outputs = top.object(key::outputs);
  r.results = outputs.text(key::results);
  r.bootstrap_files = files_by_year(outputs, key::bootstrap, path);
  r.coefficient_files = files_by_year(outputs, key::coefficients, path);
  r.detail_files = files_by_year(outputs, key::detail, path);
  const Fields detail = top.object(key::detail);
  r.detail_columns = detail.text(key::columns);
  r.detail_order = detail.text(key::order);
  r.detail_normalised = detail.text(key::normalised);
  r.design_row_length = detail.count(key::design_row_length);
  if (const json* groups = detail.find(key::groups)) {
    if (!groups->is_array()) detail.wrong(key::groups, "a list");
    for (const json& group : *groups) {
      // A group must have a name, so the raw items are tested here instead of going through
      // objects(). contains() has to come before the index, since indexing a constant object with
      // a missing key is undefined. A group without entries is accepted and gets an empty list.
      if (!group.is_object() || !group.contains(key::name) || !group[key::name].is_string()) {
        throw InputError(path + ": " + detail.name(key::groups) + " holds an entry without a name");
      }
      const Fields g(&group, detail.name(key::groups), path);
      r.detail_groups.push_back({g.text(key::name), g.wholes(key::entries)});
    }
  }

  for (const Fields& year : top.objects(key::years)) {
    const std::optional<int> number = year.year(key::year);
    if (!number) throw InputError(path + ": " + year.name(key::year) + " is missing");
    // A year listed twice keeps its later entry, which replaces the earlier one whole.
    r.years[*number] = year_entry(year);
  }
  return r;
}

// The loop does not stop at the first match, so when several inputs share a year the last of them
// is returned, and nullptr when there is none. The pointer leads into record.inputs and is valid
// only while that list is unchanged.
const RecordInput* input_of(const RunRecord& record, int year) {
  const RecordInput* found = nullptr;
  for (const RecordInput& input : record.inputs) {
    if (input.year == year) found = &input;
  }
  return found;
}

// Gives nullptr for a year the record does not hold, without adding an entry for it. The result
// points into the record and must not outlive it.
const RecordYear* year_of(const RunRecord& record, int year) {
  const auto found = record.years.find(year);
  return found == record.years.end() ? nullptr : &found->second;
}
