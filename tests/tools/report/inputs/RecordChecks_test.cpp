#include "report/inputs/RecordChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/InputError.h"
#include "foundation/Sha256.h"

namespace {

// A bootstrap run's record; `settings` and `top` add fields to its settings and its top level.
RunRecord bootstrap_record(const std::string& path, long long seed, int iterations,
                           const std::string& settings = "", const std::string& top = "") {
  return report_record(
      R"({"settings": {"gender": 2, "base_year": 1976, "start_year": 1977, "end_year": 1977,
                       "bootstrap": true, "iterations": )" +
          std::to_string(iterations) + R"(, "seed": )" + std::to_string(seed) +
          R"(, "weights_column": null, "wage_weights": true, "group_size": 2)" +
          (settings.empty() ? "" : ", " + settings) + R"(},
          "inputs": [{"year": 1976, "sha256": "aaaa"}, {"year": 1977, "sha256": "bbbb"}],
          "outputs": {"bootstrap": {"1977": "b1977.txt"}},
          "years": [{"year": 1977, "bootstrap": {"replications": 3}}])" +
          (top.empty() ? "" : ", " + top) + "}",
      path);
}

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
  EXPECT_NE(message_of(require_poolable, a, bootstrap_record("C/run_2.json", 5489, 300))
                .find("record the same seed 5489"),
            std::string::npos);
  b.weights_column = 20;
  b.inputs[1].sha256 = "cccc";  // 1977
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

// Settings that no single record describes when two records of them are joined or pooled: each
// is refused by name. `join`: also between a point run's record and a bootstrap run's (the design
// of the replications is not, since a point run cannot name it).
TEST(RecordChecks, EverySettingOfTheEstimatesOrTheReplicationsIsCompared) {
  struct Case {
    const char* settings;  // JSON fields added to the second record's settings
    const char* top;       // JSON fields added to the second record's top level
    const char* difference;
    bool join;
  };
  const Case cases[] = {
      {R"("order": 2)", "", "order of the chain forward and reverse", true},
      {R"("detail": 1)", "", "detailed decomposition off and on (-detail 1)", true},
      {R"("integrate": 1)", "", "PIT values drawn and integrated", true},
      {"", R"("pit_values": {"mode": "integrated"})", "PIT values drawn and integrated", true},
      {R"("cluster_column": 20)", "", "cluster column none and 20", false},
      {R"("cluster_column": 20, "strata_column": 21)", "",
       "cluster column none and 20; stratum column none and 21", false},
  };
  const RunRecord a = bootstrap_record("A/run_2.json", 5489, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.difference);
    const RunRecord b = bootstrap_record("B/run_2.json", 77, 8, c.settings, c.top);
    EXPECT_EQ(message_of(require_poolable, a, b),
              std::string("A/run_2.json and B/run_2.json describe bootstrap runs of different "
                          "settings (") +
                  c.difference + "): only runs that differ in their seed alone can be pooled");
    // Of two bootstrap runs every difference is refused; of a point run only those of the
    // estimates.
    EXPECT_NE(message_of(require_same_estimates, a, b), "");
    RunRecord point = b;
    point.bootstrap = false;
    EXPECT_EQ(message_of(require_same_estimates, a, point).empty(), !c.join);
  }
  // Replicate weights are the survey's fixed replicates: another run repeats them, whatever its
  // seed, and two designs of them are not one run's.
  const RunRecord brr = bootstrap_record("R/run_2.json", 77, 4,
                                         R"("replicate_weights": {"first_column": 23, "count": 4},
         "replicate_variance": {"formula": "brr", "fay": 0.5})");
  EXPECT_EQ(message_of(require_poolable, a, brr),
            "R/run_2.json describes a run with the survey's replicate weights, which are fixed, "
            "not drawn: another run gives the same replicates again, and pooling would count each "
            "twice");
  RunRecord sdr = brr;
  sdr.path = "S/run_2.json";
  sdr.replicate_variance = "successive_difference";
  sdr.replicate_fay.reset();
  sdr.replicate_count = 16;
  EXPECT_EQ(message_of(require_same_estimates, brr, sdr),
            "R/run_2.json and S/run_2.json describe runs whose estimates differ (replicate weights "
            "4 from column 23 and 16 from column 23; replicate variance balanced repeated "
            "replication with Fay's coefficient 0.5 (1/(N(1-rho)^2)) and successive difference "
            "(4/N)): their files cannot be joined in one report; report each run by itself");
}

// The run of the other order (--other-order) is of the same study: it differs in its order, and
// its replications, paired by number with the reported run's, are the same draws.
TEST(RecordChecks, TheOtherOrdersRunDiffersInItsOrderAlone) {
  const RunRecord forward = bootstrap_record("F/run_2.json", 5489, 8, R"("detail": 1)");
  EXPECT_EQ(message_of(require_other_order, forward,
                       bootstrap_record("R/run_2.json", 5489, 8, R"("order": 2)")),
            "");
  EXPECT_EQ(message_of(require_other_order, forward,
                       bootstrap_record("R/run_2.json", 77, 8, R"("order": 2, "group_size": 1)")),
            "F/run_2.json and R/run_2.json describe runs that differ in more than the order of "
            "the chain (group size 2 and 1; seed 5489 and 77): the orders can be compared only "
            "between runs of the same study");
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
  EXPECT_EQ(into[0].replications[2][0], 2);
  EXPECT_THROW(pool_replications(into, {{1978, "C", {two}}}, "C/run_2.json"), InputError);
}

}  // namespace
