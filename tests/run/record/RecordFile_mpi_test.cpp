// The run record of a bootstrap year whose year table has two identical regressor columns:
// the wage regression's cross-products cannot be inverted ("singular"), most threshold logits'
// starting matrices neither ("reached line 242"), and from the identity start some of those fits
// end on the iteration limit. The record must hold every field, flag the year with the reasons,
// and the replication without draws must send its fall-back lines to the diagnostics stream.
#include <gtest/gtest.h>
#include <mpi.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "data/LoadData.h"
#include "data/ResultRows.h"
#include "data/SurveyTable.h"
#include "foundation/Sha256.h"
#include "run/analysis/DoAnalysis.h"
#include "run/record/RecordFile.h"
#include "run/settings/OutputFiles.h"
#include "support/RawTable.h"
#include "support/SharedTemporaryFolder.h"
#include "support/World.h"

namespace {

using json = nlohmann::ordered_json;

std::size_t count_of(const std::string& text, const std::string& line) {
  std::size_t n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
    ++n;
  }
  return n;
}

// The keys of an object, in order.
std::vector<std::string> keys_of(const json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST(RecordFile, FailedFitsAndSingularRegressionAreRecordedAndFlagged) {
  const ProcessGroup group = world();
  const Matrix year = working_hours_table(400, 41, true);
  const Matrix base = working_hours_table(380, 42, false);
  RunSettings settings;
  settings.start_year = 2001;
  settings.end_year = 2001;
  settings.base_year = 2000;
  settings.bootstrap = true;
  settings.iterations = 2;
  settings.directory = "/data/";
  // The unweighted wage regression: LAPACK reports the identical columns as an exactly zero pivot
  // there in every replication, while with rows scaled by the bootstrap weights' roots the
  // factorisation can leave a rounding residue instead, so the count of singular fits would
  // depend on the draws.
  settings.wage_weights = false;

  const SharedTemporaryFolder folder("earndecomp-record");
  settings.output_directory = folder.path().string();
  const std::string path = settings.output_directory + "/run_2.json";

  RecordFile record(path, settings, {"earndecomp", "-bootstrap", "1"}, {group.size, group.size, 1});
  record.add_input({2000, "/data/base.txt", 10, std::string(64, 'a'), base.rows(), base.cols()});
  record.add_input({2001, "/data/year.txt", 12, std::string(64, 'b'), year.rows(), year.cols()});
  record.add_input({2000, "/data/base.txt", 10, std::string(64, 'a'), base.rows(), base.cols()});
  std::ostringstream out, diagnostics;
  std::mt19937 engine(5489);
  std::vector<ResultRow> bootstrap_rows;
  const YearAnalysis analysis =
      do_analysis(year, base, settings, 2001, engine, group, out, diagnostics,
                  [&](const Replication& r, bool bootstrap) {
                    if (!bootstrap) {
                      record.set_point_estimate(2001, r);
                      return;
                    }
                    record.set_bootstrap_file(2001, survey::bootstrap_file_name(2, 2001));
                    record.add_bootstrap_replication(2001, r);
                    // The bootstrap file as the run's keeper writes it.
                    if (group.rank == 0) {
                      bootstrap_rows.push_back(r.row);
                      save_result_rows(output_path(settings, survey::bootstrap_file_name(2, 2001)),
                                       bootstrap_rows);
                    }
                  });
  record.set_results_file("results_noboot_2_.txt");
  record.finish(true);

  // Every process prints "reached line 242" for every logit that starts from the identity;
  // "singular" comes from process 0, which fits the regression.
  const SideDiagnostics& point_year = analysis.point.year;
  EXPECT_GT(point_year.singular_starts, 0);
  EXPECT_EQ(count_of(diagnostics.str(), "reached line 242\n"),
            static_cast<std::size_t>(point_year.singular_starts));
  EXPECT_EQ(analysis.point.base.singular_starts, 0);

  if (group.rank == 0) {
    EXPECT_EQ(point_year.singular, 1);
    EXPECT_EQ(analysis.point.base.singular, 0);
    EXPECT_EQ(count_of(diagnostics.str(), "singular\n"), 1u);
    EXPECT_EQ(count_of(out.str(), "singular\n"), 2u);  // one per bootstrap replication

    record.save();
    std::ifstream in(path);
    const json j = json::parse(in);  // throws when the file is not JSON
    EXPECT_EQ(keys_of(j),
              (std::vector<std::string>{"format", "format_version", "program", "command_line",
                                        "settings", "weighting", "units", "layout", "inputs",
                                        "outputs", "started", "finished", "status", "years"}));
    EXPECT_EQ(j["format"], "earndecomp-run-record");
    EXPECT_EQ(j["program"]["name"], "earndecomp");
    EXPECT_FALSE(j["program"]["version"].get<std::string>().empty());
    EXPECT_EQ(j["command_line"], json({"earndecomp", "-bootstrap", "1"}));
    EXPECT_EQ(
        keys_of(j["settings"]),
        (std::vector<std::string>{"data_directory", "gender", "start_year", "end_year", "base_year",
                                  "bootstrap", "iterations", "seed", "weights_column",
                                  "wage_weights", "group_size", "output_directory"}));
    EXPECT_EQ(j["settings"]["output_directory"], settings.output_directory);
    EXPECT_EQ(j["layout"]["world_size"], group.size);
    EXPECT_EQ(j["weighting"]["bootstrap_weights"], "exponential (-ln u), Bayesian bootstrap");
    ASSERT_EQ(j["inputs"].size(), 2u);  // the base table once
    EXPECT_EQ(j["inputs"][1]["rows"], year.rows());
    EXPECT_EQ(j["outputs"]["bootstrap"]["2001"], "intermediate_file_bootstrap2001.txt");
    EXPECT_EQ(j["status"], "finished");

    ASSERT_EQ(j["years"].size(), 1u);
    const json& y = j["years"][0];
    EXPECT_EQ(y["year"], 2001);
    EXPECT_TRUE(y["flagged"].get<bool>());
    const std::vector<std::string> flags = y["flags"];
    EXPECT_NE(std::find(flags.begin(), flags.end(), "singular wage regression (year side)"),
              flags.end());
    const auto has_flag = [&flags](const std::string& reason) {
      return std::find(flags.begin(), flags.end(), reason) != flags.end();
    };
    EXPECT_TRUE(
        has_flag("bootstrap: 2 of 2 replications with a fit not strongly converged or a singular "
                 "regression"));
    // A singular regression leaves its estimates nan, which is flagged on its own.
    EXPECT_TRUE(
        has_flag("bootstrap: 2 of 2 replications with an estimate that is not finite "
                 "(nan or inf)"));
    EXPECT_TRUE(has_flag("point estimate not finite (r1 = nan, r2 = nan, r3 = nan)"))
        << testing::PrintToString(flags);
    const json& sides = y["sides"];
    EXPECT_EQ(sides["year"]["rows"], year.rows());
    EXPECT_EQ(sides["year"]["K"], 9);
    EXPECT_EQ(sides["year"]["M"], 3);
    EXPECT_EQ(sides["base"]["selected_rows"], analysis.point.base.selected_rows);

    // Each threshold logit of the point estimate, and a flag for each one that did not converge
    // strongly: here at least one stops on the iteration limit.
    const json& fits = y["point_estimate"]["fits"]["year"];
    ASSERT_EQ(fits.size(), 9u);
    int not_strong = 0, at_limit = 0;
    for (std::size_t m = 0; m < fits.size(); ++m) {
      EXPECT_EQ(keys_of(fits[m]), (std::vector<std::string>{"threshold", "iterations", "outcome",
                                                            "log_likelihood", "rows_below"}));
      // The rows of the logit's outcome "hours < m", counted from the table.
      int below = 0;
      for (int i = 0; i < year.rows(); ++i) below += survey::hours(year.row(i)) < double(m + 1);
      EXPECT_EQ(fits[m]["rows_below"], below);
      EXPECT_EQ(fits[m]["threshold"], m + 1);
      EXPECT_LE(fits[m]["iterations"].get<int>(), 51);
      EXPECT_LT(fits[m]["log_likelihood"].get<double>(), 0.0);
      if (fits[m]["outcome"] != "strong") ++not_strong;
      if (fits[m]["outcome"] == "limit") {
        ++at_limit;
        EXPECT_EQ(fits[m]["iterations"], 50);
        const std::string reason =
            "threshold logit " + std::to_string(m + 1) + " of the year side: iteration limit";
        EXPECT_NE(std::find(flags.begin(), flags.end(), reason), flags.end()) << reason;
      }
    }
    EXPECT_GE(at_limit, 1);

    // The samples as the point estimate saw them (no survey weights: every weight 1), and the
    // wage equation: one name per coefficient; the singular regression's coefficients are null.
    const json& sample = y["point_estimate"]["sample"]["year"];
    EXPECT_EQ(sample["weighted_rows"], year.rows());
    EXPECT_EQ(sample["weighted_selected_rows"], analysis.point.year.selected_rows);
    EXPECT_EQ(sample["participation_rate"].get<double>(),
              double(analysis.point.year.selected_rows) / year.rows());
    const json& wage = y["point_estimate"]["wage_equation"];
    EXPECT_EQ(wage["regressors"].size(), wage["year"].size());
    EXPECT_EQ(wage["regressors"].size(), wage["base"].size());
    EXPECT_EQ(wage["regressors"][0], "constant");
    EXPECT_TRUE(wage["year"][0].is_null());
    EXPECT_TRUE(wage["base"][0].is_number());
    for (const json& fit : y["point_estimate"]["fits"]["base"]) {
      if (fit["outcome"] != "strong") ++not_strong;
    }
    // One flag per fit that did not converge strongly, the singular regression, the point
    // estimate's nan, and the bootstrap's two.
    EXPECT_EQ(flags.size(), static_cast<std::size_t>(not_strong) + 4);
    EXPECT_EQ(y["point_estimate"]["singular_starts"], point_year.singular_starts);
    EXPECT_EQ(y["point_estimate"]["singular"], 1);

    const json& boot = y["bootstrap"];
    EXPECT_EQ(boot["replications"], 2);
    long fitted = 0;
    for (const auto& [name, count] : boot["outcomes"].items()) fitted += count.get<long>();
    EXPECT_EQ(fitted, 2 * (9 + analysis.point.base.K));
    EXPECT_EQ(boot["singular"], 2);
    EXPECT_EQ(boot["flagged_replications"], 2);
    EXPECT_EQ(boot["nonfinite_replications"], 2);
    // The digest of the bootstrap file as written, the one a resumed run demands.
    EXPECT_EQ(boot["bootstrap_file_sha256"],
              sha256_hex(LoadData::ReadFile(
                  output_path(settings, "intermediate_file_bootstrap2001.txt"))));
    EXPECT_EQ(boot["singular_starts"], analysis.bootstrap[0].year.singular_starts +
                                           analysis.bootstrap[1].year.singular_starts);
  }
}

}  // namespace
