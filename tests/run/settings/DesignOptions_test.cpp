/*
 * Feeds command lines to the run argument parser and checks either the survey design settings they
 * produce or the exact sentence that refuses them. A shared helper turns each word list into an
 * outcome holding both, so a test first checks that the refusal is empty and then looks at the
 * settings. Accepted lines cover replicate weights, whose count sets the number of replications,
 * and clusters with strata, which go with the bootstrap. The refused ones are a table of word
 * lists and messages.
 */
#include "run/settings/DesignOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The settings a command line gives, or the reason it is refused.
struct Outcome {
  RunSettings settings;
  // Empty means the line was accepted, so tests compare it with "" before relying on the settings.
  std::string refused;
};

// Puts a program name in front, as in argv, so callers list only the options. Only BadCommandLine
// becomes a refusal; another exception escapes and fails the test. After a refusal the settings
// may hold whatever was stored before the throw.
Outcome parse(std::vector<const char*> words) {
  words.insert(words.begin(), "earndecomp");
  Outcome out;
  try {
    handle_run_arguments(static_cast<int>(words.size()), words.data(), out.settings);
  } catch (const BadCommandLine& e) {
    out.refused = e.message();
  }
  return out;
}

TEST(DesignOptions, ReplicateWeightsRunTheirReplicationsWithTheirFormula) {
  const Outcome o = parse({"-weights", "20", "-repweights", "21:160", "-repvariance", "sdr"});
  ASSERT_EQ(o.refused, "");
  EXPECT_TRUE(o.settings.bootstrap);
  // No -iterations is given: the 160 comes from the N of 21:160.
  EXPECT_EQ(o.settings.iterations, 160);
  // Asserted, not expected, because the next lines dereference the optional.
  ASSERT_TRUE(o.settings.design.replicate_weights);
  EXPECT_EQ(o.settings.design.replicate_weights->first, 21);
  // The last column is inclusive: 21 + 160 - 1 = 180.
  EXPECT_EQ(o.settings.design.replicate_weights->last(), 180);
  const ReplicateVariance v = *o.settings.design.replicate_variance;
  EXPECT_EQ(v.formula, VarianceFormula::successive_difference);
  EXPECT_DOUBLE_EQ(variance_factor(v, 160), 4.0 / 160);

  // -iterations that agrees is accepted, in any order.
  EXPECT_EQ(parse({"-iter", "80", "-repweights", "21:80", "-weights", "20", "-repvariance",
                   "fay:0.5", "-bootstrap", "1"})
                .refused,
            "");
  const Outcome fay = parse({"-weights", "20", "-repweights", "21:80", "-repvariance", "fay:0.5"});
  // Fay's factor is 1 / (N (1 - rho)^2): 80 * 0.5 * 0.5 = 20, hence 1/20.
  EXPECT_DOUBLE_EQ(variance_factor(*fay.settings.design.replicate_variance, 80), 1.0 / 20);
  const Outcome jk = parse({"-weights", "20", "-repweights", "21:10", "-repvariance", "jk1"});
  // The jackknife factor is (N - 1) / N, here 9/10.
  EXPECT_DOUBLE_EQ(variance_factor(*jk.settings.design.replicate_variance, 10), 0.9);
}

TEST(DesignOptions, ClustersAndStrataNeedTheBootstrap) {
  const Outcome o = parse({"-bootstrap", "1", "-cluster", "21", "-strata", "22"});
  ASSERT_EQ(o.refused, "");
  EXPECT_EQ(*o.settings.design.cluster_column, 21);
  EXPECT_EQ(*o.settings.design.strata_column, 22);
  // The line names no count, so this is the one a bootstrap run has without -iterations.
  EXPECT_EQ(o.settings.iterations, 500);
  // A column number is read as every other option's number is: a sign may stand before it.
  EXPECT_EQ(*parse({"-bootstrap", "1", "-cluster", "+21"}).settings.design.cluster_column, 21);
}

TEST(DesignOptions, ValuesAndCombinationsThatCannotBeRunAreRefusedWithTheReason) {
  struct Case {
    std::vector<const char*> words;
    const char* reason;
  };
  // A malformed value is reported ahead of a bad combination: "-repweights 21" alone also lacks
  // -weights and -repvariance, yet the message is about its form.
  const Case cases[] = {
      {{"-cluster", "5", "-bootstrap", "1"},
       "-cluster '5': expected a column number from 20 (columns 0 to 19 are read by the model)"},
      {{"-repweights", "21"},
       "-repweights '21': expected C:N, the first column C (20 or later) of N replicate weights, "
       "N from 2 to 100000"},
      {{"-repweights", "21:1"},
       "-repweights '21:1': expected C:N, the first column C (20 or later) of N replicate "
       "weights, N from 2 to 100000"},
      {{"-repvariance", "fay:1"},
       "-repvariance 'fay:1': Fay's coefficient must be a number from 0 up to (not including) 1"},
      {{"-repvariance", "jackknife"},
       "-repvariance 'jackknife': expected bootstrap, sdr (successive difference), jk1 "
       "(jackknife), brr or fay:RHO (BRR with Fay's coefficient RHO)"},
      {{"-cluster", "21"}, "-cluster shapes the bootstrap draws and needs -bootstrap 1"},
      {{"-strata", "21", "-bootstrap", "0"},
       "-strata shapes the bootstrap draws and needs -bootstrap 1"},
      {{"-repvariance", "sdr"},
       "-repvariance names the variance formula of replicate weights, but -repweights is not "
       "given"},
      {{"-weights", "20", "-repweights", "21:4"},
       "-repweights 21:4 needs -repvariance: bootstrap, sdr, jk1, brr or fay:RHO, as the "
       "survey's documentation gives for its replicate weights"},
      {{"-repweights", "21:4", "-repvariance", "sdr"},
       "-repweights 21:4 needs -weights C: the point estimate uses the full-sample survey "
       "weight"},
      {{"-weights", "22", "-repweights", "21:4", "-repvariance", "sdr"},
       "-weights 22 lies among the replicate weights of -repweights 21:4 (columns 21 to 24)"},
      {{"-weights", "20", "-repweights", "21:4", "-repvariance", "sdr", "-cluster", "30"},
       "-repweights 21:4 replaces the bootstrap draws; -cluster and -strata resample the draws "
       "and cannot be used with it"},
      {{"-weights", "20", "-repweights", "21:4", "-repvariance", "sdr", "-iterations", "500"},
       "-repweights 21:4 gives 4 replications per year; -iterations 500 contradicts it (leave it "
       "out or give 4)"},
      {{"-weights", "20", "-repweights", "21:4", "-repvariance", "sdr", "-bootstrap", "0"},
       "-repweights 21:4 runs 4 replications per year; -bootstrap 0 contradicts it"},
  };
  // The whole sentence is compared, so rewording a message means changing it here too. An accepted
  // line leaves the reason empty and fails.
  for (const Case& c : cases) EXPECT_EQ(parse(c.words).refused, c.reason);
}

}  // namespace
