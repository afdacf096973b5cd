/*
 * Turns the JSON text of a run record into a RunRecord with typed fields, and stops with an
 * InputError that names the file and the place when a value has the wrong type or lies out of
 * range. The text is parsed once into a document; small readers borrow pointers into it, go down
 * section by section and carry the dotted name of their place for messages. An absent or null
 * field mostly becomes nullopt, NaN, an empty text or a default, so a sparse record still loads.
 * The document and the path must outlive the readers, which own no more than that name.
 */
#include "RunRecord.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "data/InputError.h"
#include "data/LoadData.h"
#include "data/SurveyTable.h"

namespace {

using nlohmann::json;

// "a year from 1000 to 9999": the survey years of the data floor (survey::kFirstYear..kLastYear).
const std::string& year_range() {
  // Built once, at the first call; the reference stays valid for the rest of the run, so year()
  // can pass on its c_str() without a copy.
  static const std::string range = "a year from " + std::to_string(survey::kFirstYear) + " to " +
                                   std::to_string(survey::kLastYear);
  return range;
}

// Reads the fields of one JSON object, naming the object's place in messages.
class Fields {
 public:
  // Borrows both the object and the path: neither may go away while this reader is in use. A null
  // object is allowed and behaves like an object without fields.
  Fields(const json* object, std::string where, const std::string& path)
      : object_(object), where_(std::move(where)), path_(path) {}

  // The field's value, or nullptr when it is absent or null.
  // Whether the key is there at all (null included).
  bool present(const char* key) const {
    // Needed beside find(), which gives nullptr for null and for a missing key alike: with
    // "weights_column": null the key is present here but has no value there.
    return object_ != nullptr && object_->is_object() && object_->contains(key);
  }

  // A missing key, a null and a parent that is itself missing all look the same to the caller. The
  // pointer leads into the parsed document, not into this reader, so it may be kept after a
  // temporary Fields is gone.
  const json* find(const char* key) const {
    if (object_ == nullptr || !object_->is_object()) return nullptr;
    const auto it = object_->find(key);
    if (it == object_->end() || it->is_null()) return nullptr;
    return &*it;
  }

  // An absent section yields a reader with a null object, so calls can be chained:
  // object("sample").object("year") on a record without "sample" ends in absent fields, not in a
  // crash. A section of another type is refused here.
  Fields object(const char* key) const {
    const json* value = find(key);
    if (value != nullptr && !value->is_object()) wrong(key, "an object");
    return Fields(value, name(key), path_);
  }

  // A whole number within [low, high]. The JSON value is checked before it is converted: a
  // 64-bit value such as 4294967297 must not wrap round to 1.
  std::optional<long long> whole_in(const char* key, long long low, long long high,
                                    const char* range) const {
    // A number written as 3.0 is a floating-point value to the parser and is refused, as is an
    // integer too large for 64 bits, which the parser also stores as floating point.
    const json* value = find(key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_number_integer()) wrong(key, "a whole number");
    bool inside = false;
    long long number = 0;
    // The parser keeps non-negative integers as unsigned and negative ones as signed, so each kind
    // is compared in its own type. Casting high to unsigned needs a high of at least 0, which all
    // callers pass.
    if (value->is_number_unsigned()) {
      const std::uint64_t u = value->get<std::uint64_t>();
      inside = u <= static_cast<std::uint64_t>(high);
      number = inside ? static_cast<long long>(u) : 0;
    } else {
      number = value->get<std::int64_t>();
      inside = number >= low && number <= high;
    }
    // The unsigned branch has tested the upper bound alone, so the lower one is tested here: a
    // gender of 0 with bounds 1 to 2 passes the first test and is refused by this one.
    if (!inside || number < low) {
      throw InputError(path_ + ": " + name(key) + " is " + value->dump() + ", not " + range);
    }
    return number;
  }

  // Both bounds are ints, so once whole_in() has accepted the value the cast to int cannot change
  // it.
  std::optional<int> whole(const char* key, int low = std::numeric_limits<int>::min(),
                           int high = std::numeric_limits<int>::max(),
                           const char* range = "a whole number of the range of int") const {
    const std::optional<long long> n = whole_in(key, low, high, range);
    if (!n) return std::nullopt;
    return static_cast<int>(*n);
  }

  std::optional<int> count(const char* key) const {
    return whole(key, 0, std::numeric_limits<int>::max(), "a count from 0 to 2147483647");
  }

  // A survey year, within the bounds of every table the system reads and writes.
  std::optional<int> year(const char* key) const {
    return whole(key, survey::kFirstYear, survey::kLastYear, year_range().c_str());
  }

  // A number; NaN when it is absent or null (the record writes a value that is not finite as
  // null).
  double number(const char* key) const {
    // Whole numbers are accepted too and converted to double. A caller that must tell "absent"
    // from "not a number" uses optional_number() instead.
    const json* value = find(key);
    if (value == nullptr) return std::numeric_limits<double>::quiet_NaN();
    if (!value->is_number()) wrong(key, "a number");
    return value->get<double>();
  }

  // A list of numbers, null entries NaN.
  std::vector<double> numbers(const char* key) const {
    const json* value = find(key);
    std::vector<double> out;
    if (value == nullptr) return out;
    if (!value->is_array()) wrong(key, "a list of numbers");
    for (const json& item : *value) {
      // A null entry keeps its place as NaN instead of being dropped, so entry i still belongs to
      // the i-th name in a parallel list such as the regressors.
      if (item.is_null()) {
        out.push_back(std::numeric_limits<double>::quiet_NaN());
      } else if (item.is_number()) {
        out.push_back(item.get<double>());
      } else {
        wrong(key, "a list of numbers");
      }
    }
    return out;
  }

  std::optional<bool> boolean(const char* key) const {
    const json* value = find(key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_boolean()) wrong(key, "true or false");
    return value->get<bool>();
  }

  // A number that may be absent (nullopt), as against number()'s NaN.
  std::optional<double> optional_number(const char* key) const {
    const json* value = find(key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_number()) wrong(key, "a number");
    return value->get<double>();
  }

  std::string text(const char* key) const {
    const json* value = find(key);
    // An absent text and an empty one give the same result, so callers test with empty() to see
    // whether something was recorded.
    if (value == nullptr) return "";
    if (!value->is_string()) wrong(key, "a text");
    return value->get<std::string>();
  }

  std::vector<std::string> texts(const char* key) const {
    const json* value = find(key);
    std::vector<std::string> out;
    if (value == nullptr) return out;
    if (!value->is_array()) wrong(key, "a list of texts");
    for (const json& item : *value) {
      // Unlike numbers(), a null entry is refused here, since a list of texts has no counterpart
      // to NaN.
      if (!item.is_string()) wrong(key, "a list of texts");
      out.push_back(item.get<std::string>());
    }
    return out;
  }

  // Returns the list itself so that the caller can index it and put the index into messages;
  // nullptr means there is no list, an empty list is returned as such.
  const json* array(const char* key) const {
    const json* value = find(key);
    if (value != nullptr && !value->is_array()) wrong(key, "a list");
    return value;
  }

  // The reader of the whole document has an empty place, so its fields are named by the key alone
  // ("status"), those below with a dot ("settings.gender").
  std::string name(const char* key) const { return where_.empty() ? key : where_ + "." + key; }

  // Because it never returns, callers can go on to convert the value right after the check without
  // a branch of their own.
  [[noreturn]] void wrong(const char* key, const char* expected) const {
    throw InputError(path_ + ": " + name(key) + " is not " + expected);
  }

 private:
  const json* object_;
  std::string where_;
  // A reference, not a copy: it is the path given to parse_run_record(), which outlives the
  // readers made there.
  const std::string& path_;
};

// A path of the record made usable from the working directory: relative paths are taken from the
// record's folder.
std::string beside_record(const std::string& record_path, const std::string& output) {
  // For the record "out/run_1.json", "tables/a.csv" becomes "out/tables/a.csv" and "../a.csv"
  // becomes "a.csv". A record without a folder in its path leaves the name relative to the working
  // directory.
  const std::filesystem::path p(output);
  if (p.is_absolute()) return output;
  const std::filesystem::path folder = std::filesystem::path(record_path).parent_path();
  return (folder / p).lexically_normal().string();
}

// A key of outputs.bootstrap and the like: the digits of a survey year.
int year_key(const std::string& key, const std::string& path, const std::string& where) {
  // At most four characters, all digits, are let through to std::stoi, so it can neither throw nor
  // overflow, and signs or blanks are refused. "0199" passes this test but gives 199, which the
  // range test then refuses.
  const bool digits =
      !key.empty() && key.size() <= 4 && key.find_first_not_of("0123456789") == std::string::npos;
  const int year = digits ? std::stoi(key) : 0;
  if (!digits || year < survey::kFirstYear || year > survey::kLastYear) {
    throw InputError(path + ": " + where + " has the key \"" + key + "\", not " + year_range());
  }
  return year;
}

// outputs.<key>: a file per year, as paths usable from the working directory.
std::map<int, std::string> files_by_year(const Fields& outputs, const char* key,
                                         const std::string& path) {
  std::map<int, std::string> files;
  // Taken with find() rather than object() because the keys are not known beforehand and have to
  // be walked through.
  const json* listed = outputs.find(key);
  if (listed == nullptr) return files;
  if (!listed->is_object()) outputs.wrong(key, "an object");
  const std::string where = outputs.name(key);
  for (const auto& [year, value] : listed->items()) {
    // A null path is refused as well: a year that is listed must name its file.
    if (!value.is_string()) throw InputError(path + ": " + where + "." + year + " is not a text");
    files[year_key(year, path, where)] = beside_record(path, value.get<std::string>());
  }
  return files;
}

std::optional<RecordSample> sample_of(const Fields& side) {
  // One of the two row counts is enough to count as a sample. Without this test a record with no
  // sample would give a RecordSample full of unknowns, which the report could not tell from a
  // recorded one.
  if (side.find("weighted_rows") == nullptr && side.find("rows") == nullptr) return std::nullopt;
  RecordSample s;
  s.rows = side.whole("rows");
  s.selected_rows = side.whole("selected_rows");
  s.selected_without_wage = side.whole("selected_rows_without_wage");
  s.weighted_rows = side.number("weighted_rows");
  s.weighted_selected_rows = side.number("weighted_selected_rows");
  s.mean_earnings = side.number("mean_earnings");
  s.participation_rate = side.number("participation_rate");
  s.mean_hours = side.number("mean_hours");
  return s;
}

// Reads one side's list of fits, in the order of the record. The place in messages includes the
// index, as in "years[0].point_estimate.fits.year[2]".
std::vector<RecordFit> fits_of(const Fields& fits, const char* side, const std::string& path) {
  std::vector<RecordFit> out;
  const json* list = fits.array(side);
  if (list == nullptr) return out;
  for (std::size_t j = 0; j < list->size(); ++j) {
    const Fields fit(&(*list)[j], fits.name(side) + "[" + std::to_string(j) + "]", path);
    RecordFit entry;
    // A fit without a recorded threshold takes its position counted from 1: the first entry of the
    // list becomes threshold 1, the third threshold 3.
    entry.threshold = fit.whole("threshold").value_or(static_cast<int>(j) + 1);
    entry.iterations = fit.whole("iterations");
    entry.outcome = fit.text("outcome");
    entry.rows_below = fit.whole("rows_below");
    out.push_back(std::move(entry));
  }
  return out;
}

// The record's copy of the importer's import.json (docs/import.md), as far as the report uses it;
// absent fields stay unknown, a field of the wrong type is refused by name.
ImportMetadata parse_import(const Fields& top, const std::string& path) {
  ImportMetadata import;
  // Made before the test for absence so that an "import" of the wrong type is refused, while a
  // missing or null one returns with present still false.
  const Fields fields = top.object("import");
  if (top.find("import") == nullptr) return import;
  import.present = true;
  const std::string format = fields.text("format");
  // An absent format is let through; a different one is refused, since its fields could mean
  // something else.
  if (!format.empty() && format != "earndecomp-import") {
    throw InputError(path + ": import.format is \"" + format + "\", not \"earndecomp-import\"");
  }
  import.format_version = fields.count("format_version").value_or(0);
  import.importer_version = fields.text("importer_version");
  import.weight_recorded = fields.present("weight");
  // Whether the key exists is noted apart from its content: a null weight leaves the variable
  // empty and the column unknown, yet counts as recorded.
  const Fields weight = fields.object("weight");
  import.weight_variable = weight.text("variable");
  import.weight_column = weight.count("column");
  import.prices_recorded = fields.present("prices");
  import.price_base_year = fields.object("prices").year("base_year");
  if (const json* roles = fields.find("roles")) {
    if (!roles->is_object()) fields.wrong("roles", "an object");
    for (const auto& [role, value] : roles->items()) {
      const std::string where = "import.roles." + role;
      if (!value.is_object()) throw InputError(path + ": " + where + " is not an object");
      const Fields entry(&value, where, path);
      const std::optional<int> column = entry.count("column");
      // The columns are keyed by number, so a role without one has no place in the map. If two
      // roles give the same column, the later one in the walk replaces the earlier.
      if (!column) continue;
      import.columns[*column] =
          ImportColumn{role, entry.text("variable"), entry.text("derived_from")};
    }
  }
  if (const json* tables = fields.array("tables")) {
    for (std::size_t i = 0; i < tables->size(); ++i) {
      const std::string where = "import.tables[" + std::to_string(i) + "]";
      const json& item = (*tables)[i];
      if (!item.is_object()) throw InputError(path + ": " + where + " is not an object");
      const std::string sha256 = Fields(&item, where, path).text("sha256");
      // Tables without a digest are left out, so this list can be shorter than "tables" and its
      // positions need not match.
      if (!sha256.empty()) import.table_sha256.push_back(sha256);
    }
  }
  return import;
}

}  // namespace

RunRecord parse_run_record(const std::string& text, const std::string& path) {
  // The readers below point into this document, so it has to live until the function returns; what
  // goes into the record is copied out of it.
  json document;
  try {
    document = json::parse(text);
  } catch (const json::parse_error& e) {
    throw InputError(path + ": not a run record (" + e.what() + ")");
  }
  // Valid JSON such as a list or a bare number gets this far; the readers would treat it as an
  // object without fields and return an empty record.
  if (!document.is_object()) throw InputError(path + ": not a run record (no JSON object)");
  const Fields top(&document, "", path);
  const std::string format = top.text("format");
  if (!format.empty() && format != survey::kRunRecordFormat) {
    throw InputError(path + ": not a run record (format \"" + format + "\")");
  }

  RunRecord record;
  record.path = path;
  record.program_version = top.object("program").text("version");
  record.status = top.text("status");

  const Fields settings = top.object("settings");
  // Settings are read with their own bounds, so a wrong value stops here under its name, such as
  // settings.gender, instead of surfacing later in the report.
  record.gender = settings.whole("gender", 1, 2, "1 (men) or 2 (women)");
  record.start_year = settings.year("start_year");
  record.end_year = settings.year("end_year");
  record.base_year = settings.year("base_year");
  record.bootstrap = settings.boolean("bootstrap");
  record.iterations = settings.count("iterations");
  // The seed may use all of the signed 64-bit range; the bounds still matter, as
  // 9223372036854775808 fits the parser's unsigned type but not a long long.
  record.seed = settings.whole_in("seed", std::numeric_limits<std::int64_t>::min(),
                                  std::numeric_limits<std::int64_t>::max(), "a whole number");
  record.group_size = settings.count("group_size");
  record.weights_column = settings.count("weights_column");
  // Keeps "recorded as none" (null) apart from "not recorded" (no key), which weights_column alone
  // cannot show.
  record.weights_column_recorded = settings.present("weights_column");
  record.wage_weights = settings.boolean("wage_weights");
  record.base_centring = settings.boolean("base_centring").value_or(false);
  record.data_directory = settings.text("data_directory");

  if (const json* inputs = top.array("inputs")) {
    for (std::size_t i = 0; i < inputs->size(); ++i) {
      const std::string where = "inputs[" + std::to_string(i) + "]";
      const json& item = (*inputs)[i];
      // Checked explicitly because a reader on a non-object finds no fields, and the entry would
      // then be skipped in silence.
      if (!item.is_object()) throw InputError(path + ": " + where + " is not an object");
      const Fields input(&item, where, path);
      const std::optional<int> year = input.year("year");
      // An input without a year cannot be filed and is passed over, whereas an entry of "years"
      // without one is an error. A year listed twice keeps the last entry.
      if (!year) continue;
      record.inputs[*year] = RecordInput{input.text("path"), input.text("sha256")};
    }
  }
  const Fields variance = settings.object("replicate_variance");
  record.replicate_variance = variance.text("formula");
  record.replicate_fay = variance.optional_number("fay");
  record.order = settings.whole("order", 1, 2, "1 (forward) or 2 (reverse)");
  record.detail = settings.whole("detail", 0, 1, "0 or 1").value_or(0) == 1;
  record.split = settings.whole("split", 1, 2, "1 or 2").value_or(1);
  record.cluster_column = settings.count("cluster_column");
  record.strata_column = settings.count("strata_column");
  const Fields replicates = settings.object("replicate_weights");
  record.replicate_first = replicates.count("first_column");
  record.replicate_count = replicates.count("count");
  // The temporary reader ends with this condition, but the pointer leads into the document and
  // stays valid through the loop.
  if (const json* detail = top.object("detail").find("groups")) {
    if (!detail->is_array()) throw InputError(path + ": detail.groups is not a list");
    for (const json& group : *detail) {
      // The order of the tests matters: indexing a const JSON object by a missing key is
      // undefined, so contains() must come before group["name"].
      if (!group.is_object() || !group.contains("name") || !group["name"].is_string()) {
        throw InputError(path + ": detail.groups holds an entry without a name");
      }
      record.detail_groups.push_back(group["name"].get<std::string>());
    }
  }

  const Fields weighting = top.object("weighting");
  record.survey_weights = weighting.text("survey_weights");
  record.bootstrap_weights = weighting.text("bootstrap_weights");
  record.wage_regression = weighting.text("wage_regression");
  record.units = top.text("units");
  record.pit_mode = top.object("pit_values").text("mode");
  // The setting is consulted when the record states no mode; with a mode given, settings.integrate
  // is not even read.
  if (record.pit_mode.empty() && settings.whole("integrate", 0, 1, "0 or 1").value_or(0) == 1) {
    record.pit_mode = "integrated";
  }

  const Fields outputs = top.object("outputs");
  const std::string results = outputs.text("results");
  // An empty name is kept empty: joined to the record's folder it would turn into the path of the
  // folder itself.
  if (!results.empty()) record.results = beside_record(path, results);
  record.bootstrap_files = files_by_year(outputs, "bootstrap", path);
  record.coefficient_files = files_by_year(outputs, "coefficients", path);
  record.detail_files = files_by_year(outputs, "detail", path);

  if (const json* years = top.array("years")) {
    for (std::size_t i = 0; i < years->size(); ++i) {
      const std::string where = "years[" + std::to_string(i) + "]";
      const json& item = (*years)[i];
      if (!item.is_object()) throw InputError(path + ": " + where + " is not an object");
      const Fields year(&item, where, path);
      const std::optional<int> number = year.year("year");
      if (!number) throw InputError(path + ": " + where + ".year is missing");
      // Creates the year's entry or takes up the existing one. As all its fields are assigned
      // below, a year listed twice ends with the values of the later item.
      RecordYear& entry = record.years[*number];
      entry.flags = year.texts("flags");
      // Either sign is enough: "flagged": false together with one text in "flags" still marks the
      // year.
      entry.flagged = year.boolean("flagged").value_or(false) || !entry.flags.empty();
      const Fields bootstrap = year.object("bootstrap");
      entry.replications = bootstrap.count("replications");
      entry.flagged_replications = bootstrap.count("flagged_replications");
      entry.bootstrap_sha256 = bootstrap.text("bootstrap_file_sha256");
      const Fields point = year.object("point_estimate");
      // The two sides are read by the same functions: "year" is the year under study, "base" the
      // side it is compared with, and each may be missing on its own.
      entry.sample_year = sample_of(point.object("sample").object("year"));
      entry.sample_base = sample_of(point.object("sample").object("base"));
      const Fields fits = point.object("fits");
      entry.fits_year = fits_of(fits, "year", path);
      entry.fits_base = fits_of(fits, "base", path);
      const Fields wage = point.object("wage_equation");
      entry.regressors = wage.texts("regressors");
      entry.coefficients_year = wage.numbers("year");
      entry.coefficients_base = wage.numbers("base");
    }
  }
  // Comes last, so an error in the import section is reported after those in the run's own
  // sections.
  record.import = parse_import(top, path);
  return record;
}

// The path serves twice: to open the file, and as the anchor for the relative output paths inside
// it.
RunRecord read_run_record(const std::string& path) {
  // As the table reader opens its files: a FIFO or device is refused at once instead of waited on.
  return parse_run_record(LoadData::ReadFile(path), path);
}
