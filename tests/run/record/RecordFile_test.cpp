// The run record's status through a run and its names of the maximiser's outcomes.
#include "run/record/RecordFile.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <utility>

namespace {

using json = nlohmann::ordered_json;

TEST(RecordFile, OutcomeNames) {
  const std::pair<RetVal, const char*> cases[] = {
      {StrongConvergence, "strong"},      {WeakConvergence, "weak"},
      {NoImprovement, "no_improvement"},  {MaxIterations, "limit"},
      {FunctionFailed, "functionfailed"}, {NotRun, "notrun"}};
  for (const auto& [code, name] : cases) EXPECT_STREQ(outcome_name(code), name);
}

TEST(RecordFile, RunningUntilFinishedAndFailedRunsSaySo) {
  RunSettings settings;
  RecordFile record("unused.json", settings, {"earndecomp"}, {});
  json j = record_json(record.record());
  EXPECT_EQ(j["status"], "running");
  EXPECT_FALSE(j.contains("finished"));
  EXPECT_FALSE(j["years"].size());
  EXPECT_FALSE(j["outputs"].contains("results"));
  record.finish(false);
  j = record_json(record.record());
  EXPECT_EQ(j["status"], "failed");
  EXPECT_TRUE(j.contains("finished"));
}

}  // namespace
