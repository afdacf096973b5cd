/*
 * Turns one source record into a row of an output table, or into the reason it is dropped. The
 * constructor finds the column of each variable the mapping uses, gives each such column one slot,
 * and registers the texts of the drop reasons. map() then takes the values by slot and runs its
 * steps in a fixed order, since later ones use what earlier ones put in the row. A step returns -1
 * to go on or the index of a drop reason, while a value that breaks a rule raises InputError. The
 * deflator of the last year is remembered between calls, so map() changes the object.
 */
#include "RowMapper.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "DesignRoles.h"
#include "ReplicateWeights.h"
#include "data/DomainRules.h"
#include "data/InputError.h"
#include "foundation/Printable.h"

namespace importer {
namespace {

// What the role is called in messages.
std::string role_words(Role role) {
  std::string words = role_key(role);
  std::replace(words.begin(), words.end(), '_', ' ');
  return words;
}

std::string shortest(double v) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

// NaN fails the comparisons, so it is never a whole number in range.
bool whole_in(double v, double lo, double hi) { return v >= lo && v <= hi && v == std::floor(v); }

}  // namespace

// Works in three passes: find the columns, number the slots, then register the reasons. Slots
// cannot be numbered earlier, because their order depends on the full set of columns in use.
RowMapper::RowMapper(const Mapping& mapping, const std::vector<std::string>& variables,
                     const std::string& input_file)
    : mapping_(mapping), input_file_(input_file) {
  std::map<std::string, int> column_of;
  std::map<std::string, int> repeated;  // a name given twice, and its second column
  for (int c = 0; c < static_cast<int>(variables.size()); ++c) {
    // The first column of a name is kept. A repeated name is an error only when the mapping uses
    // it, so resolve() raises it and not this loop.
    if (!column_of.emplace(variables[c], c).second) repeated.emplace(variables[c], c);
  }

  std::map<int, int> slot_of_column;
  // Returns the column of a variable and enters it in slot_of_column with a placeholder slot of 0.
  // Asking again for the same variable finds the same entry, so roles, filters and design
  // variables that read one variable share a slot.
  const auto resolve = [&](const std::string& name, const std::string& key) {
    const auto found = column_of.find(name);
    if (found == column_of.end()) {
      std::string message = input_file_ + ": line 1: no variable named \"" + name + "\" (" +
                            mapping_.file + ", " + key + ")";
      for (const std::string& v : variables) {
        // Names are matched with their case; this comparison only adds a hint to the message.
        if (v.size() == name.size() &&
            std::equal(v.begin(), v.end(), name.begin(), [](char a, char b) {
              return std::tolower(static_cast<unsigned char>(a)) ==
                     std::tolower(static_cast<unsigned char>(b));
            })) {
          message += "; names differ in case: the extract has \"" + v + "\"";
        }
      }
      throw InputError(message);
    }
    if (const auto twice = repeated.find(name); twice != repeated.end()) {
      throw InputError(input_file_ + ": line 1: variable \"" + name + "\" (" + mapping_.file +
                       ", " + key + ") is named twice, by fields " +
                       std::to_string(found->second + 1) + " and " +
                       std::to_string(twice->second + 1));
    }
    return slot_of_column.emplace(found->second, 0).first->first;
  };

  // First the columns, then slots in column order so that a reader can fill them as it goes.
  std::array<int, kRoleCount> role_column{};
  // A role left at -1 is not read from the extract: it is unmapped or has no variable, as when it
  // is derived.
  role_column.fill(-1);
  for (int r = 0; r < kRoleCount; ++r) {
    const RoleSpec& role_spec = mapping_.roles[r];
    if (role_spec.mapped && !role_spec.variable.empty())
      role_column[r] = resolve(role_spec.variable, role_spec.key);
  }
  std::vector<int> filter_column;
  for (const Filter& f : mapping_.filters) filter_column.push_back(resolve(f.variable, f.key));
  // The design's variables, in the order of their columns.
  const Design& design = mapping_.design;
  // Cluster comes first, then stratum, then the replicates. The output columns follow this order,
  // and check_design() relies on the replicates being last.
  std::vector<std::pair<const RoleSpec*, std::string>> design_variables;
  for (const RoleSpec* entry : {&design.cluster, &design.stratum}) {
    if (entry->mapped) design_variables.emplace_back(entry, entry->variable);
  }
  if (design.replicates.given()) {
    std::vector<std::string> names = design.replicates.names;
    // A pattern can be expanded only here, where the extract's variables are known; the other
    // namings already hold their names.
    if (design.replicates.naming == ReplicateWeights::Naming::kPattern) {
      std::string fault;
      names = match_pattern(design.replicates.pattern, variables, fault);
      if (names.empty()) {
        throw InputError(input_file_ + ": line 1: replicate weights \"" +
                         design.replicates.pattern + "\" (" + mapping_.file + ", " +
                         design.replicates.codes.key + "): " + fault);
      }
    }
    check_design_roles(mapping_, names);
    for (const std::string& name : names)
      design_variables.emplace_back(&design.replicates.codes, name);
  } else {
    check_design_roles(mapping_, {});
  }
  std::vector<int> design_column;
  for (const auto& [entry, name] : design_variables)
    design_column.push_back(resolve(name, entry->key));
  // The map runs in column order, so slots rise with columns: if columns 7, 2 and 7 were asked
  // for, column 2 gets slot 0 and column 7 gets slot 1.
  for (auto& [column, slot] : slot_of_column) {
    slot = static_cast<int>(columns_.size());
    columns_.push_back(column);
    slot_names_.push_back(variables[column]);
  }

  // Two roles read from one variable (education and schooling from EDUC) share its reasons.
  const auto add_reason = [&](std::string text) {
    // Returns the index of an equal text when there is one, so a reason's index is stable and each
    // text is listed once.
    const auto found = std::find(reasons_.begin(), reasons_.end(), text);
    if (found != reasons_.end()) return static_cast<int>(found - reasons_.begin());
    reasons_.push_back(std::move(text));
    return static_cast<int>(reasons_.size()) - 1;
  };
  slot_.fill(-1);
  missing_reason_.fill(-1);
  uncovered_reason_.fill(-1);
  // In the order map() meets them, which is the order the summary lists them in.
  for (std::size_t k = 0; k < mapping_.filters.size(); ++k) {
    const Filter& f = mapping_.filters[k];
    filter_slot_.push_back(slot_of_column.at(filter_column[k]));
    // The variable's missing codes are those of the roles that read it.
    const RoleSpec* codes = nullptr;
    for (const RoleSpec& role_spec : mapping_.roles) {
      if (role_spec.mapped && role_spec.variable == f.variable &&
          (!role_spec.missing_numbers.empty() || !role_spec.missing_texts.empty())) {
        codes = &role_spec;
      }
    }
    filter_codes_.push_back(codes);
    // The text carries the bounds, as in "AGE outside 25..64", so two filters on one variable
    // share a reason only when their bounds print alike.
    filter_reason_.push_back(
        add_reason(f.variable + " outside " + shortest(f.lo) + ".." + shortest(f.hi)));
  }
  for (int r = 0; r < kRoleCount; ++r) {
    // The slot stays -1 for such a role, which read_roles() and fail() test before they touch the
    // values.
    if (role_column[r] < 0) continue;
    const RoleSpec& role_spec = mapping_.roles[r];
    slot_[r] = slot_of_column.at(role_column[r]);
    missing_reason_[r] = add_reason(role_spec.variable + " missing");
    // A recode that keeps other values always returns a number, so the uncovered case cannot arise
    // and needs no reason.
    if (role_spec.recode && !role_spec.recode->keeps_others()) {
      uncovered_reason_[r] = add_reason(role_spec.variable + " not recoded");
    }
  }
  if (has_weight()) {
    weight_reason_ = add_reason(mapping_[Role::kWeight].variable + " not positive");
  }
  // Design values follow the fixed columns. With first at 21, a cluster, a stratum and replicates
  // take columns 21, 22 and 23 onwards.
  design_.first = fixed_columns();
  for (std::size_t k = 0; k < design_variables.size(); ++k) {
    const auto& [entry, name] = design_variables[k];
    DesignSlot d;
    d.entry = entry;
    d.slot = slot_of_column.at(design_column[k]);
    d.variable = name;
    d.missing_reason = add_reason(name + " missing");
    if (entry->recode && !entry->recode->keeps_others()) {
      d.uncovered_reason = add_reason(name + " not recoded");
    }
    design_slots_.push_back(d);
    const int column = design_.first + static_cast<int>(k);
    if (entry == &design.cluster) {
      design_.cluster = column;
      design_.cluster_variable = name;
    } else if (entry == &design.stratum) {
      design_.stratum = column;
      design_.stratum_variable = name;
    } else {
      // Only the first replicate sets this; the rest follow it without a gap because they are last
      // in the list.
      if (design_.replicate_first < 0) design_.replicate_first = column;
      design_.replicate_names.push_back(name);
    }
  }
  earnings_reason_ = add_reason("works without positive earnings");
}

double RowMapper::number_of(int slot, const SourceValue& v, Place place,
                            const std::string& key) const {
  // A missing field must be caught by the caller before this point. Text that does not parse is an
  // error and not a dropped row, so that an unlisted code is noticed.
  if (v.kind == SourceValue::Kind::kNumber) return v.number;
  double number = 0.0;
  if (!parse_number(v.text.data(), v.text.data() + v.text.size(), number)) {
    throw InputError(input_file_ + ": " + place.unit + " " + std::to_string(place.number) +
                     ": variable " + slot_names_[slot] + " (" + key + "): \"" +
                     printable_prefix(v.text, 40) +
                     "\" is not a number; list such a code under missing, e.g. missing = [\"" +
                     printable_prefix(v.text, 40) + "\"]");
  }
  return number;
}

// The role must have a slot, because the index is not checked here. Year and gender are read
// without such a test, so the mapping must give both a variable.
RowMapper::Read RowMapper::read(Role role, std::span<const SourceValue> values, Place place,
                                double& value) const {
  return read(mapping_[role], slot_[static_cast<int>(role)], values, place, value);
}

// Applies missing codes, then the recode, then the cap, and that order matters. With missing
// 9999999 and cap 150000, the code 9999999 drops the row instead of becoming 150000. Recode keys
// refer to source values and the cap to recoded ones. The value is meaningful only when kValue is
// returned, since it may already have been overwritten in the other cases.
RowMapper::Read RowMapper::read(const RoleSpec& role_spec, int slot,
                                std::span<const SourceValue> values, Place place,
                                double& value) const {
  const SourceValue& v = values[slot];
  if (v.kind == SourceValue::Kind::kMissing) return Read::kMissing;
  if (v.kind == SourceValue::Kind::kText) {
    // Text codes are compared before parsing, because a listed code such as "NA" would otherwise
    // raise an error in number_of().
    for (const std::string& code : role_spec.missing_texts) {
      if (v.text == code) return Read::kMissing;
    }
  }
  value = number_of(slot, v, place, role_spec.key);
  // Compared as numbers after parsing, so the text "099" matches a missing code of 99.
  for (double code : role_spec.missing_numbers) {
    if (value == code) return Read::kMissing;
  }
  if (role_spec.recode) {
    const std::optional<double> code = role_spec.recode->apply(value);
    if (!code) return Read::kUncovered;
    value = *code;
  }
  if (role_spec.cap && value > *role_spec.cap) value = *role_spec.cap;
  return Read::kValue;
}

// Always raises InputError, so callers need no return after it. The message shows the source value
// as well as the result, because a recode, cap or derivation can make the two differ.
void RowMapper::fail(Role role, std::span<const SourceValue> values, Place place,
                     const std::string& what) const {
  const RoleSpec& role_spec = mapping_[role];
  const int slot = slot_[static_cast<int>(role)];
  std::string source;
  // A derived role has no slot and so no source value to show; its key in the mapping is named
  // instead.
  if (slot >= 0) {
    const SourceValue& v = values[slot];
    source = "variable " + role_spec.variable + " (" + role_spec.key + "): value " +
             (v.kind == SourceValue::Kind::kText ? "\"" + printable_prefix(v.text, 40) + "\""
                                                 : shortest(v.number)) +
             " gives ";
  } else {
    source = role_spec.key + ": ";
  }
  throw InputError(input_file_ + ": " + place.unit + " " + std::to_string(place.number) + ": " +
                   source + what);
}

void RowMapper::check_range(Role role, double value, double lo, double hi, bool whole,
                            std::span<const SourceValue> values, Place place) const {
  // The comparisons are written to succeed, so NaN falls through to the error.
  if (whole ? whole_in(value, lo, hi) : (value >= lo && value <= hi)) return;
  fail(role, values, place,
       role_words(role) + " " + shortest(value) + ", outside " +
           (whole ? "the whole numbers " : "") + shortest(lo) + ".." + shortest(hi) +
           "; map such codes with recode, missing or cap, or drop them with [source] keep");
}

// Checks the error rules of one column, or of the whole row when column is -1. The single-column
// form lets derive_wage() test weeks and hours while later columns are still unfilled. Warnings
// are skipped here and collected in finish().
void RowMapper::check_rules(const double* row, int column, std::span<const SourceValue> values,
                            Place place) const {
  for (const RowRule& rule : rules_) {
    if (rule.kind != RuleKind::error || (column >= 0 && rule.column != column)) continue;
    // A rule with a covers test applies only to the rows that test accepts.
    if (rule.covers != nullptr && !rule.covers(row)) continue;
    const double value = row[rule.column];
    if (rule.holds(value)) continue;
    const auto role = std::find(kRoleColumn.begin(), kRoleColumn.end(), rule.column);
    const std::string what = "; column " + std::to_string(rule.column) + ": " + rule.requirement +
                             "; map such codes with recode, missing or cap, or drop them with "
                             "[source] keep";
    // No role fills this column, so there is no source variable to quote and the message gives the
    // column's number alone.
    if (role == kRoleColumn.end()) {
      throw InputError(input_file_ + ": " + place.unit + " " + std::to_string(place.number) +
                       ": column " + std::to_string(rule.column) + " is " + shortest(value) + what);
    }
    const Role r = static_cast<Role>(role - kRoleColumn.begin());
    fail(r, values, place, role_words(r) + " " + shortest(value) + what);
  }
}

double RowMapper::deflator(int year, std::span<const SourceValue> values, Place place) {
  if (!mapping_.deflate.enabled()) return 1.0;
  // The factor is looked up again only when the year differs from the last one, which suits
  // extracts grouped by year.
  if (year != deflator_year_) {
    const auto found = mapping_.deflate.index.find(year);
    if (found == mapping_.deflate.index.end()) {
      fail(Role::kYear, values, place,
           "year " + std::to_string(year) + ", which has no price index in [deflate] of " +
               mapping_.file);
    }
    deflator_year_ = year;
    // Amounts move to the base year's prices: an index of 250 in the base year and 200 in the
    // row's year give 1.25, so 40000 becomes 50000. The base year must be in the index, or at()
    // throws.
    deflator_factor_ = mapping_.deflate.index.at(mapping_.deflate.base) / found->second;
  }
  return deflator_factor_;
}

// Returns the reason when the year or the gender is missing or not recoded. map() then cannot
// assign the row to any table, not even as a dropped one.
int RowMapper::read_table_key(std::span<const SourceValue> values, Place place,
                              RowOutcome& out) const {
  for (Role role : {Role::kYear, Role::kGender}) {
    double value = 0.0;
    const int r = static_cast<int>(role);
    const Read result = read(role, values, place, value);
    if (result == Read::kMissing) return missing_reason_[r];
    if (result == Read::kUncovered) return uncovered_reason_[r];
    if (role == Role::kYear) {
      // The check comes before the conversion to int, so the cast is exact and within range.
      check_range(role, value, survey::kFirstYear, survey::kLastYear, true, values, place);
      out.year = static_cast<int>(value);
    } else {
      if (value != 1 && value != 2) {
        fail(role, values, place, "gender " + shortest(value) + ", not 1 (men) or 2 (women)");
      }
      out.gender = static_cast<int>(value);
    }
    out.row[kRoleColumn[r]] = value;
  }
  return -1;
}

// Tells whether a field holds a missing code, by text or by number. Each caller fills one side
// only and passes a neutral value for the other.
bool RowMapper::filter_missing(std::size_t filter, const SourceValue& v, double number) const {
  const RoleSpec* codes = filter_codes_[filter];
  if (codes == nullptr) return false;
  if (v.kind == SourceValue::Kind::kText &&
      std::find(codes->missing_texts.begin(), codes->missing_texts.end(), v.text) !=
          codes->missing_texts.end()) {
    return true;
  }
  return std::find(codes->missing_numbers.begin(), codes->missing_numbers.end(), number) !=
         codes->missing_numbers.end();
}

// Returns the reason of the first filter that rejects the row, so a row failing several filters is
// counted once, under the earliest.
int RowMapper::apply_filters(std::span<const SourceValue> values, Place place) const {
  for (std::size_t k = 0; k < mapping_.filters.size(); ++k) {
    const Filter& f = mapping_.filters[k];
    const SourceValue& v = values[filter_slot_[k]];
    if (v.kind == SourceValue::Kind::kMissing) return filter_reason_[k];
    // A missing code of the variable (given to a role that reads it) drops the row like an
    // empty field; a text code such as "NA" is matched before the field is read as a number.
    double x = v.number;
    if (v.kind == SourceValue::Kind::kText) {
      // NaN equals no code, so this call can match on text only; the numeric codes are tested
      // below, once the text is parsed.
      if (filter_missing(k, v, std::nan(""))) return filter_reason_[k];
      if (!parse_number(v.text.data(), v.text.data() + v.text.size(), x)) {
        const std::string text = printable_prefix(v.text, 40);
        throw InputError(input_file_ + ": " + place.unit + " " + std::to_string(place.number) +
                         ": variable " + f.variable + " (" + f.key + "): \"" + text +
                         "\" is not a number; list such a code under missing of a role that "
                         "reads " +
                         f.variable + ", e.g. { var = \"" + f.variable + "\", missing = [\"" +
                         text + "\"] }");
      }
    }
    if (filter_missing(k, SourceValue{}, x)) return filter_reason_[k];
    // Both bounds are included. The negated form also drops NaN, which x < lo || x > hi would let
    // through.
    if (!(x >= f.lo && x <= f.hi)) return filter_reason_[k];
  }
  return -1;
}

int RowMapper::read_roles(std::span<const SourceValue> values, Place place,
                          std::array<double, kTableColumns>& row) const {
  // Year and gender were filled by read_table_key(). The loop depends on the enum's order: a role
  // placed before kAge would not be read here.
  for (int r = static_cast<int>(Role::kAge); r < kRoleCount; ++r) {
    // The wage variable is read only for rows that work (derive_wage).
    if (slot_[r] < 0 || static_cast<Role>(r) == Role::kHourlyWage) continue;
    double value = 0.0;
    const Read result = read(static_cast<Role>(r), values, place, value);
    if (result == Read::kMissing) return missing_reason_[r];
    if (result == Read::kUncovered) return uncovered_reason_[r];
    row[kRoleColumn[r]] = value;
  }
  // Zero, negative and NaN weights all drop the row. The test follows the loop because the weight
  // must be read, recoded and capped first.
  if (has_weight() && !(row[survey::kSurveyWeight] > 0.0)) return weight_reason_;
  return -1;
}

// Decides whether the row works, deflates its earnings and fills the wage. It needs weeks, hours
// and earnings in the row, so read_roles() must have run.
int RowMapper::derive_wage(std::span<const SourceValue> values, Place place, RowOutcome& out) {
  std::array<double, kTableColumns>& row = out.row;
  const double weeks = row[survey::kWeeks];
  const double hours = row[survey::kWeeklyHours];
  // Weeks and hours decide whether the row works, so they meet the rules before they are used.
  check_rules(row.data(), survey::kWeeks, values, place);
  check_rules(row.data(), survey::kWeeklyHours, values, place);
  // A row that works without earnings has no wage to model.
  const bool works = survey::is_selected(row.data());
  if (works && !(row[survey::kEarnings] > 0)) return earnings_reason_;
  row[survey::kWageReported] = works ? 1 : 0;

  // Deflation applies to rows that do not work as well, so a year without a price index is an
  // error for them too.
  const double factor = deflator(out.year, values, place);
  row[survey::kEarnings] = row[survey::kEarnings] * factor;
  const RoleSpec& wage = mapping_[Role::kHourlyWage];
  if (!works) {
    row[survey::kWage] = 0;
  } else if (wage.derivation == Derivation::kWageFromEarnings) {
    // The earnings are already deflated, so the wage is not multiplied again: 50000 over 50 weeks
    // of 40 hours gives 25. The cap is therefore compared in base-year prices.
    double w = row[survey::kEarnings] / (weeks * hours);
    if (wage.cap && w > *wage.cap) w = *wage.cap;
    row[survey::kWage] = w;
  } else {
    double w = 0.0;
    const int r = static_cast<int>(Role::kHourlyWage);
    const Read result = read(Role::kHourlyWage, values, place, w);
    if (result == Read::kMissing) return missing_reason_[r];
    if (result == Read::kUncovered) return uncovered_reason_[r];
    // read() has applied any cap to the reported wage before this multiplication, so here the cap
    // is in the prices of the row's own year.
    row[survey::kWage] = w * factor;
  }
  if (works) check_amounts(values, place, out, factor);
  return -1;
}

void RowMapper::check_amounts(std::span<const SourceValue> values, Place place,
                              const RowOutcome& out, double factor) const {
  // Finite, positive amounts can still leave the double range: a price-index factor times large
  // earnings overflows, and weeks and hours of 1e-200 multiply to 0, so that positive earnings
  // give an infinite wage. The deflated earnings of a working row must stay finite and positive,
  // and its wage must pass the estimator's own rule for the wage column (a derived wage, formed
  // from positive earnings, must also be positive).
  const std::array<double, kTableColumns>& row = out.row;
  const double earnings = row[survey::kEarnings];
  const std::string deflated =
      factor != 1.0 ? " after deflation by " + shortest(factor) + " (" + mapping_.file + ")" : "";
  // NaN, infinity, zero and negative amounts all fail this test. Earnings were positive before
  // deflation, so a failure comes from their size or the factor.
  if (!(std::isfinite(earnings) && earnings > 0)) {
    fail(Role::kEarnings, values, place,
         "earnings " + shortest(earnings) + deflated +
             "; a working row needs finite positive earnings");
  }
  // Built once, on first use, with the default options and apart from rules_; the loop looks only
  // at the error rules of the wage column.
  static const std::vector<RowRule> rules = row_rules(RuleOptions{});
  const double wage = row[survey::kWage];
  const bool derived = mapping_[Role::kHourlyWage].derivation == Derivation::kWageFromEarnings;
  for (const RowRule& rule : rules) {
    if (rule.kind != RuleKind::error || rule.column != survey::kWage) continue;
    // A derived wage can underflow to 0 when tiny earnings meet many hours, and the positive test
    // catches that even where the rule itself accepts 0.
    if (rule.holds(wage) && (!derived || wage > 0)) continue;
    const std::string formed = derived ? " = earnings " + shortest(earnings) + " / (weeks " +
                                             shortest(row[survey::kWeeks]) + " x weekly hours " +
                                             shortest(row[survey::kWeeklyHours]) + ")"
                                       : deflated;
    // The blame goes to the role whose source field the user can correct: earnings for a derived
    // wage, otherwise the wage variable.
    fail(derived ? Role::kEarnings : Role::kHourlyWage, values, place,
         "hourly wage " + shortest(wage) + formed + ", not a finite " +
             (derived ? "positive" : "non-negative") +
             " number (the estimator's rule: " + rule.requirement + ")");
  }
}

// Completes a row that no step has dropped. Experience must be filled before the check of the
// whole row, and warnings are gathered last, once no error remains.
void RowMapper::finish(std::span<const SourceValue> values, Place place, RowOutcome& out) const {
  std::array<double, kTableColumns>& row = out.row;
  const RoleSpec& experience = mapping_[Role::kExperience];
  if (experience.derivation == Derivation::kExperienceFromAge) {
    // Potential experience: years since leaving school, which is assumed to start at 6.
    double x = std::max(0.0, row[survey::kAge] - row[survey::kSchooling] - 6);
    if (experience.cap && x > *experience.cap) x = *experience.cap;
    row[survey::kExperience] = x;
  }
  check_rules(row.data(), -1, values, place);
  check_design(values, place, out);
  for (std::size_t r = 0; r < rules_.size(); ++r) {
    const RowRule& rule = rules_[r];
    if (rule.kind != RuleKind::warning || (rule.covers != nullptr && !rule.covers(row.data())))
      continue;
    // The bit is the rule's index, which OutputTables::add() turns back into a count per rule. The
    // mask has 32 bits, so a warning rule must have an index below 32.
    if (!rule.holds(row[rule.column])) out.warnings |= std::uint32_t{1} << r;
  }
}

// Fills out.design in the order of design_slots_, one value per design column. A drop part way
// leaves the remaining values at 0, which does no harm because a dropped row's design values are
// not written.
int RowMapper::read_design(std::span<const SourceValue> values, Place place,
                           RowOutcome& out) const {
  if (design_slots_.empty()) return -1;
  out.design.resize(design_slots_.size());
  for (std::size_t k = 0; k < design_slots_.size(); ++k) {
    const DesignSlot& d = design_slots_[k];
    const Read result = read(*d.entry, d.slot, values, place, out.design[k]);
    if (result == Read::kMissing) return d.missing_reason;
    if (result == Read::kUncovered) return d.uncovered_reason;
  }
  return -1;
}

void RowMapper::check_design(std::span<const SourceValue> values, Place place,
                             const RowOutcome& out) const {
  // The estimator's pre-flight rules for the design columns, in its own words: the codes that
  // tell clusters and strata apart are whole numbers, and a replicate weight is finite and not
  // negative (0 is a PSU left out of a jackknife or BRR replicate).
  for (std::size_t k = 0; k < design_slots_.size(); ++k) {
    const double value = out.design[k];
    const int column = design_.first + static_cast<int>(k);
    // Everything from the first replicate column onwards is a replicate, since cluster and stratum
    // come before it.
    const bool replicate = design_.replicate_first >= 0 && column >= design_.replicate_first;
    // The finite test is needed for codes as well, because the floor of infinity equals infinity
    // and would pass as whole.
    if (replicate ? std::isfinite(value) && value >= 0
                  : std::isfinite(value) && std::floor(value) == value) {
      continue;
    }
    const DesignSlot& d = design_slots_[k];
    const SourceValue& v = values[d.slot];
    // Replicates are numbered from 1 in messages: with the first in column 23, column 25 is
    // replicate weight 3.
    const std::string kind =
        replicate ? "replicate weight " + std::to_string(column - design_.replicate_first + 1)
        : column == design_.cluster ? "cluster code"
                                    : "stratum code";
    const std::string rule = replicate ? "a replicate weight must be finite and not negative; "
                                         "list such codes under missing, or drop the rows with "
                                         "[source] keep"
                                       : std::string("a ") +
                                             (column == design_.cluster ? "cluster" : "stratum") +
                                             " code must be a whole number; map such codes with "
                                             "recode, missing or cap, or drop them with [source] "
                                             "keep";
    throw InputError(input_file_ + ": " + place.unit + " " + std::to_string(place.number) +
                     ": variable " + d.variable + " (" + d.entry->key + "): value " +
                     (v.kind == SourceValue::Kind::kText
                          ? "\"" + printable_prefix(v.text, 40) + "\""
                          : shortest(v.number)) +
                     " gives " + kind + " " + shortest(value) + "; column " +
                     std::to_string(column) + ": " + rule);
  }
}

// Runs the steps in order until one gives a reason. A value that breaks a rule raises InputError
// from within a step, so no outcome is returned for it.
RowOutcome RowMapper::map(std::span<const SourceValue> values, Place place) {
  RowOutcome out;
  // Year and gender first: they say which table a dropped row is counted in.
  out.reason = read_table_key(values, place, out);
  if (out.reason >= 0) {
    out.status = RowOutcome::Status::kNoTable;
    return out;
  }
  // Filters run before the other roles are read, so an odd code elsewhere in a row that the
  // filters exclude raises no error.
  out.reason = apply_filters(values, place);
  if (out.reason < 0) out.reason = read_roles(values, place, out.row);
  if (out.reason < 0) out.reason = read_design(values, place, out);
  // Comes after the design values, so a row lacking both a design value and earnings is counted
  // under the design variable.
  if (out.reason < 0) out.reason = derive_wage(values, place, out);
  if (out.reason >= 0) {
    out.status = RowOutcome::Status::kDropped;
    return out;
  }
  finish(values, place, out);
  out.status = RowOutcome::Status::kKept;
  // Replaces the -1 left by the steps. As 0 is also the index of the first reason, the status must
  // be tested before the reason is used.
  out.reason = 0;
  return out;
}

}  // namespace importer
