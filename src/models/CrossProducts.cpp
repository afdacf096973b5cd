#include "models/CrossProducts.h"

#include <cstddef>
#include <cstdint>

#include "foundation/CpuFeatures.h"
#include "models/CrossProductsAvx2.h"

namespace {

// Adds row t's products to the upper triangle of S (row stride ld_s) and to v.
void add_row(const double* xt, double yt, int K, double* S, int ld_s, double* v) {
  for (int i = 0; i < K; ++i) {
    double* si = S + static_cast<std::size_t>(i) * ld_s;
    const double xi = xt[i];
    for (int j = i; j < K; ++j) si[j] = si[j] + xi * xt[j];
    v[i] = v[i] + xt[i] * yt;
  }
}

void mirror(Matrix& S, int K) {
  for (int i = 0; i < K; ++i) {
    for (int j = i + 1; j < K; ++j) S(j, i) = S(i, j);
  }
}

// The first element of `data` on a 64-byte cache line (storage is allocated kLineDoubles
// longer), so that no 4-double chunk of a row of Kp doubles straddles two lines.
constexpr std::size_t kLineDoubles = 8;
template <typename T>
T* line_aligned(T* data) {
  const auto address = reinterpret_cast<std::uintptr_t>(data);
  return data + (64 - address % 64) % 64 / sizeof(double);
}

}  // namespace

CrossProductSums::CrossProductSums(int K) : CrossProductSums(K, cpu_has_avx2()) {}

CrossProductSums::CrossProductSums(int K, bool use_avx2)
    : K(K),
      Kp((K + 3) & ~3),
      use_avx2(use_avx2),
      S(static_cast<std::size_t>(Kp) * Kp + kLineDoubles, 0.0),
      v(static_cast<std::size_t>(Kp), 0.0),
      group(use_avx2 ? static_cast<std::size_t>(avx2::kCrossProductGroup) * Kp + kLineDoubles : 0,
            0.0) {}

void CrossProductSums::add_rows(RowsView x, const double* y) {
#if defined(__x86_64__)
  if (use_avx2) {
    avx2::add_cross_products({line_aligned(S.data()), v.data(), line_aligned(group.data()), K, Kp},
                             x, y);
    return;
  }
#endif
  for (int t = 0; t < x.rows; ++t) add_row(x.row(t), y[t], K, line_aligned(S.data()), Kp, v.data());
}

CrossProducts CrossProductSums::result() const {
  CrossProducts c{Matrix(K, K), Vector(v.begin(), v.begin() + K)};
  const double* Sp = line_aligned(S.data());
  for (int i = 0; i < K; ++i) {
    for (int j = i; j < K; ++j) c.S(i, j) = Sp[static_cast<std::size_t>(i) * Kp + j];
  }
  mirror(c.S, K);
  return c;
}

CrossProducts cross_products(RowsView x, const double* y) {
  CrossProductSums sums(x.width);
  sums.add_rows(x, y);
  return sums.result();
}
