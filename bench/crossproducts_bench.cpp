// The cross-products of the wage regression over 5·10^4 design rows of 80 regressors (and 4000,
// the size of one table's selected rows): the plain route (transposed copy, then bereken_x2 and
// bereken_xt) against cross_products on the rows themselves, and against CrossProductSums fed
// 64 rows at a time, as the rows arrive when they are gathered from the processes.
#include <benchmark/benchmark.h>

#include <random>

#include "models/CrossProducts.h"
#include "models/Regression.h"
#include "optimiser/Maximize.h"

namespace {

constexpr int kRegressors = 80;
constexpr int kGatherBatch = 64;

struct Rows {
  Matrix x;
  Vector y;
  explicit Rows(int n) : x(n, kRegressors), y(n) {
    std::mt19937 engine(3);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int t = 0; t < n; ++t) {
      for (int j = 0; j < kRegressors; ++j) x(t, j) = j == 0 ? 1.0 : u(engine);
      y[t] = 5 + 20 * u(engine);
    }
  }
};

const Rows& rows(int n) {
  static const Rows large(50000);
  static const Rows small(4000);
  return n == 50000 ? large : small;
}

void BM_CrossProducts_Plain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Rows& r = rows(n);
  const Regression fit(0, MPI_Status{}, 1, r.x, r.y.data(), n, kRegressors, 0, n - 1);
  for (auto _ : state) {
    const Matrix T = Maximize::transpose(r.x, n, 0, n - 1, kRegressors);
    Matrix S = fit.bereken_x2(T);
    Vector v = fit.bereken_xt(T);
    benchmark::DoNotOptimize(S.data());
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_CrossProducts_Fast(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Rows& r = rows(n);
  for (auto _ : state) {
    CrossProducts c = cross_products(r.x, r.y.data());
    benchmark::DoNotOptimize(c.S.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_CrossProducts_Batched(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Rows& r = rows(n);
  for (auto _ : state) {
    CrossProductSums sums(kRegressors);
    for (int start = 0; start < n; start += kGatherBatch) {
      const int m = n - start < kGatherBatch ? n - start : kGatherBatch;
      sums.add_rows(RowsView(r.x).slice(start, m), r.y.data() + start);
    }
    CrossProducts c = sums.result();
    benchmark::DoNotOptimize(c.S.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_CrossProducts_Plain)->Arg(50000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossProducts_Fast)->Arg(50000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossProducts_Batched)->Arg(50000)->Arg(4000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
