/*
 * Checks the JSON an import leaves in the data folder and compares the columns it names with the
 * columns the run's options read. import_metadata_fault walks the object with nested FieldCheck
 * values that share one fault text, so the first failure is the one reported. import_role_warnings
 * expects metadata that has passed that check, because it turns columns into ints without testing
 * their range again. It first maps each named column to a description, then uses that map to say
 * what an option that disagrees would really read.
 */
#include "run/record/ImportRoles.h"

#include <climits>
#include <map>
#include <optional>

#include "data/SurveyTable.h"

namespace {

using Json = nlohmann::ordered_json;

// The checks of one object's fields; `where` is the object's path ("prices.").
class FieldCheck {
 public:
  // `object` may be null, and then each check finds no field and passes. The object and the fault
  // text are held by pointer and reference, so both must outlive the check.
  FieldCheck(const Json* object, std::string where, std::string& fault)
      : object_(object), where_(std::move(where)), fault_(fault) {}

  // The field, or null when it is absent or null.
  const Json* find(const char* key) const {
    // Something that is not an object counts as having no fields here; for a nested one, object()
    // has reported the wrong type already.
    if (object_ == nullptr || !object_->is_object()) return nullptr;
    const auto it = object_->find(key);
    // A JSON null counts as absent, which makes the fields looked up here optional: a check runs
    // on a value that is there.
    return it == object_->end() || it->is_null() ? nullptr : &*it;
  }

  void text(const char* key) const {
    const Json* v = find(key);
    if (v != nullptr && !v->is_string()) wrong(key, *v, "a text");
  }

  // Both ends are inclusive and `high` must not be negative. The library keeps unsigned, signed
  // and floating numbers apart, so 3.0 is neither of the two integer kinds and is refused like a
  // text.
  void whole(const char* key, long long low, long long high, const std::string& range) const {
    const Json* v = find(key);
    if (v == nullptr) return;
    bool inside = false;
    if (v->is_number_unsigned()) {
      // Below `high` (an int's range at most) it fits a long long.
      const std::uint64_t u = v->get<std::uint64_t>();
      // The upper bound is tested first, in unsigned arithmetic: 18446744073709551615 fails there,
      // while a cast to long long would have made it -1.
      inside = u <= static_cast<std::uint64_t>(high) && static_cast<long long>(u) >= low;
    } else if (v->is_number_integer()) {
      // Negative numbers arrive here, since the parser stores the others as unsigned.
      inside = v->get<std::int64_t>() >= low && v->get<std::int64_t>() <= high;
    }
    if (!inside) wrong(key, *v, range);
  }

  void count(const char* key) const { whole(key, 0, INT_MAX, "a count from 0 to 2147483647"); }

  // A nested object (or null); its checks then run on the returned FieldCheck.
  FieldCheck object(const char* key) const {
    const Json* v = find(key);
    if (v != nullptr && !v->is_object()) wrong(key, *v, "an object");
    // A missing or wrong field gives a check on null, so callers go on without a test of their
    // own. The path grows with each level: "design." and "cluster" give "design.cluster.".
    return FieldCheck(v != nullptr && v->is_object() ? v : nullptr, where_ + key + ".", fault_);
  }

  const Json* array(const char* key) const {
    const Json* v = find(key);
    if (v != nullptr && !v->is_array()) wrong(key, *v, "a list");
    return v != nullptr && v->is_array() ? v : nullptr;
  }

  void wrong(const char* key, const Json& value, const std::string& expected) const {
    // The first fault wins. Later checks still run but leave the text alone, so the order of the
    // calls in import_metadata_fault decides which field is named.
    if (!fault_.empty()) return;
    // With the replace handler, bytes that are not UTF-8 are substituted; the default handler
    // would throw while the fault is being described.
    std::string shown = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
    fault_ = where_ + key + " is " + shown + ", not " + expected;
  }

 private:
  const Json* object_;
  std::string where_;
  std::string& fault_;
};

std::string year_range() {
  return "a year from " + std::to_string(survey::kFirstYear) + " to " +
         std::to_string(survey::kLastYear);
}

void check_code(const FieldCheck& design, const char* key) {
  const FieldCheck code = design.object(key);
  code.text("variable");
  code.count("column");
}

std::optional<int> column_of(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto c = object.find("column");
  if (c == object.end() || !c->is_number_integer()) return std::nullopt;
  // The value fits an int because import_metadata_fault has held the column to 0 to 2147483647.
  return c->get<int>();
}

std::string variable_of(const Json& object) {
  const auto v = object.find("variable");
  return v != object.end() && v->is_string() ? v->get<std::string>() : std::string();
}

const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

std::string import_metadata_fault(const Json& metadata) {
  std::string fault;
  const FieldCheck top(&metadata, "", fault);
  top.text("format");
  top.count("format_version");
  top.text("importer_version");
  top.count("columns");
  const FieldCheck weight = top.object("weight");
  weight.text("variable");
  weight.count("column");
  top.object("prices").whole("base_year", survey::kFirstYear, survey::kLastYear, year_range());
  const FieldCheck roles = top.object("roles");
  // The names of the roles are not fixed, so the object itself is fetched again and walked. A
  // wrong type was reported by top.object("roles") just above.
  if (const Json* r = top.find("roles"); r != nullptr && r->is_object()) {
    for (const auto& [role, value] : r->items()) {
      if (!value.is_object()) {
        // This also refuses a role that is null, which object() would let pass as absent.
        roles.wrong(role.c_str(), value, "an object");
        continue;
      }
      const FieldCheck entry = roles.object(role.c_str());
      entry.count("column");
      entry.text("variable");
      entry.text("derived_from");
    }
  }
  const FieldCheck design = top.object("design");
  check_code(design, "cluster");
  check_code(design, "stratum");
  const FieldCheck replicates = design.object("replicate_weights");
  replicates.count("first_column");
  replicates.count("last_column");
  replicates.count("count");
  if (const Json* tables = top.array("tables")) {
    for (std::size_t i = 0; i < tables->size(); ++i) {
      const Json& item = (*tables)[i];
      // The index becomes part of the path, so a fault in the first entry reads "tables[0].sha256
      // is ...".
      const std::string key = "tables[" + std::to_string(i) + "]";
      if (!item.is_object()) {
        top.wrong(key.c_str(), item, "an object");
        continue;
      }
      FieldCheck(&item, key + ".", fault).text("sha256");
    }
  }
  return fault;
}

std::vector<std::string> import_role_warnings(const Json& metadata, const RunSettings& s) {
  // The order of filling matters. The weight comes first, the roles take only columns still free,
  // and the design's columns then overwrite what is there: a column that is both a role and the
  // cluster is described as the cluster.
  std::map<int, std::string> named;  // column -> what the import puts there
  std::optional<int> weight, cluster, stratum;
  std::optional<std::pair<int, int>> replicates;  // first column, count
  std::string weight_variable, cluster_variable, stratum_variable;
  if (const Json* w = member(metadata, "weight")) {
    weight = column_of(*w);
    weight_variable = variable_of(*w);
    if (weight) named[*weight] = "the survey weight " + weight_variable;
  }
  if (const Json* roles = member(metadata, "roles"); roles != nullptr && roles->is_object()) {
    for (const auto& [role, value] : roles->items()) {
      const std::optional<int> c = column_of(value);
      // The weight, or an earlier role on the same column, keeps its description.
      if (!c || named.count(*c) != 0) continue;
      const std::string variable = variable_of(value);
      named[*c] = "the model's " + role + (variable.empty() ? "" : " " + variable);
    }
  }
  std::vector<std::string> replicate_names;
  if (const Json* design = member(metadata, "design")) {
    if (const Json* c = member(*design, "cluster")) {
      cluster = column_of(*c);
      cluster_variable = variable_of(*c);
      if (cluster) named[*cluster] = "the cluster " + cluster_variable;
    }
    if (const Json* c = member(*design, "stratum")) {
      stratum = column_of(*c);
      stratum_variable = variable_of(*c);
      if (stratum) named[*stratum] = "the stratum " + stratum_variable;
    }
    if (const Json* r = member(*design, "replicate_weights")) {
      const Json* first = member(*r, "first_column");
      const Json* count = member(*r, "count");
      // The estimator reads at most 100000 replicate weights; a larger count is no import's.
      if (first != nullptr && count != nullptr && first->is_number_integer() &&
          count->is_number_integer() && count->get<std::int64_t>() <= 100000 &&
          first->get<std::int64_t>() <= INT_MAX - 100000) {
        // The two bounds keep the sums of first column and count within an int: 2147383647 +
        // 100000 is exactly 2147483647. Without a usable pair `replicates` stays empty and
        // -repweights is not compared.
        replicates = {first->get<int>(), count->get<int>()};
        for (int k = 0; k < replicates->second; ++k) {
          // A first column of 10 and a count of 3 name columns 10, 11 and 12 as replicate weights
          // 1, 2 and 3.
          named[replicates->first + k] = "replicate weight " + std::to_string(k + 1);
        }
      }
    }
  }
  const auto holds = [&](int column) {
    const auto it = named.find(column);
    return it == named.end() ? "a column the import does not name" : it->second;
  };
  const auto column_text = [](int c) { return std::to_string(c); };

  std::vector<std::string> warnings;
  // A comparison needs both sides: an option left out, or a column the import does not give,
  // raises no warning here.
  if (weight && s.weights_column && *s.weights_column != *weight) {
    warnings.push_back("the import maps the survey weight " + weight_variable + " in column " +
                       column_text(*weight) + "; -weights " + column_text(*s.weights_column) +
                       " weighs the rows by column " + column_text(*s.weights_column) + " (" +
                       holds(*s.weights_column) + ")");
  }
  const SurveyDesign& d = s.design;
  if (cluster && d.cluster_column && *d.cluster_column != *cluster) {
    warnings.push_back("the import maps the cluster " + cluster_variable + " in column " +
                       column_text(*cluster) + "; -cluster " + column_text(*d.cluster_column) +
                       " reads column " + column_text(*d.cluster_column) + " (" +
                       holds(*d.cluster_column) + ")");
  }
  if (stratum && d.strata_column && *d.strata_column != *stratum) {
    warnings.push_back("the import maps the stratum " + stratum_variable + " in column " +
                       column_text(*stratum) + "; -strata " + column_text(*d.strata_column) +
                       " reads column " + column_text(*d.strata_column) + " (" +
                       holds(*d.strata_column) + ")");
  }
  // This case cannot occur together with the one above, which needs -strata to be given.
  if (stratum && d.cluster_column && !d.strata_column) {
    warnings.push_back("the import maps the stratum " + stratum_variable + " in column " +
                       column_text(*stratum) + "; -cluster " + column_text(*d.cluster_column) +
                       " without -strata " + column_text(*stratum) +
                       " merges PSUs of different strata that share a code and ignores the "
                       "strata (add -strata " +
                       column_text(*stratum) + ")");
  }
  if (replicates && d.replicate_weights &&
      (d.replicate_weights->first != replicates->first ||
       d.replicate_weights->count != replicates->second)) {
    const ReplicateColumns& r = *d.replicate_weights;
    // The last column is first + count - 1: 80 weights from column 20 are shown as columns 20 to
    // 99.
    std::string text = "the import maps " + std::to_string(replicates->second) +
                       " replicate weights in columns " + column_text(replicates->first) + " to " +
                       column_text(replicates->first + replicates->second - 1) + "; -repweights " +
                       column_text(r.first) + ":" + column_text(r.count) + " reads columns " +
                       column_text(r.first) + " to " + column_text(r.last());
    // With different first columns, the text names what the run would take for replicate 1; with
    // the same first column only the counts can differ, so it shows both.
    if (r.first != replicates->first) {
      text += " (its replicate 1 is column " + column_text(r.first) + ", " + holds(r.first) + ")";
    } else {
      text += " (the import's " + std::to_string(replicates->second) + ", not " +
              std::to_string(r.count) + ")";
    }
    warnings.push_back(text);
  }
  return warnings;
}
