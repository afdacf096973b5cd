/*
 * Checks the rules under which bootstrap and point-estimate runs may be joined in one report, by
 * comparing error texts and resulting replications with expected ones. Run records are parsed from
 * a small JSON text and then altered field by field, so a refusal can be traced to the fields
 * changed. The later tests move from records to replication rows: rows are first held against the
 * count and digest in a record, then rows of two runs are appended year by year.
 */
#include "RecordChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/InputError.h"
#include "foundation/Sha256.h"

namespace {

// The record counts 3 replications of 1977 whatever iterations is passed, and it carries no digest
// of the bootstrap file. A test of the digest has to set one itself.
RunRecord bootstrap_record(const std::string& path, long long seed, int iterations) {
  RunRecord r = parse_run_record(
      R"({"settings": {"gender": 2, "base_year": 1976, "start_year": 1977, "end_year": 1977,
                       "bootstrap": true, "iterations": )" +
          std::to_string(iterations) + R"(, "seed": )" + std::to_string(seed) +
          R"(, "weights_column": null, "wage_weights": true, "group_size": 2},
          "inputs": [{"year": 1976, "sha256": "aaaa"}, {"year": 1977, "sha256": "bbbb"}],
          "outputs": {"bootstrap": {"1977": "b1977.txt"}},
          "years": [{"year": 1977, "bootstrap": {"replications": 3}}]})",
      path);
  return r;
}

// Turns a check that throws into a value to compare: the text of its InputError, or an empty
// string when the check accepts both records. Any other exception passes through and fails the
// test.
std::string message_of(void (*check)(const RunRecord&, const RunRecord&), const RunRecord& a,
                       const RunRecord& b) {
  try {
    check(a, b);
  } catch (const InputError& e) {
    return e.message();
  }
  return "";
}

TEST(RecordChecks, PooledRunsDifferInTheirSeedAlone) {
  const RunRecord a = bootstrap_record("A/run_2.json", 5489, 200);
  RunRecord b = bootstrap_record("B/run_2.json", 77, 300);
  EXPECT_EQ(message_of(require_poolable, a, b), "");
  // The iterations differ here too (200 and 300), as in the accepted pair above, so the repeated
  // seed is what gets the pair refused.
  EXPECT_NE(message_of(require_poolable, a, bootstrap_record("C/run_2.json", 5489, 300))
                .find("record the same seed 5489"),
            std::string::npos);
  // Three differences at once, set in another order than the message lists them: the text must
  // name them all, not stop at the first.
  b.weights_column = 20;
  b.inputs[1977].sha256 = "cccc";
  b.end_year = 1978;
  EXPECT_EQ(message_of(require_poolable, a, b),
            "A/run_2.json and B/run_2.json describe bootstrap runs of different settings (end "
            "year 1977 and 1978; survey weights none and column 20; input table of 1977 (SHA-256 "
            "bbbb... and cccc...)): only runs that differ in their seed alone can be pooled");
  // A point run's record and a bootstrap run's may differ in years and seed, not in estimates.
  RunRecord point = bootstrap_record("P/run_2.json", 1, 0);
  point.end_year = 1990;
  point.bootstrap = false;
  EXPECT_EQ(message_of(require_same_estimates, a, point), "");
  point.group_size = 1;
  EXPECT_EQ(message_of(require_same_estimates, a, point),
            "A/run_2.json and P/run_2.json describe runs whose estimates differ (group size 2 and "
            "1): their files cannot be joined in one report; report each run by itself");
  // Integrated hours categories give other estimates than drawn PIT values.
  point.group_size = 2;
  point.pit_mode = "integrated";
  EXPECT_EQ(message_of(require_same_estimates, a, point),
            "A/run_2.json and P/run_2.json describe runs whose estimates differ (PIT values drawn "
            "and integrated): their files cannot be joined in one report; report each run by "
            "itself");
  // So are counterfactuals at the base year's centring.
  point.pit_mode.clear();
  point.base_centring = true;
  EXPECT_EQ(message_of(require_same_estimates, a, point),
            "A/run_2.json and P/run_2.json describe runs whose estimates differ (centring of the "
            "counterfactuals own and base): their files cannot be joined in one report; report "
            "each run by itself");
}

TEST(RecordChecks, AFileIsTakenAsTheRecordCountsIt) {
  const RunRecord r = bootstrap_record("A/run_2.json", 5489, 3);
  const Levels row{1, 1, 1, 1, 1};
  std::vector<BootstrapYear> more{{1977, "A/b1977.txt", {row, row, row, row}}};
  std::vector<std::string> notes;
  take_counted(r, more, notes);
  EXPECT_EQ(more[0].replications.size(), 3u);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0],
            "A/b1977.txt: replications 4 to 4 are not counted by A/run_2.json (written after its "
            "last update) and are left out");
  // Surplus rows are cut with a note, but 2 rows where the record counts 3 are an error, since
  // counted replications are missing.
  std::vector<BootstrapYear> fewer{{1977, "A/b1977.txt", {row, row}}};
  EXPECT_THROW(take_counted(r, fewer, notes), InputError);
  // The recorded digest is of the file holding exactly the counted rows, as the estimator writes
  // it: a later fourth row does not change it, an edited counted value does.
  RunRecord digested = r;
  digested.years[1977].bootstrap_sha256 =
      sha256_hex("3\t6\n1977\t1\t1\t1\t1\t1\t\n1977\t1\t1\t1\t1\t1\t\n1977\t1\t1\t1\t1\t1\t\n");
  std::vector<BootstrapYear> same{{1977, "A/b1977.txt", {row, row, row, row}}};
  take_counted(digested, same, notes);
  EXPECT_EQ(same[0].replications.size(), 3u);
  // Three rows, exactly as many as counted, so the count cannot reveal the change from 1 to 1.5;
  // the digest has to.
  std::vector<BootstrapYear> edited{{1977, "A/b1977.txt", {row, {1, 1, 1.5, 1, 1}, row}}};
  try {
    take_counted(digested, edited, notes);
    ADD_FAILURE() << "an edited file was taken";
  } catch (const InputError& e) {
    EXPECT_EQ(e.message().rfind("A/b1977.txt: not the bootstrap file that A/run_2.json counts", 0),
              0u)
        << e.message();
  }
}

TEST(RecordChecks, PoolingAppendsTheReplicationsOfTheSameYears) {
  const Levels one{1, 1, 1, 1, 1};
  const Levels two{2, 2, 2, 2, 2};
  std::vector<BootstrapYear> into{{1977, "A", {one}}};
  pool_replications(into, {{1977, "B", {two, two}}}, "B/run_2.json");
  ASSERT_EQ(into[0].replications.size(), 3u);
  // Index 2 is the second row of B: one row was there before and two were appended after it.
  EXPECT_EQ(into[0].replications[2][0], 2);
  // The year 1978 is not among the years already held, so it is refused rather than added as a new
  // year.
  EXPECT_THROW(pool_replications(into, {{1978, "C", {two}}}, "C/run_2.json"), InputError);
}

}  // namespace
