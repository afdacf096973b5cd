// The row passes of the estimation steps over 2·10^5 rows (and 6000) shaped like one side of the
// estimator (Z rows of 45 entries, X rows of the first 40, 31 hours thresholds), one process: the
// plain reference loops against the fast kernels. First-step probabilities with the lower threshold
// of the PIT values; hours categories (about half the thresholds evaluated per row); the
// third step's design-row products of degree 1 for the rows that count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "estimation/EstimationKernels.h"

namespace {

constexpr int kRows = 200000;
constexpr int kZ = 45;
constexpr int kX = 40;
constexpr int kThresholds = 31;
constexpr int kDesign = 2 * kX;

struct Side {
  Matrix z{kRows, kZ};
  Matrix set{kThresholds, kZ};
  std::vector<int> category = std::vector<int>(kRows);
  Vector pit = Vector(kRows);
  Vector p = Vector(kRows);
  Vector b = Vector(kDesign);
  std::vector<unsigned char> counts = std::vector<unsigned char>(kRows);
  Vector hi = Vector(kRows);
  Vector lo = Vector(kRows);
  std::vector<int> out = std::vector<int>(kRows);
  Vector v = Vector(kRows);

  Side() {
    std::mt19937 engine(42);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < kRows; ++i) {
      for (int j = 0; j < kZ; ++j) {
        z(i, j) = j == 0 ? 1.0 : (j % 2 == 0 ? (u(engine) < 0.3 ? 1.0 : 0.0) : 2 * u(engine) - 1);
      }
      category[i] = static_cast<int>(u(engine) * kThresholds);
      pit[i] = u(engine);
      p[i] = u(engine);
      counts[i] = u(engine) < 0.8;
    }
    // Intercepts from -3 to 3: Lambda(z b_j) rises through (0, 1) with j.
    for (int j = 0; j < kThresholds; ++j) {
      set(j, 0) = -3.0 + 6.0 * j / (kThresholds - 1);
      for (int c = 1; c < kZ; ++c) set(j, c) = 0.1 * (u(engine) - 0.5);
    }
    for (int j = 0; j < kDesign; ++j) b[j] = u(engine) - 0.5;
  }
};

Side& side() {
  static Side s;
  return s;
}

// The rows a run covers: the first state.range(0) rows (2·10^5, or 6000 that stay in the caches).
int rows_of(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// Those rows of the Z matrix, the first `entries` entries of each read.
RowsView rows(const benchmark::State& state, int entries) {
  return RowsView(side().z).slice(0, rows_of(state)).leading(entries);
}

void items(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * rows_of(state));
}

void BM_ThresholdProbabilities_Plain(benchmark::State& state) {
  Side& s = side();
  for (auto _ : state) {
    reference::threshold_probabilities(rows(state, kZ), s.category.data(), s.set, s.hi.data(),
                                       s.lo.data());
    benchmark::ClobberMemory();
  }
  items(state);
}

void BM_ThresholdProbabilities_Fast(benchmark::State& state) {
  Side& s = side();
  for (auto _ : state) {
    threshold_probabilities(rows(state, kZ), s.category.data(), s.set, s.hi.data(), s.lo.data());
    benchmark::ClobberMemory();
  }
  items(state);
}

void BM_HoursCategories_Plain(benchmark::State& state) {
  Side& s = side();
  for (auto _ : state) {
    reference::hours_categories(rows(state, kZ), s.pit.data(), s.set, kThresholds, s.out.data());
    benchmark::ClobberMemory();
  }
  items(state);
}

void BM_HoursCategories_Fast(benchmark::State& state) {
  Side& s = side();
  for (auto _ : state) {
    hours_categories(rows(state, kZ), s.pit.data(), s.set, kThresholds, s.out.data());
    benchmark::ClobberMemory();
  }
  items(state);
}

void BM_DesignRowProducts_Plain(benchmark::State& state) {
  Side& s = side();
  for (auto _ : state) {
    reference::design_row_products(rows(state, kX), s.p.data(), s.b, s.counts.data(), s.v.data());
    benchmark::ClobberMemory();
  }
  items(state);
}

void BM_DesignRowProducts_Fast(benchmark::State& state) {
  Side& s = side();
  for (auto _ : state) {
    design_row_products(rows(state, kX), s.p.data(), s.b, s.counts.data(), s.v.data());
    benchmark::ClobberMemory();
  }
  items(state);
}

BENCHMARK(BM_ThresholdProbabilities_Plain)->Arg(kRows)->Arg(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThresholdProbabilities_Fast)->Arg(kRows)->Arg(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoursCategories_Plain)->Arg(kRows)->Arg(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoursCategories_Fast)->Arg(kRows)->Arg(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DesignRowProducts_Plain)->Arg(kRows)->Arg(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DesignRowProducts_Fast)->Arg(kRows)->Arg(6000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
