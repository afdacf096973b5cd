// The logit's block computations over 2·10^5 rows of 50 coefficients (and over 6000 rows, which
// stay in the caches), one process: the plain
// reference loops (function_logit_1 then dfunction_logit_1; d2function_logit) against the fast
// kernels, and the floor of the objective-plus-gradient pass: one streaming read of the same
// bytes with the scalar exp, log and division per row and nothing else.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/CpuFeatures.h"
#include "models/Logit.h"
#include "models/LogitKernels.h"

namespace {

constexpr int kRows = 200000;
constexpr int kCoefficients = 50;

// A sample shaped like the estimator's Z rows: a constant, indicators and continuous columns.
struct Sample {
  Matrix x{kRows, kCoefficients};
  std::vector<char> y = std::vector<char>(kRows);
  Vector w = Vector(kRows);
  Vector b = Vector(kCoefficients);
  Vector cache = Vector(kRows);
  Vector g = Vector(kCoefficients);

  Sample() {
    std::mt19937 engine(42);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < kRows; ++i) {
      for (int j = 0; j < kCoefficients; ++j) {
        x(i, j) = j == 0 ? 1.0 : (j % 2 == 0 ? (u(engine) < 0.3 ? 1.0 : 0.0) : 2 * u(engine) - 1);
      }
      y[i] = u(engine) < 0.4 ? 1 : 0;
      w[i] = -std::log(1 - u(engine));
    }
    for (int j = 0; j < kCoefficients; ++j) b[j] = 0.3 * (u(engine) - 0.5);
  }
};

Sample& sample() {
  static Sample s;
  return s;
}

// The rows a run covers: the first state.range(0) rows of the sample (all of them by default).
int rows_of(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// Those rows as the kernels take them.
LogitObservations observations(const benchmark::State& state) {
  const Sample& s = sample();
  return {RowsView(s.x).slice(0, rows_of(state)), s.y.data(), s.w.data(), kRows};
}

void set_rows(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * rows_of(state));
  state.SetBytesProcessed(state.iterations() * rows_of(state) * (kCoefficients * 8 + 8 + 1));
}

void BM_ValueGradient_Plain(benchmark::State& state) {
  Sample& s = sample();
  Vector cache;  // function_logit_1 allocates its cache of n rows
  for (auto _ : state) {
    const double L =
        function_logit_1(s.b, kRows, rows_of(state), kCoefficients, s.y, s.x, cache, s.w.data());
    Vector g = dfunction_logit_1(kRows, rows_of(state), kCoefficients, s.y, s.x, cache, s.w.data());
    benchmark::DoNotOptimize(L);
    benchmark::DoNotOptimize(g.data());
  }
  set_rows(state);
}

void BM_ValueGradient_Fast(benchmark::State& state) {
  Sample& s = sample();
  for (auto _ : state) {
    const double L = logit_value_and_gradient(observations(state), s.b, s.cache, s.g);
    benchmark::DoNotOptimize(L);
    benchmark::ClobberMemory();
  }
  set_rows(state);
}

// The floor: every byte the kernel reads (the rows, flags and weights) read once, in order, with
// four independent vector sums per row, and per row one exp, one log and one division on a
// value that depends on the row; the probability is stored as the kernel stores its cache.
__attribute__((target("avx2"))) double stream_with_exp_log(const Sample& s, int n, double* cache) {
  double total = 0.0;
  for (int i = 0; i < n; ++i) {
    const double* xi = s.x.row(i);
    __m256d a0 = _mm256_setzero_pd();
    __m256d a1 = _mm256_setzero_pd();
    int j = 0;
    for (; j + 8 <= kCoefficients; j += 8) {
      a0 = _mm256_add_pd(a0, _mm256_loadu_pd(xi + j));
      a1 = _mm256_add_pd(a1, _mm256_loadu_pd(xi + j + 4));
    }
    double t[4];
    _mm256_storeu_pd(t, _mm256_add_pd(a0, a1));
    double row = t[0] + t[1] + t[2] + t[3];
    for (; j < kCoefficients; ++j) row = row + xi[j];
    const double e = std::exp(row * 0.01);
    const double p = e / (1 + e);
    cache[i] = p;
    total = total + (s.y[i] ? std::log(p) : std::log(1 - p)) * s.w[i];
  }
  return total;
}

void BM_ValueGradient_Floor(benchmark::State& state) {
  if (!cpu_has_avx2()) {
    state.SkipWithError("no AVX2");
    return;
  }
  Sample& s = sample();
  for (auto _ : state) {
    benchmark::DoNotOptimize(stream_with_exp_log(s, rows_of(state), s.cache.data()));
    benchmark::ClobberMemory();
  }
  set_rows(state);
}

void BM_SecondDerivatives_Plain(benchmark::State& state) {
  Sample& s = sample();
  for (auto _ : state) {
    Matrix H = d2function_logit(s.b, kRows, rows_of(state), kCoefficients, s.x, s.w.data());
    benchmark::DoNotOptimize(H.data());
  }
  set_rows(state);
}

void BM_SecondDerivatives_Fast(benchmark::State& state) {
  Sample& s = sample();
  for (auto _ : state) {
    Matrix H = logit_second_derivatives(observations(state), s.b);
    benchmark::DoNotOptimize(H.data());
  }
  set_rows(state);
}

}  // namespace

BENCHMARK(BM_ValueGradient_Plain)->Arg(kRows)->Arg(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValueGradient_Fast)->Arg(kRows)->Arg(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValueGradient_Floor)->Arg(kRows)->Arg(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SecondDerivatives_Plain)->Arg(kRows)->Arg(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SecondDerivatives_Fast)->Arg(kRows)->Arg(6000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
