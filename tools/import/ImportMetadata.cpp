/*
 * Turns the results of an import into the text of its JSON record. The mapping gives the roles,
 * weight and prices, the design columns give the design section, and the table statistics give the
 * row counts. It only reads what the input points to, so the mapping, the reasons and the tables
 * must outlive the call. The digests and file names are taken as given, so the tables have to be
 * finished first. Keys keep the order in which they are assigned here, because the JSON type is
 * the ordered one.
 */
#include "ImportMetadata.h"

#include <nlohmann/json.hpp>

#include "DesignOptionsText.h"
#include "run/settings/ProgramVersion.h"

namespace importer {
namespace {

using Json = nlohmann::ordered_json;

// Counts and names share one index, so names must be at least as long as counts. Reasons that
// dropped no row are left out, and the result is an empty object, not null, when none did.
Json reasons_json(const std::vector<long>& counts, const std::vector<std::string>& names) {
  Json reasons = Json::object();
  for (std::size_t k = 0; k < counts.size(); ++k) {
    if (counts[k] > 0) reasons[names[k]] = counts[k];
  }
  return reasons;
}

// Which column holds which part of the survey design, and the estimator's options that use it.
Json design_json(const MetadataInput& input) {
  const DesignColumns& d = *input.design;
  const Design& design = input.mapping->design;
  // A negative column means the extract has no such variable, and is written as null.
  const auto code = [](int column, const std::string& variable) {
    return column < 0 ? Json(nullptr) : Json{{"variable", variable}, {"column", column}};
  };
  Json json;
  json["cluster"] = code(d.cluster, d.cluster_variable);
  json["stratum"] = code(d.stratum, d.stratum_variable);
  if (d.replicate_names.empty()) {
    json["replicate_weights"] = nullptr;
  } else {
    // The last column is inclusive, hence the minus one: 160 weights from column 23 end at column
    // 182.
    const int count = static_cast<int>(d.replicate_names.size());
    json["replicate_weights"] = {{"first_column", d.replicate_first},
                                 {"last_column", d.replicate_first + count - 1},
                                 {"count", count},
                                 {"named_by", design.replicates.described},
                                 {"variables", d.replicate_names}};
  }
  Json options = Json::object();
  for (const DesignRun& run : design_runs(d, (*input.mapping)[Role::kWeight].mapped)) {
    options[run.name] = run.options;
  }
  json["estimator_options"] = options;
  return json;
}

}  // namespace

std::string import_metadata(const MetadataInput& input) {
  const Mapping& mapping = *input.mapping;
  Json json;
  json["format"] = "earndecomp-import";
  json["format_version"] = 1;
  json["importer_version"] = program_version();
  json["extract"] = {{"file", input.extract}, {"sha256", input.extract_sha256}};
  json["mapping"] = {{"file", mapping.file}, {"sha256", input.mapping_sha256}};

  Json roles = Json::object();
  // The role's number indexes the mapping's roles and the column table alike, so the two must stay
  // in the same order.
  for (int r = 0; r < kRoleCount; ++r) {
    const RoleSpec& entry = mapping.roles[r];
    if (!entry.mapped) continue;
    Json role;
    role["column"] = kRoleColumn[r];
    if (!entry.variable.empty()) {
      role["variable"] = entry.variable;
    } else {
      // A mapped role without a variable is computed from others; any derivation but the wage one
      // is recorded as coming from age.
      role["derived_from"] = entry.derivation == Derivation::kWageFromEarnings ? "earnings" : "age";
    }
    roles[role_key(static_cast<Role>(r))] = role;
  }
  json["roles"] = roles;
  const RoleSpec& weight = mapping[Role::kWeight];
  json["weight"] = weight.mapped
                       ? Json{{"variable", weight.variable}, {"column", survey::kSurveyWeight}}
                       : Json(nullptr);
  // Without design columns the key is absent altogether, unlike the weight and prices, which are
  // then null.
  if (input.design != nullptr && input.design->count() > 0) json["design"] = design_json(input);
  if (mapping.deflate.enabled()) {
    Json index = Json::object();
    // JSON keys are strings, so the years are converted.
    for (const auto& [year, value] : mapping.deflate.index) index[std::to_string(year)] = value;
    json["prices"] = {{"base_year", mapping.deflate.base}, {"index", index}};
  } else {
    json["prices"] = nullptr;  // earnings and wages as the extract gives them
  }

  // Rows without a year or gender belong to no table, so they are counted apart and are not part
  // of "dropped".
  long read = 0, kept = 0, without = 0;
  for (long n : input.no_table) without += n;
  Json tables = Json::array();
  // The totals run over every table, even those with no row kept. One with 10 rows read and none
  // kept adds 10 to "dropped" but has no entry under "tables", so the entries' dropped rows can
  // sum to less than the total.
  for (const OutputTable* t : input.every_table) {
    read += t->stats.read;
    kept += t->stats.kept;
  }
  for (const WrittenTable& w : input.tables) {
    const TableStats& s = w.table->stats;
    tables.push_back({{"file", w.file},
                      {"year", w.table->year},
                      {"gender", w.table->gender},
                      {"rows_read", s.read},
                      {"rows_kept", s.kept},
                      {"rows_dropped", s.read - s.kept},
                      {"dropped_by_reason", reasons_json(s.dropped, *input.reasons)},
                      {"sha256", w.sha256}});
  }
  json["columns"] = input.columns;
  json["rows"] = {
      {"kept", kept},
      {"dropped", read - kept},
      {"without_year_or_gender", without},
      {"without_year_or_gender_by_reason", reasons_json(input.no_table, *input.reasons)}};
  json["tables"] = tables;
  // The paths of the extract and the mapping are as the user gave them, and a file name need not
  // be UTF-8 (a Latin-1 name, say): such bytes are written as U+FFFD, since JSON holds text only.
  // The digests still tell the files apart; the names are there for a reader.
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace importer
