#pragma once
// Storage for the system's vectors and matrices. A Vector is a std::vector<double>; a Matrix is
// rows x cols doubles in one contiguous row-major allocation, so that a row is a plain pointer
// into it (and a std::span view) and a whole row travels as one message.
#include <cstddef>
#include <span>
#include <vector>

using Vector = std::vector<double>;

class Matrix {
 public:
  Matrix() = default;
  Matrix(int rows, int cols, double fill = 0.0)
      : rows_(rows), cols_(cols), data_(static_cast<std::size_t>(rows) * cols, fill) {}

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool empty() const { return rows_ == 0; }

  double* row(int i) { return data_.data() + static_cast<std::size_t>(i) * cols_; }
  const double* row(int i) const { return data_.data() + static_cast<std::size_t>(i) * cols_; }
  std::span<double> row_span(int i) { return {row(i), static_cast<std::size_t>(cols_)}; }
  std::span<const double> row_span(int i) const {
    return {row(i), static_cast<std::size_t>(cols_)};
  }

  double& operator()(int i, int j) { return row(i)[j]; }
  double operator()(int i, int j) const { return row(i)[j]; }

  double* data() { return data_.data(); }
  const double* data() const { return data_.data(); }

  friend bool operator==(const Matrix&, const Matrix&) = default;

 private:
  int rows_ = 0;
  int cols_ = 0;
  std::vector<double> data_;
};
