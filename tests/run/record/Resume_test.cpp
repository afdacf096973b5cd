#include "run/record/Resume.h"

#include <gtest/gtest.h>

namespace {

nlohmann::json record() {
  return nlohmann::json::parse(R"({
    "format": "earndecomp-run-record",
    "program": {"name": "earndecomp", "version": "v1"},
    "settings": {"gender": 2, "start_year": 1991, "end_year": 1992, "base_year": 1990,
                 "bootstrap": true, "iterations": 8, "seed": 5489, "output_directory": "a/"},
    "layout": {"world_size": 4, "group_size": 2, "groups": 2},
    "inputs": [{"year": 1990, "path": "d/t1990", "bytes": 10, "sha256": "aa"},
               {"year": 1991, "path": "d/t1991", "bytes": 11, "sha256": "bb"}]
  })");
}

TEST(Resume, TheSameStudyInAnotherLayoutOrFolderMayContinue) {
  nlohmann::json now = record();
  now["layout"]["world_size"] = 6;
  now["layout"]["groups"] = 3;
  now["settings"]["output_directory"] = "b/";
  now["command_line"] = {"earndecomp", "-resume", "1"};
  EXPECT_TRUE(resume_differences(record(), now).empty());
}

TEST(Resume, EachDifferenceIsNamed) {
  struct Case {
    const char* pointer;
    nlohmann::json value;
    const char* expected;
  };
  const Case cases[] = {
      {"/settings/iterations", 9, "iterations (-iterations): 8 in the record, 9 now"},
      {"/settings/seed", 7, "seed (-seed): 5489 in the record, 7 now"},
      {"/layout/group_size", 1, "processes per group (-groupsize): 2 in the record, 1 now"},
      {"/program/version", "v2", "program version: \"v1\" in the record, \"v2\" now"},
      {"/settings/weights_column", 23,
       "survey weights column (-weights): not in the record, 23 now"},
      {"/inputs/1/sha256", "cc", "input table d/t1991: its contents have changed"},
      {"/inputs/1/bytes", 12, "input table d/t1991: 11 bytes in the record, 12 now"},
      {"/inputs/1/year", 1992, "input table d/t1991: not in the record"},
  };
  for (const Case& c : cases) {
    nlohmann::json now = record();
    now[nlohmann::json::json_pointer(c.pointer)] = c.value;
    const std::vector<std::string> d = resume_differences(record(), now);
    ASSERT_EQ(d.size(), 1u) << c.pointer;
    EXPECT_EQ(d[0].rfind(c.expected, 0), 0u) << d[0];
  }
}

}  // namespace
