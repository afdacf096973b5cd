#pragma once
// Maximize: an abstract maximiser of a smooth function F of n parameters by the BFGS quasi-Newton
// method (Nocedal and Wright, Numerical Optimization, ch. 6) with a step-halving line search.
//
// A derived class sets the parameter count n, supplies F as Function and, if it can, the gradient
// as dFunction (the default is a numerical central-difference gradient). MaxBFGS keeps H, an
// approximation of (-Hessian)^-1, and moves along d = H g. Every arithmetic operation below is
// carried out in one prescribed order, so that the processes of a group, which each run their own
// maximiser on the same exchanged totals, take identical steps.
//
// Contract for a derived class:
//  - Function(x) returns F(x) or raises RuntimeException where F cannot be evaluated; dFunction(x)
//    returns the gradient or raises RuntimeException. No other exception may leave them.
//  - MaxBFGS always evaluates Function at a point before it asks dFunction for the gradient at
//    that same point, with no evaluation in between: dFunction may reuse state from Function.
//  - The starting values are only read; the result is a new vector owned by the caller.
#include <iosfwd>
#include <span>
#include <string>

#include "foundation/Matrix.h"

// Outcome of a run (the text of each is MaxConvergenceMsg).
enum RetVal {
  StrongConvergence = 0,
  InProgress = 1,
  WeakConvergence = 2,
  MaxIterations = 3,
  NoImprovement = 4,
  FunctionFailed = 5,
  NotRun = 6,
};

class Maximize {
 public:
  Maximize();
  virtual double Function(std::span<const double> x) = 0;
  virtual ~Maximize() = default;
  virtual Vector dFunction(std::span<const double> x);

  // Settings; see the member table below for their meaning and defaults.
  void Set_s_mxIter(int limit);
  void Set_Print(int level);
  void Set_MaxControl(double strong, double weak);
  // Copies the top-left n x n block of m as the starting H of the next run (the caller keeps m).
  // That run consumes the copy: a later run starts from the identity unless this is called again.
  // Raises RuntimeException when m has fewer than n rows or columns.
  void Set_MinvHess(const Matrix& m);
  // Where the iteration monitor writes; standard output unless changed.
  void Set_Output(std::ostream& out);

  // Runs BFGS from x0 (n values, only read) and returns the final point. Raises
  // RuntimeException "MaxBFGS(): function evaluation failed at starting values" or
  // "MaxBFGS(): numerical score failed" (also when dFunction returns other than n values), and
  // a RuntimeException naming the sizes when x0 or the given matrix does not fit n. The outcome
  // is left in Status(), the iteration counter in Iterations() and the final H in the member H.
  Vector MaxBFGS(std::span<const double> x0);

  RetVal Status() const { return status; }
  int Iterations() const { return iteration; }
  // F at the final point of the last run.
  double FunctionValue() const { return f; }
  int ParameterCount() const { return n; }

  // ---- Element-wise operations that need no object (lengths are arguments). ----
  static Vector zeros(int n);
  // sum of a_i * b_i for i = 0 .. n-1, accumulated from 0 in index order
  static double internal_product(const double* a, const double* b, int n);
  // sum of a_i * b_i for i = first .. last (0 when first > last)
  static double internal_product(const double* a, const double* b, int first, int last);
  // m rows of len values; element j of row i is A(j, i) for j = first .. last; the other elements
  // of each row are left 0 (callers read only first .. last).
  static Matrix transpose(const Matrix& A, int len, int first, int last, int m);
  static void add_to(Matrix& A, const Matrix& B, int n);
  static void add_to(double* a, const double* b, int n);

  // ---- Operations over the parameter count n of the object. ----
  Vector e(int i, int len) const;
  Matrix unit(int len) const;
  Vector multiply(const double* a, double c) const;
  void multiply_to(double* a, double c) const;
  void multiply_to(double* r, const double* a, double c) const;
  void multiply_to(double* r, const Matrix& M, const double* v) const;  // r must not alias v
  Matrix multiply1(const double* a, const double* b) const;
  Vector add(const double* a, const double* b) const;
  void add_to(double* a, const double* b) const;
  void add_to(double* r, const double* a, const double* b) const;
  void add_to(Matrix& A, const Matrix& B) const;
  Vector subtract(const double* a, const double* b) const;
  void subtract_to(double* a, const double* b) const;
  void subtract_to(double* r, const double* a, const double* b) const;
  Matrix subtract1(const Matrix& A, const Matrix& B) const;
  Matrix transpose(const Matrix& A) const;
  double internal_product(const double* a, const double* b) const;
  double norm(const double* a) const;

  // ---- Numerical gradient. ----
  // Central differences of Function at p, one parameter at a time, with one-sided fallbacks;
  // p is displaced while it works and restored exactly. Raises RuntimeException
  // "Unable to evaluate numerical derivative".
  Vector Num1Derivative(std::span<double> p);
  double dFiniteDiff1(double x) const;

  // ---- Iteration monitor. ----
  void MaxMonitor(const std::string& name, int iteration_number, const double* x, const double* g,
                  double f0, double f_value, double steplen, int condhes, RetVal run_status);
  void print_vector(const double* v);
  static std::string MaxConvergenceMsg(RetVal run_status);

 protected:
  // Line search and convergence tests used by MaxBFGS.
  void fLineSearch(const double* d, double f_old, const double* g_old);
  bool fIsStrongConvergence(const double* x_point, const double* g, const double* s,
                            double tol) const;
  bool fIsWeakConvergence(const double* x_point, const double* g, double tol) const;
  RetVal iConvergenceCode(bool strong, bool clean, bool at_limit) const;
  void Initialize(std::span<const double> x0);
  // Trial step length of the next iteration after a step of accepted length lambda, when this
  // iteration's trial length was `trial`: doubled (at most 1) when lambda >= trial; halved (at
  // least 1e-6) when trial < 1 and lambda < trial / 2; otherwise unchanged.
  static double next_trial_step_length(double lambda, double trial);

  // Settings (defaults set by the constructor).
  int max_iterations = 1000;    // largest iteration number of a run
  double strong_tol = 0.0001;   // strong test in the loop; weak test after a 2nd failed search
  double weak_tol = 0.005;      // weak test when the run ends at the iteration limit
  int print_level = 1;          // k > 0: report every k-th iteration and the end of the run
  double min_step = 1e-14;      // the line search gives up below this step length
  double diff_factor = 1e-8;    // relative step of the numerical gradient
  double min_diff_step = 5e-6;  // smallest step of the numerical gradient

  // State of the current run.
  Vector x;                 // current point; handed to the caller as the result
  double f = 0.0;           // F at the current point
  double steplength = 1.0;  // step length along d, read and written by the line search
  RetVal status = NotRun;
  int n = 0;                      // parameter count, set by the derived class
  int iteration = 0;              // iteration counter of the last run
  bool has_given_matrix = false;  // Set_MinvHess has stored a starting matrix
  Matrix H;                       // inverse negative-Hessian approximation of the run
  Matrix given_matrix;            // the copy made by Set_MinvHess
  std::ostream* out;              // the monitor's stream

 private:
  // The run's own work vectors and step lengths (the point x, its value f, the step length
  // member, the counter and H are members of the object). They live for one MaxBFGS call.
  struct BfgsRun {
    Vector g;                    // gradient at x
    Vector d;                    // direction; after a line search the step actually taken
    Vector g_old;                // gradient at x_old; then y = g_old - g
    Vector Hy;                   // H y
    Vector s;                    // step handed to the strong test
    Vector x_old;                // point at the start of the iteration
    double f_old = 0.0;          // F(x_old)
    double lambda = 1.0;         // step length of the current iteration
    double lambda_trial = 1.0;   // trial step length of the next iteration
    bool ok = true;              // Function succeeded at the trial point
    bool clean = true;           // the run did not end at a second failed line search
    bool strong = false;         // outcome of the latest convergence test
    bool search_failed = false;  // the previous iteration's line search failed
  };
  // What the line-search block of an iteration leads to.
  enum class SearchOutcome { Accepted, Restart, RunEnded };

  void start_run(std::span<const double> x0, BfgsRun& run);
  void evaluate_trial_point(BfgsRun& run);
  bool trial_point_rejected(const BfgsRun& run) const;
  SearchOutcome search_along_direction(BfgsRun& run);
  void test_after_second_failed_search(BfgsRun& run);
  void evaluate_gradient(BfgsRun& run);
  void update_inverse_hessian(BfgsRun& run);
  void next_direction_and_strong_test(BfgsRun& run);
  void report_iteration(const BfgsRun& run);
  void finish_run(const BfgsRun& run);
  Vector scale_vector(const double* x_point) const;
};
