#pragma once
// Bit-for-bit comparison of doubles, for results that must come out of the same operations in the
// same order: two values are the same when their bytes are, so 0.0 and -0.0 differ and a NaN
// equals only a NaN of the same bits. A failure names the first element that differs and shows
// both values with their bit patterns.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "foundation/Matrix.h"

namespace bits_detail {

inline std::string describe(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (0x%016llx)", x,
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)));
  return text;
}

template <typename Equal>
::testing::AssertionResult compare(std::span<const double> a, std::span<const double> b,
                                   Equal equal) {
  if (a.size() != b.size()) {
    return ::testing::AssertionFailure() << "sizes differ: " << a.size() << " and " << b.size();
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!equal(a[i], b[i])) {
      return ::testing::AssertionFailure() << "element " << i << " of " << a.size() << ": "
                                           << describe(a[i]) << " vs " << describe(b[i]);
    }
  }
  return ::testing::AssertionSuccess();
}

inline bool identical(double x, double y) {
  return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
}

}  // namespace bits_detail

inline ::testing::AssertionResult same_bits(std::span<const double> a, std::span<const double> b) {
  return bits_detail::compare(a, b, bits_detail::identical);
}

inline ::testing::AssertionResult same_bits(double a, double b) {
  return same_bits(std::span<const double>(&a, 1), std::span<const double>(&b, 1));
}

// Same shape and the same bits in every element.
inline ::testing::AssertionResult same_bits(const Matrix& a, const Matrix& b) {
  if (a.rows() != b.rows() || a.cols() != b.cols()) {
    return ::testing::AssertionFailure() << "shapes differ: " << a.rows() << " x " << a.cols()
                                         << " and " << b.rows() << " x " << b.cols();
  }
  const std::size_t count = static_cast<std::size_t>(a.rows()) * a.cols();
  return same_bits(std::span<const double>(a.data(), count),
                   std::span<const double>(b.data(), count));
}

// As same_bits, except that two NaNs count as equal whatever their sign and payload: which of two
// NaN operands an addition returns is left open by the language. For results where an
// exponential overflows on purpose.
inline ::testing::AssertionResult same_bits_or_both_nan(std::span<const double> a,
                                                        std::span<const double> b) {
  return bits_detail::compare(a, b, [](double x, double y) {
    return (std::isnan(x) && std::isnan(y)) || bits_detail::identical(x, y);
  });
}
