// Coverage tables of one setting of the coverage suite (bench/coverage/run.sh writes the manifest
// it reads): per component, the bias of the point estimate over the samples in units of its
// spread, the ratio of the mean bootstrap standard error to that spread, and for every interval
// kind of the report the share of bootstrapped samples whose 95% interval covers the truth, with
// its Monte Carlo standard error sqrt(p (1 - p) / N). The intervals are the report's own
// (summarise_draws), so the table measures what the report prints.
//
//   earndecomp-coverage-summary MANIFEST [--iter R] [--unflagged] [--records DIR]
//
// MANIFEST lines: "setting TEXT", "truth RESULTS_TABLE", "sample RESULTS_TABLE [BOOTSTRAP_FILE]".
// The truth is the mean point estimate of the truth tables. --iter R uses the first R
// replications of every bootstrap file (those of a run with R replications: the stream is the
// same), so one set of runs also shows how the coverage changes with fewer replications.
// A sample is flagged when its run record (run_<gender>.json beside the results table, or in the
// sample's folder DIR with --records DIR) flags its counterfactuals as extrapolating the base
// year's hours model; the table counts them, and --unflagged leaves them out of every figure.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "data/LoadData.h"
#include "foundation/IOException.h"
#include "report/statistics/BootstrapStatistics.h"
#include "report/statistics/Decomposition.h"

namespace {

struct Sample {
  bool flagged = false;
  Quantities point{};
  std::vector<Quantities> draws;  // empty when the sample was not bootstrapped
};

// The first data row of a results table or every row of a bootstrap file, as levels.
std::vector<Levels> read_levels(const std::string& file) {
  const Matrix table = LoadData().LoadTxt(file);
  std::vector<Levels> rows;
  for (int i = 0; i < table.rows(); ++i) {
    Levels levels{};
    for (int k = 0; k < 5; ++k) levels[k] = table(i, 1 + k);
    rows.push_back(levels);
  }
  return rows;
}

constexpr int kComponents[] = {kTotalChange,   kParticipation, kHours,
                               kWageStructure, kComposition,   kHoursDistribution};
constexpr const char* kComponentNames[] = {"total r1−r5",       "participation r1−r2",
                                           "hours r2−r3",       "wage structure r3−r4",
                                           "composition r4−r5", "hours distribution r1−r3"};
constexpr IntervalKind kKinds[] = {IntervalKind::kPercentile, IntervalKind::kBasic,
                                   IntervalKind::kNormal, IntervalKind::kBiasCorrected};

double mean(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += x;
  return s / static_cast<double>(v.size());
}

double sd(const std::vector<double>& v) {
  const double m = mean(v);
  double s = 0.0;
  for (double x : v) s += (x - m) * (x - m);
  return std::sqrt(s / static_cast<double>(v.size() - 1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: earndecomp-coverage-summary MANIFEST [--iter R]\n";
    return 2;
  }
  int iterations = 0;
  bool unflagged = false;
  std::string records;
  for (int a = 2; a < argc; ++a) {
    const std::string option = argv[a];
    if (option == "--iter" && a + 1 < argc) {
      iterations = std::stoi(argv[++a]);
    } else if (option == "--records" && a + 1 < argc) {
      records = argv[++a];
    } else if (option == "--unflagged") {
      unflagged = true;
    } else {
      std::cerr << "unknown argument: " << option << "\n";
      return 2;
    }
  }
  std::ifstream manifest(argv[1]);
  if (!manifest) {
    std::cerr << "File not found: " << argv[1] << "\n";
    return 1;
  }
  std::string setting;
  std::vector<Quantities> truths;
  std::vector<Sample> samples;
  int missing = 0;
  std::string line;
  try {
    while (std::getline(manifest, line)) {
      std::istringstream words(line);
      std::string kind, results, boot;
      words >> kind;
      if (kind == "setting") {
        std::getline(words, setting);
        continue;
      }
      words >> results >> boot;
      if (!std::ifstream(results) || (!boot.empty() && !std::ifstream(boot))) {
        ++missing;
        continue;
      }
      const Quantities point = decompose(read_levels(results).at(0));
      if (kind == "truth") {
        truths.push_back(point);
        continue;
      }
      Sample s;
      s.point = point;
      // The record beside the results table, or in the sample's folder `records`.
      const std::string run_dir = results.substr(0, results.rfind('/'));
      const std::string sample_dir = run_dir.substr(0, run_dir.rfind('/'));
      const std::string gender = results.substr(results.size() - 6, 1);  // ..._<g>_.txt
      std::ifstream record((records.empty() ? run_dir : sample_dir + "/" + records) + "/run_" +
                           gender + ".json");
      const std::string text((std::istreambuf_iterator<char>(record)),
                             std::istreambuf_iterator<char>());
      s.flagged = text.find("extrapolate the base year") != std::string::npos;
      if (s.flagged && unflagged) continue;
      if (!boot.empty()) {
        std::vector<Levels> rows = read_levels(boot);
        if (iterations > 0 && static_cast<int>(rows.size()) > iterations) rows.resize(iterations);
        for (const Levels& levels : rows) s.draws.push_back(decompose(levels));
      }
      samples.push_back(std::move(s));
    }
  } catch (const IOException& e) {
    std::cerr << "Error: cannot read " << e.file_name() << "\n";
    return 1;
  }
  if (truths.empty() || samples.size() < 2) {
    std::cerr << "Error: " << argv[1] << ": no truth or fewer than two samples on file\n";
    return 1;
  }
  int booted = 0, replications = 0, flagged = 0;
  for (const Sample& s : samples) {
    if (s.flagged) ++flagged;
    if (!s.draws.empty()) {
      ++booted;
      replications = static_cast<int>(s.draws.size());
    }
  }
  std::printf(
      "Setting:%s; %zu samples, %d of them bootstrapped with %d replications; truth: mean "
      "of %zu large samples%s; %s\n\n",
      setting.c_str(), samples.size(), booted, replications, truths.size(),
      missing > 0 ? " (some runs not on file yet)" : "",
      unflagged ? "samples flagged for extrapolation left out"
                : (std::to_string(flagged) + " of them flagged for extrapolation").c_str());
  const double mc_se = std::sqrt(0.95 * 0.05 / booted);
  std::printf(
      "| component | truth | bias/SD | boot bias/SD | SD | boot SE / SD | percentile | basic | "
      "normal | bias-corrected |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (std::size_t c = 0; c < std::size(kComponents); ++c) {
    const int q = kComponents[c];
    std::vector<double> truth, estimates, ses, biases;
    for (const Quantities& t : truths) truth.push_back(t[q]);
    const double theta = mean(truth);
    for (const Sample& s : samples) estimates.push_back(s.point[q]);
    const double spread = sd(estimates);
    int covered[std::size(kKinds)] = {};
    for (const Sample& s : samples) {
      if (s.draws.empty()) continue;
      std::vector<double> draws;
      for (const Quantities& d : s.draws) draws.push_back(d[q]);
      for (std::size_t k = 0; k < std::size(kKinds); ++k) {
        const Summary summary = summarise_draws(draws, s.point[q], kKinds[k]);
        if (k == 0) ses.push_back(summary.se);
        if (k == 0) biases.push_back(summary.bias);
        if (summary.ci_low <= theta && theta <= summary.ci_high) ++covered[k];
      }
    }
    double ratio = 0.0;
    for (double se : ses) ratio += se * se;
    ratio = std::sqrt(ratio / static_cast<double>(ses.size())) / spread;
    std::printf("| %s | %.4g | %+.2f | %+.2f | %.3g | %.2f |", kComponentNames[c], theta,
                (mean(estimates) - theta) / spread, mean(biases) / spread, spread, ratio);
    for (std::size_t k = 0; k < std::size(kKinds); ++k) {
      const double p = static_cast<double>(covered[k]) / booted;
      std::printf(" %.3f (%.3f) |", p, std::sqrt(p * (1.0 - p) / booted));
    }
    std::printf("\n");
  }
  std::printf(
      "\nCoverage of the truth by the 95%% interval (Monte Carlo SE in parentheses, "
      "sqrt(p(1-p)/N), N = %d; %.3f at p = 0.95). bias/SD: (mean estimate − truth) / SD "
      "over the %zu samples; boot bias/SD: mean bootstrap bias (mean of the replications − "
      "estimate) over SD; boot SE / SD: root mean bootstrap variance over SD.\n",
      booted, mc_se, samples.size());
  return 0;
}
