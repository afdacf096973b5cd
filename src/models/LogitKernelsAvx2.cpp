#include "models/LogitKernelsAvx2.h"

#if defined(__x86_64__)

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/Avx2Rows.h"
#include "foundation/Logistic.h"

namespace {

// The linear index x b, from 0, each product added to the running sum in column order (the
// order of internal_product).
double linear_index(const double* xi, const double* b, int K) {
  double sum = 0.0;
  for (int j = 0; j < K; ++j) sum = xi[j] * b[j] + sum;
  return sum;
}

// One observation's contributions at its linear index s, for the rows after the last whole block
// of 8: the cache entry, the objective term and the gradient terms, as the plain loops form them.
inline void value_and_gradient_row(double s, const double* xi, char yi, double wi, int K,
                                   double& p_out, double& L, double* g) {
  const double p = logistic(s);
  p_out = p;
  L = L + (yi ? std::log(p) : std::log(1 - p)) * wi;
  const double r = yi ? 1 - p : -p;
  for (int j = 0; j < K; ++j) g[j] = g[j] + (r * xi[j]) * wi;
}

// H_kj <- H_jk for k > j, then every element divided by N.
void mirror_and_divide(Matrix& H, int K, int N) {
  for (int j = 0; j < K; ++j) {
    for (int k = j + 1; k < K; ++k) H(k, j) = H(j, k);
  }
  for (int j = 0; j < K; ++j) {
    for (int k = 0; k < K; ++k) H(j, k) = H(j, k) / N;
  }
}

// How far ahead (in rows) the objective-and-gradient pass prefetches.
constexpr int kPrefetchRows = 16;

// acc_c <- acc_c + ((x_lc r_l) w_l) for the 8 rows l in order, for the 4-column chunks c at
// k, k + 4, ... side by side (1 to 4 of them), so that their chains of additions overlap. The
// accumulators g are padded to whole chunks; with masked_last the last chunk is the row's
// partial one.
template <int chunks, bool masked_last>
__attribute__((target("avx2"))) inline void gradient_chunks(double* g, const double* xb, long ld,
                                                            const double* r, const double* w, int k,
                                                            __m256i mask) {
  __m256d acc[chunks];
#pragma GCC unroll 4
  for (int c = 0; c < chunks; ++c) acc[c] = _mm256_loadu_pd(g + k + 4 * c);
#pragma GCC unroll 8
  for (int l = 0; l < 8; ++l) {
    const __m256d rl = _mm256_set1_pd(r[l]);
    const __m256d wl = _mm256_set1_pd(w[l]);
    const double* xl = xb + l * ld + k;
#pragma GCC unroll 4
    for (int c = 0; c < chunks; ++c) {
      const __m256d xv = (masked_last && c == chunks - 1)
                             ? avx2_rows::load_chunk<true>(xl + 4 * c, mask)
                             : avx2_rows::load_chunk<false>(xl + 4 * c, mask);
      const __m256d rx = _mm256_mul_pd(xv, rl);
      acc[c] = _mm256_add_pd(_mm256_mul_pd(rx, wl), acc[c]);
    }
  }
#pragma GCC unroll 4
  for (int c = 0; c < chunks; ++c) _mm256_storeu_pd(g + k + 4 * c, acc[c]);
}

template <int chunks, bool masked_last>
struct GradientStep {
  __attribute__((target("avx2"))) static void run(int k, double* g, const double* xb, long ld,
                                                  const double* r, const double* w, __m256i mask) {
    gradient_chunks<chunks, masked_last>(g, xb, ld, r, w, k, mask);
  }
};

// One objective-and-gradient pass over the rows of one evaluation, taken block range by block
// range so that several evaluations of the same rows can go through a stretch of rows each in
// turn while it is in the cache. Blocks of 8 rows: the 8 linear indices side by side (one lane
// per row), the scalar exp, log and division per row, then the gradient across 4 coefficients
// at a time, each element adding the block's 8 terms in row order. The next block's linear
// indices are formed before this block's scalar work, so that the two overlap. Each row's scalar
// step prefetches one row kPrefetchRows ahead, so that the requests are spread over the scalar
// work and the memory keeps streaming while exp and log run. However the blocks are split into
// ranges, every sum takes its terms in the same order; the rows of a range may come from the
// stored rows or from a stretch of packed rows formed into a buffer.
class ValueGradientPass {
 public:
  __attribute__((target("avx2")))
  ValueGradientPass(const LogitObservations& obs, const double* b, double* cache, double* g)
      : obs_(obs),
        b_(b),
        cache_(cache),
        g_(g),
        K_(obs.x.width),
        Kp_((K_ + 3) & ~3),
        acc_(static_cast<std::size_t>(Kp_), 0.0) {}

  int blocks() const { return obs_.x.rows / 8; }

  // Blocks first .. last - 1, in order, after the blocks before `first`; rows holds rows
  // row0 .. row0 + rows.rows - 1 (row0 a multiple of 8), which cover those blocks.
  __attribute__((target("avx2"))) void run_blocks(RowsView rows, int row0, int first, int last) {
    if (first >= last) return;
    const long ld = rows.stride;
    const int end = row0 + rows.rows;
    const char* y = obs_.y;
    const double* w = obs_.w;
    const __m256i mask = avx2_rows::tail_mask(K_);
    double s[8];
    double s_next[8];
    double r[8];
    avx2_rows::dot8(rows.row(8 * first - row0), ld, b_, K_, s_next);
    for (int blk = first; blk < last; ++blk) {
      const int i = 8 * blk;
      const double* xb = rows.row(i - row0);
      for (int l = 0; l < 8; ++l) s[l] = s_next[l];
      if (blk + 1 < last) avx2_rows::dot8(xb + 8 * ld, ld, b_, K_, s_next);
      for (int l = 0; l < 8; ++l) {
        const double p = logistic(s[l]);
        cache_[i + l] = p;
        L_ = L_ + (y[i + l] ? std::log(p) : std::log(1 - p)) * w[i + l];
        r[l] = y[i + l] ? 1 - p : -p;
        if (i + kPrefetchRows + l < end) avx2_rows::prefetch_row(xb + (kPrefetchRows + l) * ld, K_);
      }
      avx2_rows::over_chunks<GradientStep>(0, K_, Kp_, acc_.data(), xb, ld,
                                           static_cast<const double*>(r), w + i, mask);
    }
  }

  // After the last block: the rows after it, one at a time, from rows (which holds rows
  // row0 .. row0 + rows.rows - 1, those rows among them).
  void run_tail(RowsView rows, int row0) {
    const int n_local = obs_.x.rows;
    for (int j = 0; j < K_; ++j) g_[j] = acc_[j];
    for (int i = 8 * blocks(); i < n_local; ++i) {
      const double* xi = rows.row(i - row0);
      value_and_gradient_row(linear_index(xi, b_, K_), xi, obs_.y[i], obs_.w[i], K_, cache_[i], L_,
                             g_);
    }
  }

  // The division by N, after run_tail. Returns the block's objective part.
  double finish() {
    for (int j = 0; j < K_; ++j) g_[j] = g_[j] / obs_.N;
    return L_ / obs_.N;
  }

 private:
  LogitObservations obs_;
  const double* b_;
  double* cache_;
  double* g_;
  int K_;
  int Kp_;
  std::vector<double> acc_;
  double L_ = 0.0;
};

// Blocks of rows that the evaluations of a batch take in turn: 256 rows of up to 90 regressors
// (184 kB) stay in a core's second-level cache while every evaluation goes through them.
constexpr int kBatchBlocks = 32;
static_assert(PackedRows::kStretchRows == 8 * kBatchBlocks,
              "a stretch of packed rows is one range of blocks of a batch");

// The blocks of a stretch of rows row0 .. row0 + rows.rows - 1 (a multiple of 8 but for the
// last stretch), and the tail rows when the stretch holds them.
__attribute__((target("avx2"))) void run_stretch(ValueGradientPass& pass, RowsView rows, int row0) {
  const int first = row0 / 8;
  const int last = std::min(pass.blocks(), (row0 + rows.rows) / 8);
  pass.run_blocks(rows, row0, first, last);
}

}  // namespace

__attribute__((target("avx2"))) double avx2::logit_value_and_gradient(const LogitObservations& obs,
                                                                      const double* b,
                                                                      double* cache, double* g) {
  ValueGradientPass pass(obs, b, cache, g);
  if (obs.packed == nullptr) {
    pass.run_blocks(obs.x, 0, 0, pass.blocks());
    pass.run_tail(obs.x, 0);
    return pass.finish();
  }
  RowsView last_stretch;
  int last_row0 = 0;
  std::vector<double> buffer(static_cast<std::size_t>(PackedRows::kStretchRows) * obs.x.width);
  for (int row0 = 0; row0 < obs.x.rows; row0 += PackedRows::kStretchRows) {
    const int count = std::min(PackedRows::kStretchRows, obs.x.rows - row0);
    obs.packed->fill(row0, count, obs.x.width, buffer.data(), obs.x.width);
    last_stretch = RowsView(buffer.data(), count, obs.x.width, obs.x.width);
    last_row0 = row0;
    run_stretch(pass, last_stretch, row0);
  }
  pass.run_tail(last_stretch, last_row0);
  return pass.finish();
}

__attribute__((target("avx2"))) void avx2::logit_values_and_gradients(
    std::span<LogitEvaluation> evaluations) {
  std::vector<ValueGradientPass> passes;
  passes.reserve(evaluations.size());
  for (LogitEvaluation& e : evaluations) {
    passes.emplace_back(e.obs, e.b, e.cache->data(), e.g->data());
  }
  if (passes.empty()) return;
  const LogitObservations& obs = evaluations.front().obs;
  if (obs.packed == nullptr) {
    const int blocks = passes.front().blocks();
    for (int first = 0; first < blocks; first += kBatchBlocks) {
      const int last = first + kBatchBlocks < blocks ? first + kBatchBlocks : blocks;
      for (ValueGradientPass& pass : passes) pass.run_blocks(obs.x, 0, first, last);
    }
    for (ValueGradientPass& pass : passes) pass.run_tail(obs.x, 0);
  } else {
    // Every stretch is formed once, and every evaluation goes through it.
    RowsView last_stretch;
    int last_row0 = 0;
    std::vector<double> buffer(static_cast<std::size_t>(PackedRows::kStretchRows) * obs.x.width);
    for (int row0 = 0; row0 < obs.x.rows; row0 += PackedRows::kStretchRows) {
      const int count = std::min(PackedRows::kStretchRows, obs.x.rows - row0);
      obs.packed->fill(row0, count, obs.x.width, buffer.data(), obs.x.width);
      last_stretch = RowsView(buffer.data(), count, obs.x.width, obs.x.width);
      last_row0 = row0;
      for (ValueGradientPass& pass : passes) run_stretch(pass, last_stretch, row0);
    }
    for (ValueGradientPass& pass : passes) pass.run_tail(last_stretch, last_row0);
  }
  for (std::size_t k = 0; k < passes.size(); ++k) evaluations[k].value = passes[k].finish();
}

namespace {

// Rows of the second-derivative pass handled together: their padded copies, v_i x_ij and w_i
// stay in the first-level cache while every tile of the matrix streams them.
constexpr int kSecondBatch = 32;

// One tile of the padded matrix, matrix rows j0..j0+3 by the 4-column chunks at k0, k0 + 4, ...
// (chunks of them), held in registers while the batch's m rows go through in order:
// h_jk <- h_jk - ((x_lk vx_lj) w_l) for l = 0..m-1. xr and vx hold m rows of Kp doubles.
template <int chunks>
__attribute__((target("avx2"))) inline void second_tile(double* Hp, int Kp, int j0, int k0, int m,
                                                        const double* xr, const double* vx,
                                                        const double* w) {
  __m256d h[4][chunks];
#pragma GCC unroll 4
  for (int a = 0; a < 4; ++a) {
#pragma GCC unroll 4
    for (int c = 0; c < chunks; ++c) h[a][c] = _mm256_loadu_pd(Hp + (j0 + a) * Kp + k0 + 4 * c);
  }
  for (int l = 0; l < m; ++l) {
    const double* xl = xr + l * Kp + k0;
    const double* vl = vx + l * Kp + j0;
    const __m256d wl = _mm256_broadcast_sd(w + l);
    __m256d xv[chunks];
#pragma GCC unroll 4
    for (int c = 0; c < chunks; ++c) xv[c] = _mm256_loadu_pd(xl + 4 * c);
#pragma GCC unroll 4
    for (int a = 0; a < 4; ++a) {
      const __m256d va = _mm256_broadcast_sd(vl + a);
#pragma GCC unroll 4
      for (int c = 0; c < chunks; ++c) {
        const __m256d term = _mm256_mul_pd(xv[c], va);
        h[a][c] = _mm256_sub_pd(h[a][c], _mm256_mul_pd(term, wl));
      }
    }
  }
#pragma GCC unroll 4
  for (int a = 0; a < 4; ++a) {
#pragma GCC unroll 4
    for (int c = 0; c < chunks; ++c) _mm256_storeu_pd(Hp + (j0 + a) * Kp + k0 + 4 * c, h[a][c]);
  }
}

}  // namespace

namespace {

// Batches of 32 rows: their linear indices 8 rows side by side, then per row v_i, a copy of x_i
// and v_i x_i padded with zeros to whole 4-column chunks; then the padded upper triangle in
// tiles of 4 matrix rows by up to 8 columns, each tile kept in registers while the batch's rows
// go through in row order, so every element still subtracts its terms row after row. Tiles
// start at the chunk of the diagonal, so a few lower-triangle elements (and the padding) are
// updated too; only the upper triangle is copied out and the mirroring overwrites the rest.
class SecondDerivativesPass {
 public:
  SecondDerivativesPass(const LogitObservations& obs, const double* b)
      : obs_(obs),
        b_(b),
        K_(obs.x.width),
        Kp_((K_ + 3) & ~3),
        Hp_(Kp_, Kp_),
        xr_(static_cast<std::size_t>(kSecondBatch) * Kp_, 0.0),
        vx_(static_cast<std::size_t>(kSecondBatch) * Kp_, 0.0) {}

  // Rows row0 .. row0 + rows.rows - 1 (row0 a multiple of kSecondBatch), after the rows before.
  __attribute__((target("avx2"))) void add(RowsView rows, int row0) {
    const int K = K_;
    const int Kp = Kp_;
    const int chunks = Kp / 4;
    const double* x = rows.first;
    const long ld = rows.stride;
    const int n = rows.rows;
    const double* b = b_;
    const __m256i tail = avx2_rows::tail_mask(K);
    double s[kSecondBatch];
    for (int start = 0; start < n; start += kSecondBatch) {
      const int m = n - start < kSecondBatch ? n - start : kSecondBatch;
      const double* xb = x + start * ld;
      int l = 0;
      for (; l + 8 <= m; l += 8) avx2_rows::dot8(xb + l * ld, ld, b, K, s + l);
      for (; l < m; ++l) s[l] = linear_index(xb + l * ld, b, K);
      for (l = 0; l < m; ++l) {
        const double p = logistic(s[l]);
        const double v = p * (1 - p);
        const double* xl = xb + l * ld;
        double* rl = xr_.data() + l * Kp;
        double* vl = vx_.data() + l * Kp;
        // Four columns at a time (each v x_lj is still one product); the masked last chunk
        // writes zeros into the padding, which stays zero.
        const __m256d vv = _mm256_set1_pd(v);
        int j = 0;
        for (; j + 4 <= K; j += 4) {
          const __m256d xv = _mm256_loadu_pd(xl + j);
          _mm256_storeu_pd(rl + j, xv);
          _mm256_storeu_pd(vl + j, _mm256_mul_pd(vv, xv));
        }
        if (j < K) {
          const __m256d xv = avx2_rows::load_chunk<true>(xl + j, tail);
          _mm256_storeu_pd(rl + j, xv);
          _mm256_storeu_pd(vl + j, _mm256_mul_pd(vv, xv));
        }
      }
      const double* wb = obs_.w + row0 + start;
      const int next = n - start - m < kSecondBatch ? n - start - m : kSecondBatch;
      for (l = 0; l < next; ++l) avx2_rows::prefetch_row(xb + (m + l) * ld, K);
      for (int jc = 0; jc < chunks; ++jc) {
        int kc = jc;
        for (; kc + 2 <= chunks; kc += 2) {
          second_tile<2>(Hp_.data(), Kp, 4 * jc, 4 * kc, m, xr_.data(), vx_.data(), wb);
        }
        if (kc < chunks) {
          second_tile<1>(Hp_.data(), Kp, 4 * jc, 4 * kc, m, xr_.data(), vx_.data(), wb);
        }
      }
    }
  }

  Matrix result() const {
    Matrix H(K_, K_);
    for (int j = 0; j < K_; ++j) {
      for (int k = j; k < K_; ++k) H(j, k) = Hp_(j, k);
    }
    mirror_and_divide(H, K_, obs_.N);
    return H;
  }

 private:
  LogitObservations obs_;
  const double* b_;
  int K_;
  int Kp_;
  Matrix Hp_;
  std::vector<double> xr_;
  std::vector<double> vx_;
};

static_assert(PackedRows::kStretchRows % kSecondBatch == 0,
              "a stretch of packed rows is whole batches of the second-derivative pass");

}  // namespace

__attribute__((target("avx2"))) Matrix avx2::logit_second_derivatives(const LogitObservations& obs,
                                                                      const double* b) {
  SecondDerivativesPass pass(obs, b);
  if (obs.packed == nullptr) {
    pass.add(obs.x, 0);
  } else {
    for_each_stretch(*obs.packed, obs.x.width, [&](RowsView rows, int row0) {
      if (row0 < obs.x.rows) pass.add(rows.slice(0, std::min(rows.rows, obs.x.rows - row0)), row0);
    });
  }
  return pass.result();
}

#endif
