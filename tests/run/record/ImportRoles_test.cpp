#include "run/record/ImportRoles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The metadata of an import with a weight, a cluster, a stratum and two replicate weights.
Json design_import() {
  return Json::parse(R"({
    "format": "earndecomp-import", "format_version": 1, "columns": 25,
    "roles": {"age": {"column": 4, "variable": "AGE"}},
    "weight": {"variable": "WT", "column": 20},
    "design": {"cluster": {"variable": "PSU", "column": 21},
               "stratum": {"variable": "STRAT", "column": 22},
               "replicate_weights": {"first_column": 23, "last_column": 24, "count": 2}},
    "prices": null,
    "tables": [{"file": "a.txt", "sha256": "ab"}]})");
}

TEST(ImportRoles, MalformedFieldsAreNamedWithTheirValue) {
  struct Case {
    const char* pointer;
    Json value;
    std::string fault;
  };
  const std::vector<Case> cases = {
      {"/weight/variable", 7, "weight.variable is 7, not a text"},
      {"/weight/column", -1, "weight.column is -1, not a count from 0 to 2147483647"},
      {"/prices", Json{{"base_year", 1e300}},
       "prices.base_year is 1e+300, not a year from 1000 to 9999"},
      {"/roles/age", "AGE", "roles.age is \"AGE\", not an object"},
      {"/design/cluster", 21, "design.cluster is 21, not an object"},
      {"/tables/0/sha256", 5, "tables[0].sha256 is 5, not a text"},
  };
  EXPECT_EQ(import_metadata_fault(design_import()), "");
  for (const Case& c : cases) {
    Json m = design_import();
    m[Json::json_pointer(c.pointer)] = c.value;
    EXPECT_EQ(import_metadata_fault(m), c.fault) << c.pointer;
  }
}

TEST(ImportRoles, OptionsThatDisagreeWithTheImportAreNamedWithBothColumns) {
  const Json m = design_import();
  RunSettings s;
  s.weights_column = 20;
  s.design.cluster_column = 21;
  s.design.strata_column = 22;
  EXPECT_TRUE(import_role_warnings(m, s).empty());

  s.design.strata_column.reset();
  ASSERT_EQ(import_role_warnings(m, s).size(), 1u);
  EXPECT_EQ(import_role_warnings(m, s)[0],
            "the import maps the stratum STRAT in column 22; -cluster 21 without -strata 22 merges "
            "PSUs of different strata that share a code and ignores the strata (add -strata 22)");

  RunSettings r;
  r.weights_column = 4;
  r.design.replicate_weights = ReplicateColumns{22, 2};
  const std::vector<std::string> w = import_role_warnings(m, r);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0],
            "the import maps the survey weight WT in column 20; -weights 4 weighs the rows by "
            "column 4 (the model's age AGE)");
  EXPECT_EQ(w[1],
            "the import maps 2 replicate weights in columns 23 to 24; -repweights 22:2 reads "
            "columns 22 to 23 (its replicate 1 is column 22, the stratum STRAT)");
}

}  // namespace
