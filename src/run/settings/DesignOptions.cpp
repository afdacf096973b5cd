/*
 * Turns the survey design options into the design part of the run settings, in two stages. Each
 * option row carries a handler that checks its own value alone and stores it in s.design, so the
 * options may come in any order. resolve_design_options then judges the combination, and it has to
 * run after the handlers because it must know which options are absent. For replicate weights it
 * also writes the replication count into the ordinary bootstrap settings.
 */
#include "run/settings/DesignOptions.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "data/SurveyTable.h"
#include "foundation/Printable.h"
#include "foundation/RuntimeException.h"
#include "run/settings/WholeNumber.h"

namespace {

// Columns 0 to 19 are the model's; a design variable in one of them would also be a regressor.
constexpr int kFirstDesignColumn = survey::kMinimumColumns;
constexpr int kMostReplicates = 100000;

// The echoed value is cut to a printable prefix of 40, so that a long argument does not swamp the
// message.
std::string quoted(const char* option, std::string_view value) {
  return std::string(option) + " '" + printable_prefix(std::string(value), 40) + "'";
}

// The upper bound INT_MAX is what makes the narrowing cast at the end lossless. Whether the tables
// have such a column is not checked here.
int design_column(const char* option, const char* value) {
  long long column = 0;
  if (!parse_whole(value, kFirstDesignColumn, INT_MAX, column)) {
    throw RuntimeException(quoted(option, value) + ": expected a column number from " +
                           std::to_string(kFirstDesignColumn) +
                           " (columns 0 to 19 are read by the model)");
  }
  return static_cast<int>(column);
}

void apply_replicate_weights(const char* value, RunSettings& s) {
  const std::string_view text(value);
  const std::size_t colon = text.find(':');
  long long first = 0;
  long long count = 0;
  // The order of the tests matters. With no colon, colon + 1 would wrap round to 0 and the whole
  // text would be read as N, and the sum means something only once both numbers are parsed. It is
  // formed in long long: 2147483647:2 would end at column 2147483648 and is refused.
  if (colon == std::string_view::npos ||
      !parse_whole(text.substr(0, colon), kFirstDesignColumn, INT_MAX, first) ||
      !parse_whole(text.substr(colon + 1), 2, kMostReplicates, count) ||
      first + count - 1 > INT_MAX) {
    throw RuntimeException(quoted("-repweights", text) + ": expected C:N, the first column C (" +
                           std::to_string(kFirstDesignColumn) +
                           " or later) of N replicate weights, N from 2 to " +
                           std::to_string(kMostReplicates));
  }
  s.design.replicate_weights = ReplicateColumns{static_cast<int>(first), static_cast<int>(count)};
}

// The variance is built in a local and stored at the end, so a refused value leaves the settings
// as they were and nothing of an earlier value, such as its fay, is carried over.
void apply_replicate_variance(const char* value, RunSettings& s) {
  const std::string_view text(value);
  ReplicateVariance v;
  if (text == "bootstrap") {
    v.formula = VarianceFormula::bootstrap;
  } else if (text == "sdr") {
    v.formula = VarianceFormula::successive_difference;
  } else if (text == "jk1") {
    v.formula = VarianceFormula::jackknife1;
  } else if (text == "brr") {
    // The size test sends a bare "fay:" on to the general message below.
    v.formula = VarianceFormula::brr;
  } else if (text.substr(0, 4) == "fay:" && text.size() > 4) {
    // Fay's coefficient as a decimal fraction, e.g. fay:0.5.
    const std::string_view rho = text.substr(4);
    double fay = -1;
    const auto [end, fault] = std::from_chars(rho.data(), rho.data() + rho.size(), fay);
    // from_chars stops at the first character it cannot use, so the test of end refuses trailing
    // text such as 0.5x. The range is a negated conjunction so that a parsed "nan" fails it too.
    // fay:1 is refused, and fay:0 stores the same variance as brr.
    if (fault != std::errc() || end != rho.data() + rho.size() || !(fay >= 0 && fay < 1)) {
      throw RuntimeException(quoted("-repvariance", text) +
                             ": Fay's coefficient must be a number from 0 up to (not including) 1");
    }
    v.formula = VarianceFormula::brr;
    v.fay = fay;
  } else {
    throw RuntimeException(quoted("-repvariance", text) +
                           ": expected bootstrap, sdr (successive difference), jk1 (jackknife), "
                           "brr or fay:RHO (BRR with Fay's coefficient RHO)");
  }
  s.design.replicate_variance = v;
}

std::string replicate_option(const ReplicateColumns& r) {
  return "-repweights " + std::to_string(r.first) + ":" + std::to_string(r.count);
}

}  // namespace

std::vector<RunOption> design_options() {
  return {
      {"-cluster", "C",
       "bootstrap by cluster: rows with the same code in column C (20 or later) share one draw",
       [](const char* v, RunSettings& s) {
         s.design.cluster_column = design_column("-cluster", v);
       }},
      {"-strata", "S",
       "draw the clusters within the strata of column S and keep each stratum's share of the "
       "weight",
       [](const char* v, RunSettings& s) { s.design.strata_column = design_column("-strata", v); }},
      {"-repweights", "C:N",
       "replication r weighs the rows with replicate weight r, columns C to C+N-1 (no draws)",
       apply_replicate_weights},
      {"-repvariance", "F",
       "variance formula of the replicate weights: bootstrap, sdr, jk1, brr or fay:RHO",
       apply_replicate_variance},
  };
}

// The checks build on each other, and the settings are changed only after the last check on
// replicate weights has passed.
void resolve_design_options(RunSettings& s) {
  SurveyDesign& d = s.design;
  if (d.cluster_column && d.strata_column && *d.cluster_column == *d.strata_column) {
    throw BadCommandLine("-cluster " + std::to_string(*d.cluster_column) + " and -strata " +
                         std::to_string(*d.strata_column) +
                         " name the same column: every stratum would hold a single cluster, and "
                         "a design without two clusters in a stratum has no variance to measure");
  }
  if (d.replicate_variance && !d.replicate_weights) {
    throw BadCommandLine(
        "-repvariance names the variance formula of replicate weights, but "
        "-repweights is not given");
  }
  if (d.replicate_weights) {
    const ReplicateColumns& r = *d.replicate_weights;
    if (!d.replicate_variance) {
      throw BadCommandLine(replicate_option(r) +
                           " needs -repvariance: bootstrap, sdr, jk1, brr or fay:RHO, as the "
                           "survey's documentation gives for its replicate weights");
    }
    // Past this test neither -cluster nor -strata is set, so the last check of the function cannot
    // fire for replicate weights.
    if (d.resamples_design()) {
      throw BadCommandLine(replicate_option(r) +
                           " replaces the bootstrap draws; -cluster and -strata resample the "
                           "draws and cannot be used with it");
    }
    if (!s.weights_column) {
      throw BadCommandLine(replicate_option(r) +
                           " needs -weights C: the point estimate uses the full-sample survey "
                           "weight");
    }
    // Both ends count: -repweights 30:80 covers columns 30 to 109, so -weights 109 is refused and
    // -weights 110 passes.
    if (*s.weights_column >= r.first && *s.weights_column <= r.last()) {
      throw BadCommandLine("-weights " + std::to_string(*s.weights_column) +
                           " lies among the replicate weights of " + replicate_option(r) +
                           " (columns " + std::to_string(r.first) + " to " +
                           std::to_string(r.last()) + ")");
    }
    // s.bootstrap is false by default, so its value alone cannot tell an explicit -bootstrap 0
    // from an absent option; the list of given options decides.
    if (option_given(s, {"-bootstrap"}) && !s.bootstrap) {
      throw BadCommandLine(replicate_option(r) + " runs " + std::to_string(r.count) +
                           " replications per year; -bootstrap 0 contradicts it");
    }
    // The default of 500 iterations would contradict a count of 80, so the two are compared only
    // when the option was given.
    if (option_given(s, {"-iterations", "-iter"}) && s.iterations != r.count) {
      throw BadCommandLine(
          replicate_option(r) + " gives " + std::to_string(r.count) +
          " replications per year; -iterations " + option_value(s, {"-iterations", "-iter"}) +
          " contradicts it (leave it out or give " + std::to_string(r.count) + ")");
    }
    // One iteration for each weight column: 30:80 leaves 80 iterations in place of the default
    // 500.
    s.bootstrap = true;
    s.iterations = r.count;
  }
  // The bootstrap is off by default, so a cluster or strata column without -bootstrap 1 ends here.
  // When both are given the message names -cluster.
  if (d.resamples_design() && !s.bootstrap) {
    throw BadCommandLine(std::string(d.cluster_column ? "-cluster" : "-strata") +
                         " shapes the bootstrap draws and needs -bootstrap 1");
  }
}
