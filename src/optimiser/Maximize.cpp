// Construction and settings of the maximiser.
#include "optimiser/Maximize.h"

#include <iostream>
#include <string>

#include "foundation/RuntimeException.h"

Maximize::Maximize() : out(&std::cout) {}

void Maximize::Set_s_mxIter(int limit) { max_iterations = limit; }

void Maximize::Set_Print(int level) { print_level = level; }

void Maximize::Set_MaxControl(double strong, double weak) {
  strong_tol = strong;
  weak_tol = weak;
}

// The copy becomes H at the start of the next run, which consumes it: a later run starts from the
// identity unless this is called again. Raises RuntimeException when m is smaller than n x n.
void Maximize::Set_MinvHess(const Matrix& m) {
  if (m.rows() < n || m.cols() < n) {
    throw RuntimeException("Set_MinvHess(): the matrix is " + std::to_string(m.rows()) + " x " +
                           std::to_string(m.cols()) + " but there are " + std::to_string(n) +
                           " parameters");
  }
  given_matrix = Matrix(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) given_matrix(i, j) = m(i, j);
  }
  has_given_matrix = true;
}

void Maximize::Set_Output(std::ostream& stream) { out = &stream; }
