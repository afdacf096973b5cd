#pragma once
// What the importer puts into each column of the estimator's input tables, as read from the
// mapping file: for every role (year, gender, age, ...) the source variable and how its values
// become the model's codes, the row filters and the optional price index.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Recode.h"
#include "data/SurveyTable.h"

namespace importer {

// The quantities a table row is built from, in the order their values are examined for a row.
enum class Role : int {
  kYear,
  kGender,
  kAge,
  kSchooling,
  kEarnings,
  kGroup,
  kChildren,
  kWeeks,
  kWeeklyHours,
  kHourlyWage,
  kEducation,
  kRegion,
  kMarried,
  kNonWhite,
  kExperience,
  kWeight,
  kCount,
};
inline constexpr int kRoleCount = static_cast<int>(Role::kCount);

// The column of the tables each role is written to (the weight's only when it is mapped).
inline constexpr std::array<int, kRoleCount> kRoleColumn = {
    survey::kYear,        survey::kGender,   survey::kAge,        survey::kSchooling,
    survey::kEarnings,    survey::kGroup,    survey::kChildren,   survey::kWeeks,
    survey::kWeeklyHours, survey::kWage,     survey::kEducation,  survey::kRegion,
    survey::kMarried,     survey::kNonWhite, survey::kExperience, survey::kSurveyWeight};

// The key of a role in the mapping file ("weekly_hours").
const char* role_key(Role role);

// How a role gets its value when it is not read from a variable.
enum class Derivation {
  kNone,
  kWageFromEarnings,   // earnings / (weeks x weekly hours) for a row that works, else 0
  kExperienceFromAge,  // age - schooling - 6, at least 0
};

struct RoleSpec {
  bool mapped = false;
  std::string variable;  // source variable; empty for a derived role
  Derivation derivation = Derivation::kNone;
  std::optional<Recode> recode;
  std::vector<double> missing_numbers;     // source values that mean "not known"
  std::vector<std::string> missing_texts;  // source fields (as text) that mean "not known"
  std::optional<double> cap;               // larger values become the cap
  std::string key;                         // "columns.education", for messages
};

// Keep only rows whose variable lies in [lo, hi].
struct Filter {
  std::string variable;
  double lo = 0.0;
  double hi = 0.0;
  std::string key;  // "source.keep.AGE"
};

// A price index per survey year. Earnings and wages of year Y are multiplied by
// index[base] / index[Y], which expresses them in the prices of the base year.
struct Deflator {
  std::map<int, double> index;
  int base = 0;
  bool enabled() const { return !index.empty(); }
};

// The survey's design, written into columns after the survey weight ([design] of the mapping):
// the cluster (primary sampling unit) and stratum codes for the bootstrap by cluster within
// strata, and the replicate weights the agency publishes. Each is optional.
struct ReplicateWeights {
  enum class Naming { kNone, kPattern, kRange, kList };
  Naming naming = Naming::kNone;
  std::string pattern;             // kPattern: "REPWTP*", resolved against the extract's names
  std::vector<std::string> names;  // kRange (expanded as read) and kList, in replicate order
  RoleSpec codes;                  // the missing codes shared by every replicate weight
  std::string described;           // how the mapping names them, for import.json
  bool given() const { return naming != Naming::kNone; }
};

struct Design {
  RoleSpec cluster;
  RoleSpec stratum;
  ReplicateWeights replicates;
  bool given() const { return cluster.mapped || stratum.mapped || replicates.given(); }
};

struct Mapping {
  std::string file;    // the mapping file's name, for messages
  std::string sha256;  // of the mapping's text
  std::array<RoleSpec, kRoleCount> roles;
  std::vector<Filter> filters;
  Deflator deflate;
  Design design;

  const RoleSpec& operator[](Role r) const { return roles[static_cast<int>(r)]; }
  RoleSpec& operator[](Role r) { return roles[static_cast<int>(r)]; }
};

// Reads a mapping from TOML text; `file` names it in messages. Raises InputError naming the
// file, the line and the key at fault: a TOML syntax error, an unknown section, role or entry,
// a recode key that is not a number or a range "a..b", overlapping recode entries, a filter that
// is not [lo, hi], a required role that is not mapped, a derived role without what it needs,
// replicate weights without a survey weight or with a malformed pattern or range.
Mapping parse_mapping(const std::string& text, const std::string& file);

// Reads the mapping file at `path` (InputError when it cannot be read).
Mapping read_mapping(const std::string& path);

}  // namespace importer
