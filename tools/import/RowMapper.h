#pragma once
// Turns one row of the extract into one row of an estimator input table, or says why the row is
// dropped. Every value goes through the role's missing codes, recode and cap; the derived
// quantities (the works-and-reports-a-wage switch, the hourly wage, potential experience) and the
// price index are applied here, and every value is checked against what the estimator accepts.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Mapping.h"
#include "data/DomainRules.h"
#include "data/SurveyTable.h"

namespace importer {

// Values of a row the importer writes: the survey table's columns, and the survey weight in
// column survey::kSurveyWeight when the mapping has one.
inline constexpr int kTableColumns = survey::kSurveyWeight + 1;

// One field of a source row as the reader found it.
struct SourceValue {
  enum class Kind { kMissing, kNumber, kText };
  Kind kind = Kind::kMissing;  // kMissing: an empty field, or a missing value of a stat file
  double number = 0.0;         // kNumber
  std::string_view text;       // kText: the field as written
};

// Where a row is, for messages: "line 17" of a CSV file, "observation 17" of a stat file.
struct Place {
  const char* unit = "line";
  long number = 0;
};

// Where the survey design's values go: the columns after the survey weight (after column 19
// when no weight is mapped), the cluster code first, then the stratum code, then the replicate
// weights in replicate order. Only the mapped ones take a column.
struct DesignColumns {
  int first = 0;  // the first design column
  int cluster = -1;
  int stratum = -1;
  int replicate_first = -1;
  std::string cluster_variable;
  std::string stratum_variable;
  std::vector<std::string> replicate_names;
  int count() const {
    return (cluster >= 0) + (stratum >= 0) + static_cast<int>(replicate_names.size());
  }
};

struct RowOutcome {
  enum class Status { kKept, kDropped, kNoTable };
  Status status = Status::kKept;
  int year = 0;                             // kKept, kDropped
  int gender = 0;                           // kKept, kDropped
  int reason = 0;                           // kDropped, kNoTable: index into drop_reasons()
  std::array<double, kTableColumns> row{};  // kKept; the person number is left 0
  std::uint32_t warnings = 0;  // kKept: bit r is set when the row breaks warning rule r of rules()
  std::vector<double> design;  // kKept: the design columns' values (empty without [design])
};

class RowMapper {
 public:
  // Resolves the mapping's variables against the extract's variable names. Raises InputError
  // naming the extract, the missing variable and the mapping key that names it.
  RowMapper(const Mapping& mapping, const std::vector<std::string>& variables,
            const std::string& input_file);

  // The source columns the mapping reads, each once and in increasing order; map() takes their
  // values in this order.
  const std::vector<int>& columns() const { return columns_; }

  // The reasons a row can be dropped for ("INCWAGE missing", "AGE outside 16..64", ...).
  const std::vector<std::string>& drop_reasons() const { return reasons_; }

  // The estimator's row rules (data/DomainRules.h), which every kept row meets: a row that breaks
  // an error rule raises InputError, one that breaks a warning rule is kept and marked.
  const std::vector<RowRule>& rules() const { return rules_; }

  // The drop reasons that are [source] keep filters, by index into drop_reasons().
  std::vector<bool> filter_reasons() const {
    std::vector<bool> is_filter(reasons_.size(), false);
    for (int r : filter_reason_) is_filter[r] = true;
    return is_filter;
  }

  // Whether the tables carry the survey weight (column 20).
  bool has_weight() const { return slot_[static_cast<int>(Role::kWeight)] >= 0; }

  // The columns of the fixed part of a row (20, or 21 with the weight), and those of the survey
  // design after them.
  int fixed_columns() const { return has_weight() ? kTableColumns : survey::kMinimumColumns; }
  const DesignColumns& design() const { return design_; }

  // Maps one row. Raises InputError naming the extract, the place and the variable when a value
  // is not a number or lies outside what the estimator accepts after recode and cap.
  RowOutcome map(std::span<const SourceValue> values, Place place);

 private:
  enum class Read { kValue, kMissing, kUncovered };
  // The steps of map(), in order. Each returns the index of the reason that drops the row, or
  // -1 when the row goes on.
  int read_table_key(std::span<const SourceValue> values, Place place, RowOutcome& out) const;
  int apply_filters(std::span<const SourceValue> values, Place place) const;
  int read_roles(std::span<const SourceValue> values, Place place,
                 std::array<double, kTableColumns>& row) const;
  int derive_wage(std::span<const SourceValue> values, Place place, RowOutcome& out);
  int read_design(std::span<const SourceValue> values, Place place, RowOutcome& out) const;
  void finish(std::span<const SourceValue> values, Place place, RowOutcome& out) const;
  // Raises InputError for a design value the estimator's pre-flight would refuse.
  void check_design(std::span<const SourceValue> values, Place place, const RowOutcome& out) const;

  Read read(Role role, std::span<const SourceValue> values, Place place, double& value) const;
  Read read(const RoleSpec& role_spec, int slot, std::span<const SourceValue> values, Place place,
            double& value) const;
  double number_of(int slot, const SourceValue& v, Place place, const std::string& key) const;
  [[noreturn]] void fail(Role role, std::span<const SourceValue> values, Place place,
                         const std::string& what) const;
  void check_range(Role role, double value, double lo, double hi, bool whole,
                   std::span<const SourceValue> values, Place place) const;
  // Raises InputError for the first error rule on `column` (every column when -1) that the row
  // breaks, naming the role that wrote the column.
  void check_rules(const double* row, int column, std::span<const SourceValue> values,
                   Place place) const;
  double deflator(int year, std::span<const SourceValue> values, Place place);

  const Mapping& mapping_;  // the caller's; outlives the mapper
  std::string input_file_;
  std::vector<int> columns_;
  std::vector<std::string> slot_names_;  // variable name of each slot
  std::array<int, kRoleCount> slot_{};   // slot of each role's variable, -1 if none
  std::array<int, kRoleCount> missing_reason_{};
  std::array<int, kRoleCount> uncovered_reason_{};
  std::vector<int> filter_slot_;
  std::vector<int> filter_reason_;
  std::vector<const RoleSpec*> filter_codes_;  // a role reading the filter's variable, or null
  bool filter_missing(std::size_t filter, const SourceValue& v, double number) const;
  void check_amounts(std::span<const SourceValue> values, Place place, const RowOutcome& out,
                     double factor) const;
  // One design column: the mapping entry it is read with, its source slot and its drop reasons.
  struct DesignSlot {
    const RoleSpec* entry = nullptr;
    int slot = -1;
    int missing_reason = -1;
    int uncovered_reason = -1;
    std::string variable;
  };
  std::vector<DesignSlot> design_slots_;
  DesignColumns design_;
  int weight_reason_ = -1;
  int earnings_reason_ = -1;
  std::vector<std::string> reasons_;
  std::vector<RowRule> rules_ = row_rules(RuleOptions{});
  int deflator_year_ = 0;
  double deflator_factor_ = 1.0;
};

}  // namespace importer
