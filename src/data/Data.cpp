#include "data/Data.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "data/DomainRules.h"
#include "data/InputError.h"
#include "data/SurveyTable.h"

namespace {

using namespace survey;

double indicator(bool b) { return b ? 1.0 : 0.0; }

// Writes the regressor row of one raw row into out (kz = M + 40 values). s holds the category
// shares s2..s6 of column 14.
void build_regressor_row(const double* c, int M, const std::array<double, 5>& s, double* out) {
  const double x = c[kExperience];
  std::array<double, 5> d{};
  for (int j = 2; j <= 6; ++j) {
    d[j - 2] = indicator(c[kEducation] == j) - s[j - 2];
  }

  out[0] = 1.0;
  for (int j = 0; j < 5; ++j) out[1 + j] = d[j];
  out[6] = c[kNonWhite];
  out[7] = c[kMarried];
  out[8] = x;
  out[9] = x * x / 100;
  out[10] = x * x * x / 1000;
  out[11] = x * x * x * x / 10000;
  for (int j = 0; j < 5; ++j) {
    double* t = out + 12 + 4 * j;
    t[0] = x * d[j];
    t[1] = x * x * d[j] / 100;
    t[2] = x * x * x * d[j] / 1000;
    t[3] = x * x * x * x * d[j] / 10000;
  }
  for (int code = 3; code <= 6; ++code) out[29 + code] = indicator(c[kGroup] == code);
  for (int j = 2; j <= M; ++j) out[34 + j] = indicator(c[kRegion] == j);
  out[M + 35] = c[kChildren];
  for (int code = 3; code <= 6; ++code) {
    out[M + 33 + code] = c[kChildren] * indicator(c[kGroup] == code);
  }
}

// The two parts of a packed regressor row (PackedRows.h): part 0 the constant, the centred
// dummies and the experience terms (positions 0 to 5 and 8 to 31: one piece per whole number of
// years and education code), part 1 the two 0/1 regressors, the group and region indicators and
// the household terms (positions 6, 7 and 32 to M + 39).
std::vector<int> regressor_parts(int M) {
  std::vector<int> part(static_cast<std::size_t>(M + 40), 1);
  for (int j = 0; j <= 31; ++j) part[j] = j == 6 || j == 7 ? 1 : 0;
  return part;
}

// Raw weights near the top of the double range (survey weights of 1e305, say) overflow the plain
// sum, and every weight would become 0. The weights are then normalised by way of the largest
// selected raw weight: w / w_max lies in (0, 1], so the sum of N of them is finite, and
// (w / w_max) / mean(w / w_max) equals w / mean(w) in exact arithmetic; equal weights give exactly
// 1, the unweighted sample, whatever their value. Only a sum that overflowed takes this path, so
// every other sample keeps its bits. Every process holds every raw weight and the same total, so
// all of them take the path and its one exchange together.
void weights_by_largest(const Vector& block_weights, const std::vector<double>& raw_weights,
                        const std::vector<bool>& mask, int N, ProcessGroup& group,
                        Vector& weights) {
  double largest = 0.0;
  for (std::size_t i = 0; i < mask.size() && i < raw_weights.size(); ++i) {
    if (mask[i] && raw_weights[i] > largest) largest = raw_weights[i];
  }
  if (!std::isfinite(largest) || !(largest > 0)) return;
  const int n = static_cast<int>(block_weights.size());
  Vector scaled(static_cast<std::size_t>(n));
  double scaled_sum = 0.0;
  for (int l = 0; l < n; ++l) {
    scaled[l] = block_weights[l] / largest;
    scaled_sum = scaled_sum + scaled[l];
  }
  const double scaled_mean = exchange::sum(group, scaled_sum, exchange::kTagSampleSums,
                                           [N](double total) { return total / N; });
  for (int l = 0; l < n; ++l) weights[l] = scaled[l] / scaled_mean;
}

}  // namespace

Data::Data(const Matrix& raw, int row_count, [[maybe_unused]] int start_year,
           const std::vector<bool>& mask, ProcessGroup group,
           const std::vector<double>& raw_weights) {
  // Selected total and this process's block of the selected rows.
  for (int i = 0; i < row_count; ++i) {
    if (mask[i]) ++selected_total;
  }
  const RowBlock block = block_of(group, selected_total);
  block_start = block.first;
  block_end = block.end - 1;
  const int n = block_size();

  // Walk the selected rows in table order; keep the block's raw rows and derived values.
  std::vector<int> raw_index(static_cast<std::size_t>(n));
  Vector block_weights(static_cast<std::size_t>(n));
  Vector category_values(static_cast<std::size_t>(n));
  hours.resize(static_cast<std::size_t>(n));
  hourly_wages.resize(static_cast<std::size_t>(n));
  for (int i = 0, k = 0; i < row_count && k <= block_end; ++i) {
    if (!mask[i]) continue;
    if (k >= block_start) {
      const int l = k - block_start;
      const double* c = raw.row(i);
      raw_index[l] = i;
      block_weights[l] = raw_weights[i];
      category_values[l] = c[kRegion];
      hours[l] = survey::hours(c);
      // A wage switch that is not a number fails the comparison and so also gives -1.
      hourly_wages[l] = c[kWageReported] > 0 ? c[kWage] : -1.0;
    }
    ++k;
  }

  // Weights normalised by the mean raw weight of the whole sample: w_l / (sum of w / N).
  double weight_sum = 0.0;
  for (int l = 0; l < n; ++l) weight_sum = weight_sum + block_weights[l];
  const int N = selected_total;
  const double mean_weight = exchange::sum(group, weight_sum, exchange::kTagSampleSums,
                                           [N](double total) { return total / N; });
  weights.resize(static_cast<std::size_t>(n));
  for (int l = 0; l < n; ++l) weights[l] = block_weights[l] / mean_weight;
  if (N > 0 && std::isinf(mean_weight)) {
    weights_by_largest(block_weights, raw_weights, mask, N, group, weights);
  }

  // Category count M: the largest column-15 code of the sample.
  category_count = exchange::max(group, largest_code_to_int(maxc(category_values.data(), n)),
                                 exchange::kTagLargest);
  // Below 1 the region indicators and the Z row's last columns would overlap or fall outside the
  // row. The table checks refuse such tables first; M is the same on every process, so every
  // process raises this together.
  if (category_count < 1 || category_count > kLargestRegionCode) {
    throw InputError("the largest column-15 code of a sample is " + std::to_string(category_count) +
                     "; region codes must be whole numbers from 1 to " +
                     std::to_string(kLargestRegionCode));
  }
  z_width = category_count + 40;
  x_width = category_count + 35;

  // Shares of the column-14 codes 2..6 over the whole sample, for the centred dummies.
  std::array<int, 5> counts{};
  for (int l = 0; l < n; ++l) {
    const double code = raw(raw_index[l], kEducation);
    for (int j = 2; j <= 6; ++j) {
      if (code == j) ++counts[j - 2];
    }
  }
  const std::array<double, 5> shares =
      exchange::category_shares(group, n, counts, exchange::kTagSampleSums);

  regressors = PackedRows(z_width, regressor_parts(category_count));
  regressors.reserve(n);
  Vector row(static_cast<std::size_t>(z_width));
  for (int l = 0; l < n; ++l) {
    build_regressor_row(raw.row(raw_index[l]), category_count, shares, row.data());
    regressors.add_row(row.data());
  }
  regressors.seal();
}

Matrix Data::GetZ() const { return regressors.matrix(z_width); }

Matrix Data::GetX() const { return regressors.matrix(x_width); }

Vector Data::GetHours() const { return hours; }
// e_l = g_l h_l when h_l > 0, else 0: the product the sample would have stored.
Vector Data::Get_Earnings() const {
  Vector earnings(hours.size());
  for (std::size_t l = 0; l < hours.size(); ++l) {
    earnings[l] = hours[l] > 0 ? hourly_wages[l] * hours[l] : 0.0;
  }
  return earnings;
}
Vector Data::Get_Hourly_Wages() const { return hourly_wages; }
Vector Data::GetWeight() const { return weights; }

double Data::maxc(const double* values, int count) {
  double largest = kNoLargestValue;
  for (int i = 0; i < count; ++i) {
    if (values[i] > largest) largest = values[i];
  }
  return largest;
}
