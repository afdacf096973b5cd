// Threshold logits of the same rows fitted side by side give, fit for fit, the bits of the same
// fits one after another: coefficients, iteration counts, outcomes, log-likelihoods and the
// fall-back lines they write.
#include "models/LogitBatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "models/Logit.h"
#include "support/Bits.h"
#include "support/SimulatedLogit.h"

namespace {

const ProcessGroup kAlone{0, 1, {}};

// Rows of a hours-like outcome: a latent index plus noise, cut into whole hours 0..9, so that the
// thresholds "hours < m" give logits from rare to common outcomes.
struct ThresholdSample {
  LogitSample rows;
  std::vector<int> hours;
};

ThresholdSample threshold_sample(int n, int K, unsigned seed) {
  ThresholdSample t{simulate_logit(n, Vector(static_cast<std::size_t>(K), 0.4), seed),
                    std::vector<int>(static_cast<std::size_t>(n))};
  std::mt19937 engine(seed + 1);
  std::normal_distribution<double> noise(0.0, 1.5);
  for (int i = 0; i < n; ++i) {
    double index = 0.0;
    for (int j = 0; j < K; ++j) index += t.rows.x(i, j) * (0.3 + 0.2 * j);
    t.hours[i] =
        std::max(0, std::min(9, static_cast<int>(std::floor(4.5 + index + noise(engine)))));
  }
  return t;
}

struct Fitted {
  std::vector<Vector> betas;
  std::vector<LogitFit> fits;
  std::string lines;
  int singular_starts = 0;
};

// With `packed`, the fits read the same rows packed (PackedRows.h) instead of the matrix.
Fitted fit_thresholds(const ThresholdSample& t, int thresholds, bool side_by_side,
                      const PackedRows* packed = nullptr) {
  Fitted f{std::vector<Vector>(thresholds), std::vector<LogitFit>(thresholds), "", 0};
  std::ostringstream lines;
  FitEvents events(lines);
  const int n = t.rows.size();
  const auto fit_one = [&](int member, LogitBatch* batch) {
    std::vector<bool> below(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) below[i] = t.hours[i] < member + 1;
    const Logit logit = packed != nullptr
                            ? Logit(below, *packed, t.rows.w.data(), n, t.rows.x.cols(), kAlone,
                                    false, n, &events, batch, member)
                            : Logit(below, t.rows.x, t.rows.w.data(), n, t.rows.x.cols(), kAlone,
                                    false, n, &events, batch, member);
    f.betas[member] = logit.GetBeta();
    f.fits[member] = logit.fit();
  };
  if (side_by_side) {
    LogitBatch batch(thresholds);
    batch.run([&](int member) { fit_one(member, &batch); });
  } else {
    for (int m = 0; m < thresholds; ++m) fit_one(m, nullptr);
  }
  f.lines = lines.str();
  f.singular_starts = events.singular_start_count();
  return f;
}

// The same fits side by side, and on packed rows (formed a stretch at a time) either way.
TEST(LogitBatch, SideBySideFitsAreTheFitsOneAfterAnother) {
  struct Case {
    const char* name;
    int n;
    int K;
    int thresholds;
    bool zero_column;  // a regressor that is 0 in every row: every start falls back
  };
  const Case cases[] = {
      {"one fit", 500, 4, 1, false},
      {"nine thresholds, rows beyond one stretch", 3001, 7, 9, false},
      {"thresholds that never or always hold", 800, 5, 12, false},
      {"every start falls back to the identity", 1200, 5, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThresholdSample t = threshold_sample(c.n, c.K, 3 + c.n);
    if (c.zero_column) {
      for (int i = 0; i < c.n; ++i) t.rows.x(i, c.K - 1) = 0.0;
    }
    PackedRows packed(c.K, std::vector<int>(static_cast<std::size_t>(c.K), 0));
    for (int i = 0; i < c.n; ++i) packed.add_row(t.rows.x.row(i));
    packed.seal();
    const Fitted alone = fit_thresholds(t, c.thresholds, false);
    // Side by side on the matrix, and on the packed rows one after another and side by side.
    for (const auto& [how, other] :
         {std::pair{"side by side", fit_thresholds(t, c.thresholds, true)},
          std::pair{"packed, one after another", fit_thresholds(t, c.thresholds, false, &packed)},
          std::pair{"packed, side by side", fit_thresholds(t, c.thresholds, true, &packed)}}) {
      SCOPED_TRACE(how);
      for (int m = 0; m < c.thresholds; ++m) {
        SCOPED_TRACE("threshold " + std::to_string(m + 1));
        EXPECT_TRUE(same_bits(other.betas[m], alone.betas[m]));
        EXPECT_EQ(other.fits[m].iterations, alone.fits[m].iterations);
        EXPECT_EQ(other.fits[m].outcome, alone.fits[m].outcome);
        EXPECT_TRUE(same_bits(other.fits[m].log_likelihood, alone.fits[m].log_likelihood));
      }
      EXPECT_EQ(other.lines, alone.lines);
      EXPECT_EQ(other.singular_starts, alone.singular_starts);
    }
    if (c.zero_column) {
      EXPECT_EQ(alone.singular_starts, c.thresholds);
    }
  }
}

// A fit that fails leaves the round: the others still get their evaluations and end, and the
// first failing member's exception comes out of run().
TEST(LogitBatch, AFailingFitEndsWithoutHoldingTheOthers) {
  const LogitSample s = simulate_logit(300, {0.2, -0.5, 0.7}, 5);
  std::vector<char> y(s.y.begin(), s.y.end());
  const LogitObservations obs{RowsView(s.x), y.data(), s.w.data(), s.size()};
  LogitBatch batch(4);
  std::vector<int> evaluations(4, 0);
  const auto fit = [&](int member) {
    Vector g;
    const Vector b{0.1 * member, 0.0, 0.0};
    for (int round = 0; round < 5; ++round) {
      if (member >= 2 && round == member - 1) {
        throw std::runtime_error("member " + std::to_string(member) + " fails");
      }
      batch.evaluate(member, obs, b, g);
      ++evaluations[member];
    }
  };
  try {
    batch.run(fit);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "member 2 fails");
  }
  EXPECT_EQ(evaluations, (std::vector<int>{5, 5, 1, 2}));
}

}  // namespace
