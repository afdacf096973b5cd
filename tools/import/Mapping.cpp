/*
 * Turns the TOML text of a mapping file into a checked Mapping, or throws at the first fault met.
 * read_mapping loads the bytes and passes them to parse_mapping, which runs a MappingReader on
 * them and then adds the hash of the same text. The reader checks each section alone while it
 * fills mapping_; rules that span sections, such as required roles or the weight behind replicate
 * weights, wait until the last section has been read. TOML nodes travel along with the values
 * because a message takes its line number from the node at fault. A reader serves one read, since
 * the result is moved out of it.
 */
#include "Mapping.h"

#include <toml++/toml.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ReplicateWeights.h"
#include "data/InputError.h"
#include "data/SurveyTable.h"
#include "foundation/IOException.h"
#include "foundation/Sha256.h"

namespace importer {
namespace {

// Indexed by the number of a Role, so the order must follow the enum: read_columns casts a
// position found here back to a Role, and a name out of place would fill another role's spec
// without an error. Too few names would leave null pointers at the end, which that search would
// then compare with.
constexpr std::array<const char*, kRoleCount> kRoleKeys = {
    "year",     "gender",   "age",          "schooling",   "earnings",  "group",
    "children", "weeks",    "weekly_hours", "hourly_wage", "education", "region",
    "married",  "nonwhite", "experience",   "weight"};

// The roles every mapping must give; age and schooling are needed only to derive experience,
// and a mapping without a weight writes tables without the weight column.
bool required(Role role) {
  // A role added to the enum counts as required unless it is excepted here.
  return role != Role::kAge && role != Role::kSchooling && role != Role::kWeight;
}

// Without a format, std::to_chars writes the fewest digits that read back as the same double, so
// 1e-300 stays visible where std::to_string would print 0.000000. The longest such text has 24
// characters, so 32 are enough and the error code needs no look.
std::string shortest(double v) {
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// A throw anywhere in read() discards the half-filled mapping together with the reader, so the
// read_ methods may write into mapping_ before their checks are done.
class MappingReader {
 public:
  explicit MappingReader(std::string file) : file_(std::move(file)) { mapping_.file = file_; }

  Mapping read(const std::string& text) {
    toml::table root;
    try {
      root = toml::parse(text, file_);
    } catch (const toml::parse_error& e) {
      // Rethrown in the form fail() uses, so a syntax error and a wrong entry reach the caller as
      // the same type and the same "file: line N:" text.
      throw InputError(file_ + ": line " + std::to_string(e.source().begin.line) + ": " +
                       std::string(e.description()));
    }
    // A toml::table is walked in key order, not file order: [columns] is read before [source]
    // wherever they stand. With several faults, the one reported need not be the topmost in the
    // file.
    for (auto&& [key, node] : root) {
      const std::string name(key.str());
      const toml::table* section = node.as_table();
      if (name != "source" && name != "columns" && name != "deflate" && name != "design") {
        // Refused instead of skipped: with a misspelt [deflate] the import would otherwise leave
        // amounts in their own year's prices without a word.
        fail(node, name,
             "unknown section; the sections are [source], [columns], [deflate] and [design]");
      }
      if (section == nullptr) fail(node, name, "must be a section [" + name + "]");
      if (name == "source") read_source(*section);
      if (name == "columns") read_columns(*section);
      if (name == "deflate") read_deflate(*section);
      if (name == "design") read_design(*section);
    }
    // The loop does not visit a section that is absent, so a mapping without [source] or [columns]
    // is caught here, through its unmapped roles. [deflate] and [design] may be absent.
    check_complete();
    // The estimator's point estimate under replicate weights uses the full-sample weight.
    if (replicates_node_ != nullptr && !mapping_[Role::kWeight].mapped) {
      fail(*replicates_node_, "design.replicate_weights",
           "replicate weights need the full-sample survey weight as well: map columns.weight");
    }
    // A member is not moved implicitly on return; without std::move the whole mapping would be
    // copied.
    return std::move(mapping_);
  }

 private:
  // Being noreturn, it lets callers use a pointer right after the null check that calls it, and
  // lets number() and read_recode() end in a call to it without a return value.
  [[noreturn]] void fail(const toml::node& node, const std::string& key,
                         const std::string& what) const {
    throw InputError(file_ + ": line " + std::to_string(node.source().begin.line) + ": " + key +
                     ": " + what);
  }

  // Every number of the mapping is read here: an integer that a double cannot hold exactly
  // (an odd integer above 2^53) would silently become another number, and an infinity or NaN
  // would compare false with every value, so a cap or a missing code of NaN would never apply.
  double number(const toml::node& node, const std::string& key, const char* what) const {
    if (const auto* integer = node.as_integer()) {
      const std::int64_t v = integer->get();
      // The round trip finds the rounding: 9007199254740993 (2^53 + 1) becomes 9007199254740992 as
      // a double, and the cast back differs. 2^53 + 2 survives and is accepted. The range test has
      // to come first, because the largest int64_t rounds up to 2^63 and casting that double back
      // would be undefined.
      const double d = static_cast<double>(v);
      // 2^63 itself is beyond int64_t: a double that rounds up to it is not exact either.
      if (d >= 9223372036854775808.0 || d < -9223372036854775808.0 ||
          static_cast<std::int64_t>(d) != v) {
        fail(node, key,
             std::to_string(v) +
                 " cannot be held exactly as a double (integers beyond 2^53 = "
                 "9007199254740992 are rounded); write a number a double can hold");
      }
      return d;
    }
    if (const auto* floating = node.as_floating_point()) {
      const double d = floating->get();
      // TOML has literals for inf and nan, so these can arrive as ordinary floats.
      if (!std::isfinite(d)) fail(node, key, std::string(what) + " must be a finite number");
      return d;
    }
    fail(node, key, std::string(what) + " must be a number");
  }

  void read_source(const toml::table& section) {
    for (auto&& [key, node] : section) {
      const std::string name(key.str());
      if (name == "year") {
        read_role(Role::kYear, node, "source.year");
      } else if (name == "gender") {
        read_role(Role::kGender, node, "source.gender");
      } else if (name == "keep") {
        read_filters(node);
      } else {
        fail(node, "source." + name, "unknown entry; [source] holds year, gender and keep");
      }
    }
  }

  void read_columns(const toml::table& section) {
    for (auto&& [key, node] : section) {
      const std::string name(key.str());
      int role = 0;
      while (role < kRoleCount && name != kRoleKeys[role]) ++role;
      // For an unknown name the search stops at kRoleCount, so r is Role::kCount, which must not
      // index the mapping; the test below ends that case. It also turns away year and gender,
      // which belong to [source].
      const Role r = static_cast<Role>(role);
      if (role == kRoleCount || r == Role::kYear || r == Role::kGender) {
        std::string known;
        // Starts at 2 to leave out year and gender, the first two names in kRoleKeys.
        for (int k = 2; k < kRoleCount; ++k) known += std::string(k > 2 ? ", " : "") + kRoleKeys[k];
        fail(node, "columns." + name, "unknown role; the roles are " + known);
      }
      read_role(r, node, "columns." + name);
    }
  }

  void read_filters(const toml::node& node) {
    const toml::table* filters = node.as_table();
    if (filters == nullptr) fail(node, "source.keep", "must be a table such as { AGE = [16, 64] }");
    for (auto&& [key, range] : *filters) {
      Filter f;
      f.variable = std::string(key.str());
      f.key = "source.keep." + f.variable;
      const toml::array* bounds = range.as_array();
      if (bounds == nullptr || bounds->size() != 2 || !(*bounds)[0].is_number() ||
          !(*bounds)[1].is_number()) {
        fail(range, f.key, "must be a range [lo, hi] of two numbers");
      }
      f.lo = number((*bounds)[0], f.key, "a bound");
      f.hi = number((*bounds)[1], f.key, "a bound");
      // Equal bounds are allowed and keep a single value: [3, 3] passes, [64, 16] does not.
      if (f.lo > f.hi) fail(range, f.key, "the range runs downwards");
      mapping_.filters.push_back(f);
    }
  }

  void read_role(Role role, const toml::node& node, const std::string& key) {
    // The role serves twice: it selects the spec to fill, and it limits the derivations the entry
    // may name.
    read_role(mapping_[role], role, node, key);
  }

  // `role` says which derivations the entry may name; Role::kCount for none.
  void read_role(RoleSpec& role_spec, Role role, const toml::node& node, const std::string& key) {
    // Set for derived roles too, so mapped means that the role has a source of its value, not that
    // it has a variable.
    role_spec.mapped = true;
    role_spec.key = key;
    // The short form, year = "YEAR", names the variable and nothing else; recode, missing codes
    // and a cap need the table form.
    if (const auto* name = node.as_string()) {
      role_spec.variable = name->get();
      if (role_spec.variable.empty()) fail(node, key, "the variable name is empty");
      return;
    }
    const toml::table* entries = node.as_table();
    if (entries == nullptr) {
      fail(node, key, "must be a variable name or a table such as { var = \"AGE\" }");
    }
    bool keep_others = false;
    bool has_other = false;
    // Held until the loop is over, because a Recode is built together with keep_others and the
    // other entry must have been seen by then, whatever order the entries come in.
    const toml::node* recode = nullptr;
    for (auto&& [entry_key, value] : *entries) {
      const std::string entry(entry_key.str());
      const std::string where = key + "." + entry;
      if (entry == "var") {
        if (!value.is_string() || value.value<std::string>()->empty()) {
          fail(value, where, "must be a variable name");
        }
        role_spec.variable = *value.value<std::string>();
      } else if (entry == "from") {
        read_derivation(role, value, where, role_spec);
      } else if (entry == "recode") {
        recode = &value;
      } else if (entry == "other") {
        const std::string other = value.value<std::string>().value_or("");
        if (other != "keep" && other != "drop") fail(value, where, "must be \"keep\" or \"drop\"");
        keep_others = other == "keep";
        has_other = true;
      } else if (entry == "missing") {
        read_missing(value, where, role_spec);
      } else if (entry == "cap") {
        role_spec.cap = number(value, where, "the cap");
      } else {
        fail(value, where, "unknown entry; a role holds var or from, recode, other, missing, cap");
      }
    }
    // Both sides are true when neither var nor from was given, and both are false when the two
    // were given together; the entry is right just when they differ.
    if (role_spec.variable.empty() == (role_spec.derivation == Derivation::kNone)) {
      fail(node, key, "needs exactly one of var = \"NAME\" and from = ...");
    }
    // A derived value is computed, not read from a field, so there are no source codes to
    // translate or to mark as missing. A cap is still accepted, since it acts on the size of a
    // value.
    if (role_spec.derivation != Derivation::kNone &&
        (recode != nullptr || has_other || !role_spec.missing_numbers.empty() ||
         !role_spec.missing_texts.empty())) {
      fail(node, key, "a derived role takes no recode, other or missing codes");
    }
    if (has_other && recode == nullptr) fail(node, key, "other needs a recode");
    if (recode != nullptr) role_spec.recode = read_recode(*recode, key + ".recode", keep_others);
  }

  void read_design(const toml::table& section) {
    for (auto&& [key, node] : section) {
      const std::string name(key.str());
      const std::string where = "design." + name;
      if (name == "cluster") {
        read_role(mapping_.design.cluster, Role::kCount, node, where);
      } else if (name == "stratum") {
        read_role(mapping_.design.stratum, Role::kCount, node, where);
      } else if (name == "replicate_weights") {
        read_replicates(node, where);
      } else {
        fail(node, where, "unknown entry; [design] holds cluster, stratum and replicate_weights");
      }
    }
    // An empty [design] section is an error, while leaving the section out is not.
    if (!mapping_.design.given()) {
      fail(section, "design", "names nothing; give cluster, stratum or replicate_weights");
    }
  }

  // replicate_weights = { pattern = "REPWTP*" }, { from = "REPWTP1", to = "REPWTP160" } or
  // ["W1", "W2", ...], the tables also taking missing = [...] for every replicate weight.
  void read_replicates(const toml::node& node, const std::string& key) {
    ReplicateWeights& r = mapping_.design.replicates;
    // Kept for read(), which can judge the survey weight only after all sections and then reports
    // its absence at this line.
    replicates_node_ = &node;
    // codes does not pass through read_role, so its flag and key are set by hand. It names no
    // variable and serves to carry the missing codes that read_missing adds below.
    r.codes.mapped = true;
    r.codes.key = key;
    // Refusing empty names here is what lets the checks after the loop take an empty pattern, from
    // or to as "not given".
    const auto name_of = [&](const toml::node& value, const std::string& where) {
      if (!value.is_string() || value.value<std::string>()->empty()) {
        fail(value, where, "must be a variable name");
      }
      return *value.value<std::string>();
    };
    // The order of the list becomes the order of the replicates. This form returns at once, so it
    // has no place for missing codes.
    if (const toml::array* list = node.as_array()) {
      r.naming = ReplicateWeights::Naming::kList;
      for (const toml::node& item : *list) r.names.push_back(name_of(item, key));
      if (r.names.size() < 2) fail(node, key, "the estimator needs at least 2 replicate weights");
      r.described = "list";
      return;
    }
    const toml::table* entries = node.as_table();
    if (entries == nullptr) {
      fail(node, key,
           "must be { pattern = \"REPWTP*\" }, { from = \"REPWTP1\", to = \"REPWTP160\" } or a "
           "list of variable names");
    }
    std::string from, to;
    for (auto&& [entry_key, value] : *entries) {
      const std::string entry(entry_key.str());
      const std::string where = key + "." + entry;
      if (entry == "pattern") {
        r.pattern = name_of(value, where);
        if (!valid_pattern(r.pattern)) {
          fail(value, where,
               "a pattern holds one * for the replicate's number, after the name's text "
               "(\"REPWTP*\")");
        }
      } else if (entry == "from") {
        from = name_of(value, where);
      } else if (entry == "to") {
        to = name_of(value, where);
      } else if (entry == "missing") {
        read_missing(value, where, r.codes);
      } else {
        fail(value, where,
             "unknown entry; replicate_weights holds pattern, or from and to, and "
             "missing");
      }
    }
    // The first test compares "pattern given" with "from or to given" and fails when they agree:
    // nothing given (false, false) or both forms mixed (true, true). The second catches a from
    // without a to, and the reverse.
    if (!r.pattern.empty() == (!from.empty() || !to.empty()) || from.empty() != to.empty()) {
      fail(node, key, "needs either pattern = \"NAME*\" or both from and to");
    }
    if (!r.pattern.empty()) {
      // names stays empty for a pattern, because the variables it matches are known only from the
      // extract; a range is expanded right here.
      r.naming = ReplicateWeights::Naming::kPattern;
      r.described = "pattern " + r.pattern;
      return;
    }
    std::string fault;
    r.names = expand_range(from, to, fault);
    // An empty list is taken as the sign of failure, and fault is read only in that case.
    if (r.names.empty()) fail(node, key, fault);
    r.naming = ReplicateWeights::Naming::kRange;
    r.described = "range " + from + " to " + to;
  }

  void read_derivation(Role role, const toml::node& value, const std::string& where,
                       RoleSpec& role_spec) {
    const std::string from = value.value<std::string>().value_or("");
    // Each derivation is tied to one role, so hourly_wage = { from = "age" } is refused, as is any
    // from in [design], which passes Role::kCount. Whether the inputs are mapped is settled
    // elsewhere: earnings, weeks and weekly hours are required roles anyway, and check_complete
    // looks after age and schooling.
    if (role == Role::kHourlyWage && from == "earnings") {
      role_spec.derivation = Derivation::kWageFromEarnings;
    } else if (role == Role::kExperience && from == "age") {
      role_spec.derivation = Derivation::kExperienceFromAge;
    } else {
      fail(value, where,
           "only hourly_wage = { from = \"earnings\" } and experience = { from = \"age\" } are "
           "derived");
    }
  }

  void read_missing(const toml::node& value, const std::string& where, RoleSpec& role_spec) {
    // Numbers and texts go to separate lists: missing = [99, "NA"] puts 99 into missing_numbers
    // and NA into missing_texts. A quoted "99" is therefore a text code, not a number. A single
    // code may stand without brackets.
    const auto add = [&](const toml::node& code) {
      if (code.is_number()) {
        role_spec.missing_numbers.push_back(number(code, where, "a missing code"));
      } else if (code.is_string()) {
        role_spec.missing_texts.push_back(*code.value<std::string>());
      } else {
        fail(code, where, "a missing code is a number or a text such as \"NA\"");
      }
    };
    if (const toml::array* codes = value.as_array()) {
      for (const toml::node& code : *codes) add(code);
    } else {
      add(value);
    }
  }

  Recode read_recode(const toml::node& node, const std::string& key, bool keep_others) {
    const toml::table* table = node.as_table();
    if (table == nullptr) fail(node, key, "must be a table such as { \"1\" = 1, \"2..5\" = 2 }");
    std::vector<Recode::Entry> entries;
    for (auto&& [code, target] : *table) {
      Recode::Entry e;
      e.key = std::string(code.str());
      const std::string where = key + ".\"" + e.key + "\"";
      if (!Recode::parse_key(e.key, e.lo, e.hi)) {
        fail(target, where, "a recode key is a number or a range \"a..b\" with a <= b, quoted");
      }
      if (!target.is_number()) {
        // TOML reads an unquoted 1.5 = 3 as a table 1 that holds the key 5, so the target arrives
        // here as a table; the message names that cause.
        fail(target, where,
             target.is_table() ? "a key with a dot must be quoted (\"1.5\" = ...)"
                               : "the target code must be a number");
      }
      e.target = number(target, where, "the target code");
      entries.push_back(e);
    }
    if (entries.empty()) fail(node, key, "is empty");
    try {
      // The constructor judges the entries as a set and knows no TOML position, so its refusal is
      // reported at the line of the whole recode.
      return Recode(std::move(entries), keep_others);
    } catch (const std::invalid_argument& e) {
      fail(node, key, e.what());
    }
  }

  void read_deflate(const toml::table& section) {
    const toml::node* base = nullptr;
    std::map<int, const toml::node*> nodes;  // for messages
    for (auto&& [key, value] : section) {
      const std::string name(key.str());
      if (name == "base") {
        // Kept for after the loop: base must be one of the years, and those are complete only
        // then.
        base = &value;
        continue;
      }
      double year = 0.0;
      if (!Recode::parse_key(name, year, year) || year != static_cast<int>(year) ||
          year < survey::kFirstYear || year > survey::kLastYear) {
        fail(value, "deflate." + name,
             "a key of [deflate] is a year (" + std::to_string(survey::kFirstYear) + ".." +
                 std::to_string(survey::kLastYear) + ") or base");
      }
      const std::string where = "deflate." + name;
      const double index = value.is_number() ? number(value, where, "the price index") : 0.0;
      // A value that is not a number arrives here as 0.0, so it shares this message with zero and
      // negative indexes.
      if (!(index > 0.0)) fail(value, where, "the price index must be a positive number");
      mapping_.deflate.index[static_cast<int>(year)] = index;
      nodes[static_cast<int>(year)] = &value;
    }
    if (mapping_.deflate.index.empty()) {
      fail(section, "deflate", "names no year; write one line year = index per survey year");
    }
    // The map is sorted by year, so the default base is the latest one: with indexes for 1999 and
    // 2005 it is 2005.
    mapping_.deflate.base = mapping_.deflate.index.rbegin()->first;
    if (base != nullptr) {
      // Range first: a 64-bit year narrowed to int could land on a year of the index.
      const std::int64_t year = base->value<std::int64_t>().value_or(0);
      if (!base->is_integer() || year < survey::kFirstYear || year > survey::kLastYear ||
          mapping_.deflate.index.count(static_cast<int>(year)) == 0) {
        fail(*base, "deflate.base", "must be one of the years of the index");
      }
      mapping_.deflate.base = static_cast<int>(year);
    }
    // Every year's factor index[base] / index[year] must be a normal positive number: indexes
    // far apart (1e-300 beside 1e300) would give an infinite factor, or 0, which would make
    // every worker of the year earn nothing.
    const double base_index = mapping_.deflate.index.at(mapping_.deflate.base);
    // With index 80 for 1999 and 100 for the base year 2005, the factor of 1999 is 100 / 80 = 1.25
    // and that of 2005 is 1. The lookup in nodes cannot fail, since the loop above fills both maps
    // with the same years.
    for (const auto& [year, index] : mapping_.deflate.index) {
      const double factor = base_index / index;
      if (!std::isnormal(factor)) {
        fail(*nodes.at(year), "deflate." + std::to_string(year),
             "index[base] / index[" + std::to_string(year) + "] = " + shortest(base_index) + " / " +
                 shortest(index) + " = " + shortest(factor) +
                 " is not a usable factor; give indexes of comparable size");
      }
    }
  }

  // A role that was never mentioned has no node, so these messages carry the key but no line
  // number. The first gap in the order of the roles is the one reported.
  void check_complete() const {
    for (int k = 0; k < kRoleCount; ++k) {
      const Role role = static_cast<Role>(k);
      if (required(role) && !mapping_[role].mapped) {
        const bool source = role == Role::kYear || role == Role::kGender;
        throw InputError(file_ + ": " + (source ? "source." : "columns.") + kRoleKeys[k] +
                         ": not mapped; every table needs it");
      }
    }
    // Experience itself is required, so after the loop above its spec has been filled and its key
    // can be used in the message.
    const RoleSpec& experience = mapping_[Role::kExperience];
    if (experience.derivation == Derivation::kExperienceFromAge) {
      for (Role needed : {Role::kAge, Role::kSchooling}) {
        if (!mapping_[needed].mapped) {
          throw InputError(file_ + ": " + experience.key + ": derived from age needs columns." +
                           kRoleKeys[static_cast<int>(needed)] + " as well");
        }
      }
    }
  }

  std::string file_;
  // Points into the parsed table, a local of read(), and must not be followed after read() has
  // returned.
  const toml::node* replicates_node_ = nullptr;  // design.replicate_weights, for messages
  Mapping mapping_;
};

}  // namespace

// Role::kCount is not a valid argument: it would index one past the end.
const char* role_key(Role role) { return kRoleKeys[static_cast<int>(role)]; }

Mapping parse_mapping(const std::string& text, const std::string& file) {
  // A new reader for each call, as read() leaves its mapping moved from.
  Mapping mapping = MappingReader(file).read(text);
  mapping.sha256 = sha256_hex(text);
  return mapping;
}

Mapping read_mapping(const std::string& path) {
  // With an error code the queries below do not throw; a path that cannot be examined counts as
  // absent and ends in IOException, while a folder ends in InputError.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw IOException(path);
  if (!std::filesystem::is_regular_file(path, ec)) {
    throw InputError(path + ": the mapping is not a regular file");
  }
  // Binary mode keeps line ends as they are, so the hash in the mapping is that of the file's own
  // bytes.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Catches a file that could not be opened. An empty file sets the fail bit of text, not of in,
  // so it gets past this line and is refused later because source.year is not mapped.
  if (!in) throw IOException(path);
  return parse_mapping(text.str(), path);
}

}  // namespace importer
