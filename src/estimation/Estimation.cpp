#include "estimation/Estimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/SurveyTable.h"
#include "estimation/EstimationKernels.h"
#include "models/CrossProducts.h"
#include "models/Logit.h"
#include "models/LogitBatch.h"
#include "models/Regression.h"
#include "optimiser/Maximize.h"

namespace {
// The largest hours value of a block truncated to an int; an empty block's start value becomes
// the smallest int, so the maximum over the group comes from the other processes.
int truncated_max(const Vector& values) {
  return survey::largest_code_to_int(Data::maxc(values.data(), static_cast<int>(values.size())));
}

}  // namespace

Estimation::Estimation(const Data& all, const Data& selected, int /*start_year*/, int /*end_year*/,
                       int /*row_count*/, bool /*bootstrap*/, int /*base_year*/,
                       ProcessGroup group_)
    : all_z(all.regressor_rows()),
      selected_z(selected.regressor_rows()),
      all_hours(all.hours_values()),
      selected_hours(selected.hours_values()),
      selected_wages(selected.hourly_wage_values()),
      all_total(all.selected_total),
      kz(all.z_width),
      kx(all.x_width),
      all_weights(all.weight_values()),
      selected_weights(selected.weight_values()),
      group(group_),
      n_all(all.block_size()),
      n_sel(selected.block_size()) {}

// j(h) = trunc(h) when that is below K, else K - 1 (hours that are not a number land in K - 1).
int Estimation::hours_category(double h) const {
  const double t = std::trunc(h);
  if (t < static_cast<double>(K)) return static_cast<int>(t);
  return K - 1;
}

Vector Estimation::first_step() {
  K = exchange::max(group, truncated_max(all_hours), exchange::kTagLargest);

  coefficient_set = Matrix(K > 0 ? K : 0, kz);
  threshold_fits.assign(static_cast<std::size_t>(K > 0 ? K : 0), LogitFit{});
  // The threshold logit of P(hours < m), m = 1..K, in row m - 1 of the coefficient set.
  // The fits read either the packed rows or, one after another, the rows formed once (below).
  const Matrix* formed = nullptr;
  const auto fit_threshold = [&](int m, LogitBatch* batch) {
    std::vector<bool> below(static_cast<std::size_t>(n_all));
    for (int i = 0; i < n_all; ++i) below[i] = all_hours[i] < m;
    Logit logit = formed != nullptr ? Logit(below, *formed, all_weights.data(), all_total, kz,
                                            group, false, n_all, events, batch, m - 1)
                                    : Logit(below, all_z, all_weights.data(), all_total, kz, group,
                                            false, n_all, events, batch, m - 1);
    threshold_fits[m - 1] = logit.fit();
    const Vector beta = logit.GetBeta();
    std::copy(beta.begin(), beta.end(), coefficient_set.row(m - 1));
  };
  // One process holds the whole sample: when its rows are too many to stay in the caches between
  // one fit's passes, the K fits go through them together, which spares the memory K - 1 of
  // every K passes (the same coefficients, bit for bit). Smaller rows are cheaper to read again
  // than the fits' turn-taking: measured on 15 cores, 10,000 rows of 45 entries (3.6 MB) fit
  // 20% slower side by side; 50,000 rows (18 MB) 5 to 8% faster, and 13% faster with 15
  // processes at work.
  constexpr double kRowsBytesWorthABatch = 8.0 * 1024 * 1024;
  const double rows_bytes = static_cast<double>(n_all) * kz * sizeof(double);
  // The fits pass over the rows hundreds of times, and forming the packed rows at every pass
  // costs time: about a third of the fits' time one after another (20,000 rows, one process),
  // and 5% of a replication's CPU time side by side (50,000 rows, where a round forms each
  // stretch once for all fits). The rows are therefore formed once and held for the fits alone
  // while they take at most kFormedRowsBytes (about 90,000 rows of 45 entries), and always for
  // fits one after another, which run on a process's block in a group of several; a larger
  // sample in a process of its own keeps them packed, so that its memory stays bounded per row.
  constexpr double kFormedRowsBytes = 32.0 * 1024 * 1024;
  Matrix held;
  const auto hold_formed_rows = [&] {
    held = all_z.matrix(kz);
    formed = &held;
  };
  bool fitted = false;
  if (group.size == 1 && K > 1 && rows_bytes >= kRowsBytesWorthABatch) {
    if (rows_bytes <= kFormedRowsBytes) hold_formed_rows();
    LogitBatch batch(K);
    fitted = batch.run([&](int member) { fit_threshold(member + 1, &batch); });
  }
  // One after another: with more than one process (each evaluation exchanges its sums), for
  // rows that stay in the caches, or when the threads could not be started.
  if (!fitted) {
    if (formed == nullptr) hold_formed_rows();
    for (int m = 1; m <= K; ++m) fit_threshold(m, nullptr);
  }
  formed = nullptr;
  held = Matrix();

  // Probabilities: Lambda(z . b_j) at the row's hours category j (and, for the PIT values,
  // Lambda(z . b_(j-1)), the lower end of the PIT interval).
  std::vector<int> category(static_cast<std::size_t>(n_sel));
  for (int i = 0; i < n_sel; ++i) category[i] = hours_category(selected_hours[i]);
  selected_probabilities.assign(static_cast<std::size_t>(n_sel), 0.0);
  for_each_stretch(selected_z, kz, [&](RowsView z, int first) {
    threshold_probabilities(z, category.data() + first, coefficient_set,
                            selected_probabilities.data() + first, nullptr);
  });

  category.resize(static_cast<std::size_t>(n_all));
  for (int i = 0; i < n_all; ++i) category[i] = hours_category(all_hours[i]);
  all_probabilities.assign(static_cast<std::size_t>(n_all), 0.0);
  pit_lower.assign(static_cast<std::size_t>(n_all), 0.0);
  for_each_stretch(all_z, kz, [&](RowsView z, int first) {
    threshold_probabilities(z, category.data() + first, coefficient_set,
                            all_probabilities.data() + first, pit_lower.data() + first);
  });

  pit_values.clear();
  if (!integrate_pit) {
    // Every process restarts the same engine, so the draws do not depend on the block.
    std::mt19937 engine(5489);
    draw_pit_values(engine);
  }
  return selected_probabilities;
}

// PIT value: a uniform point between the modelled P(hours < j) and P(hours < j + 1).
void Estimation::draw_pit_values(std::mt19937& engine) {
  std::uniform_real_distribution<double> uniform;
  pit_values.resize(static_cast<std::size_t>(n_all));
  for (int i = 0; i < n_all; ++i) {
    const double f_hi = all_probabilities[i];
    const double f_lo = pit_lower[i];
    const double u = uniform(engine);
    pit_values[i] = f_lo + u * (f_hi - f_lo);
  }
}

void Estimation::design_row(const double* x, int kx, double p, int d1, double* out) {
  for (int j = 0; j < kx; ++j) out[j] = x[j];
  for (int j = 0; j < kx; ++j) out[kx + j] = p * x[j];
  double power = p;
  for (int j = 2 * kx; j < d1; ++j) {
    power = power * p;
    out[j] = power;
  }
}

// The X row goes into the front of out, where the design row keeps it; design_row then copies it
// onto itself.
void Estimation::selected_design_row(int i, double* out) const {
  selected_z.fill(i, 1, kx, out, kx);
  design_row(out, kx, selected_probabilities[i], design_length, out);
}

void Estimation::all_design_row(int i, double* out) const {
  all_z.fill(i, 1, kx, out, kx);
  design_row(out, kx, all_probabilities[i], design_length, out);
}

Vector Estimation::selected_x_row(int i) const {
  Vector x(static_cast<std::size_t>(kx));
  selected_z.fill(i, 1, kx, x.data(), kx);
  return x;
}

Vector Estimation::all_x_row(int i) const {
  Vector x(static_cast<std::size_t>(kx));
  all_z.fill(i, 1, kx, x.data(), kx);
  return x;
}

Vector Estimation::all_z_row(int i) const {
  Vector z(static_cast<std::size_t>(kz));
  all_z.fill(i, 1, kz, z.data(), kz);
  return z;
}

Matrix Estimation::design_rows(int rows, void (Estimation::*row)(int, double*) const) const {
  Matrix m(rows, design_length);
  for (int i = 0; i < rows; ++i) (this->*row)(i, m.row(i));
  return m;
}

void Estimation::set_x1(int degree, int* count) {
  design_length = 2 * kx + degree - 1;
  *count = n_sel;
}

void Estimation::set_x1_a(int degree) { design_length = 2 * kx + degree - 1; }

Matrix Estimation::make_x1(int degree, int* count) {
  set_x1(degree, count);
  return design_rows(n_sel, &Estimation::selected_design_row);
}

Matrix Estimation::make_x1_a(int degree, int* /*count*/) {
  set_x1_a(degree);
  return design_rows(n_all, &Estimation::all_design_row);
}

std::vector<int> Estimation::get_c(const Matrix& set, int k_prime) const {
  std::vector<int> categories(static_cast<std::size_t>(n_all), k_prime);
  for_each_stretch(all_z, kz, [&](RowsView z, int first) {
    hours_categories(z, pit_values.data() + first, set, k_prime, categories.data() + first);
  });
  return categories;
}

Vector Estimation::get_beta_2(int n) {
  // n is the row count that make_x1 reported, i.e. every selected design row of this block.
  // Process 0 regresses the gathered rows as a group of one. It adds each batch of rows to the
  // cross-products as the batch arrives, every sum still running over the rows in gathered
  // order, so it never holds all the design rows at once.
  const int d1 = design_length;
  CrossProductSums sums(group.rank == 0 ? d1 : 0);
  const exchange::GatherSink regress{
      nullptr,
      [&](const double* rows, const double* wages, int count) {
        sums.add_rows(RowsView(rows, count, d1, d1), wages);
      },
      [&] { return Regression::coefficients_from(sums.result(), events); }};
  if (!wage_weights) {
    return exchange::gather_rows(
        group, n, d1, [this](int r, double* out) { selected_design_row(r, out); }, selected_wages,
        exchange::kTagSampleSums, regress);
  }
  // Weighted least squares as ordinary least squares on rows and wages scaled by sqrt(w).
  Vector roots(static_cast<std::size_t>(n));
  Vector scaled_wages(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r) {
    roots[r] = std::sqrt(selected_weights[r]);
    scaled_wages[r] = selected_wages[r] * roots[r];
  }
  return exchange::gather_rows(
      group, n, d1,
      [this, &roots, d1](int r, double* out) {
        selected_design_row(r, out);
        scale_row(out, d1, roots[r]);
      },
      scaled_wages, exchange::kTagSampleSums, regress);
}

double Estimation::third_step(const Vector& b, const std::vector<int>& ca,
                              const std::vector<int>& cb, int d, int /*degree*/) {
  // The products x_i . b are formed a stretch of rows at a time, only for the rows that count;
  // the sums then run in row order.
  constexpr int kChunk = PackedRows::kStretchRows;
  double v[kChunk];
  unsigned char counts[kChunk];
  double num = 0;
  double den = 0;
  for_each_stretch(all_z, kx, [&](RowsView x, int start) {
    const int m = x.rows;
    for (int i = 0; i < m; ++i) counts[i] = ca[start + i] >= 1 && cb[start + i] != 0;
    design_row_products(x, all_probabilities.data() + start, std::span<const double>(b.data(), d),
                        counts, v);
    for (int i = 0; i < m; ++i) {
      const double w = all_weights[start + i];
      if (counts[i]) {
        num = num + (static_cast<double>(cb[start + i]) * v[i]) * w;
        den = den + w;
      } else {
        den = den + w;
      }
    }
  });
  return exchange::ratio_of_sums(group, num, den, exchange::kTagSampleSums);
}
