// Progress reports of Maximize and the texts of its outcome codes. The reports write to *out
// (standard output unless Set_Output changed it) and leave its number format as they set it:
// fixed notation once a vector element has been written, and a precision of 10 from the value
// line on.
#include <iomanip>
#include <ostream>

#include "optimiser/Maximize.h"

// Iteration <= 0: "Starting values", the vectors and "Initial Function = f0". Later iterations:
// "Position after <i> <name> iterations", a status line unless InProgress, the vectors and
// "function value = f" with the condhes item (when not 0) and the steplen item (when not 1).
// Every report starts with an empty line.
void Maximize::MaxMonitor(const std::string& name, int iteration_number, const double* x_point,
                          const double* g, double f0, double f_value, double steplen, int condhes,
                          RetVal run_status) {
  std::ostream& o = *out;
  if (iteration_number > 0) {
    o << "\nPosition after " << iteration_number << " " << name << " iterations\n";
    if (run_status != InProgress) o << "Status: " << MaxConvergenceMsg(run_status) << "\n";
  } else {
    o << "\nStarting values\n";
  }
  o << "parameters\n";
  print_vector(x_point);
  if (n > 0) o << "gradients\n";
  print_vector(g);
  o.precision(10);
  if (iteration_number > 0) {
    o << "function value = " << f_value;
    if (condhes != 0) o << "  condhes = " << condhes;
    if (!(steplen == 1.0)) o << "  steplen = " << steplen;
  } else {
    o << "Initial Function = " << f0;
  }
  o << "\n";
}

// Each element after a tab in fixed notation with 5 decimals, a line break after every 6th, and
// one more line break at the end.
void Maximize::print_vector(const double* v) {
  std::ostream& o = *out;
  for (int i = 0; i < n; ++i) {
    o << "\t" << std::fixed << std::setprecision(5) << v[i];
    if ((i + 1) % 6 == 0) o << "\n";
  }
  o << "\n";
}

std::string Maximize::MaxConvergenceMsg(RetVal run_status) {
  switch (run_status) {
    case StrongConvergence:
      return "Strong convergence";
    case WeakConvergence:
      return "Weak convergence (no improvement in line search)";
    case MaxIterations:
      return "No convergence (maximum no of iterations reached)";
    case NoImprovement:
      return "No convergence (no improvement in line search)";
    case FunctionFailed:
      return "No convergence (function evaluation failed)";
    default:
      return "No convergence";
  }
}
