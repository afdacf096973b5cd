// earndecomp-first-step-timer: times the hours logits of one side on its own.
//
//   mpiexec -n P earndecomp-first-step-timer TABLE [--repeat R] [--dump FILE] [--coefficients FILE]
//
// Loads one survey table, builds the all-rows and the selected sample with unit weights (as a
// replication without bootstrap does for one side), and runs Estimation::first_step R times
// (default 1), each on a fresh Estimation: K weighted threshold logits
// P(hours < m | z) = Lambda(z b_m), m = 1..K, over the all-rows Z rows. Process 0 prints one
// line per run, "first_step_seconds <s> rows <N> kz <kz> K <K> processes <P>", timed from a
// barrier before the step to a barrier after it.
//
// --dump FILE (one process only) writes the problem in a plain text form for other fitters:
// a line "rows kz K", then per all-rows row its hours, its weight and its kz Z entries, each at
// 17 significant digits. --coefficients FILE writes the fitted set, K lines of kz values.
#include <mpi.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "data/Data.h"
#include "data/DomainRules.h"
#include "data/InputError.h"
#include "data/LoadData.h"
#include "data/SurveyTable.h"
#include "estimation/Estimation.h"
#include "foundation/IOException.h"
#include "foundation/MpiSession.h"
#include "foundation/RuntimeException.h"

namespace {

struct Options {
  std::string table;
  std::string dump;
  std::string coefficients;
  int repeat = 1;
};

[[noreturn]] void usage_error(const std::string& what) {
  std::cerr << "earndecomp-first-step-timer: " << what << "\n"
            << "usage: earndecomp-first-step-timer TABLE [--repeat R] [--dump FILE]"
               " [--coefficients FILE]\n";
  MpiSession::abort_group(2);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--repeat" && has_value) {
      o.repeat = std::atoi(argv[++i]);
    } else if (a == "--dump" && has_value) {
      o.dump = argv[++i];
    } else if (a == "--coefficients" && has_value) {
      o.coefficients = argv[++i];
    } else if (!a.starts_with("--") && o.table.empty()) {
      o.table = std::string(a);
    } else {
      usage_error("unexpected argument '" + std::string(a) + "'");
    }
  }
  if (o.table.empty()) usage_error("no table given");
  if (o.repeat < 1) usage_error("--repeat must be at least 1");
  return o;
}

std::FILE* open_for_writing(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "w");
  if (f == nullptr) {
    std::cerr << "earndecomp-first-step-timer: cannot write " << name << "\n";
    MpiSession::abort_group(1);
  }
  return f;
}

void write_problem(const std::string& name, const Estimation& e) {
  std::FILE* f = open_for_writing(name);
  std::fprintf(f, "%d %d %d\n", e.n_all, e.kz, e.K);
  for (int i = 0; i < e.n_all; ++i) {
    std::fprintf(f, "%.17g %.17g", e.all_hours[i], e.all_weights[i]);
    const Vector z = e.all_z_row(i);
    for (int j = 0; j < e.kz; ++j) std::fprintf(f, " %.17g", z[j]);
    std::fputc('\n', f);
  }
  if (std::fclose(f) != 0) usage_error("writing " + name + " failed");
}

void write_coefficients(const std::string& name, const Estimation& e) {
  std::FILE* f = open_for_writing(name);
  for (int m = 0; m < e.K; ++m) {
    const double* b = e.coefficient_set.row(m);
    for (int j = 0; j < e.kz; ++j) std::fprintf(f, j == 0 ? "%.17g" : " %.17g", b[j]);
    std::fputc('\n', f);
  }
  if (std::fclose(f) != 0) usage_error("writing " + name + " failed");
}

int run(const MpiSession& mpi, const Options& o) {
  if (!o.dump.empty() && mpi.size() != 1) usage_error("--dump needs a single process");
  ProcessGroup group{mpi.rank(), mpi.size(), MPI_Status{}};

  LoadData reader;
  const Matrix table = reader.LoadTxt(o.table);
  const TableVerdict verdict =
      check_table(table, row_rules(RuleOptions{}), o.table, [](int row) { return row + 2; });
  if (!verdict.error.empty()) throw InputError(verdict.error);
  const int n = table.rows();
  const std::vector<double> weights(n, 1.0);
  const std::vector<bool> all(n, true);
  const std::vector<bool> selected = survey::selection_mask(table);
  const Data selected_sample(table, n, 0, selected, group, weights);
  const Data all_sample(table, n, 0, all, group, weights);

  for (int r = 0; r < o.repeat; ++r) {
    Estimation side(all_sample, selected_sample, 0, 0, n, false, 0, group);
    MPI_Barrier(MPI_COMM_WORLD);
    const double start = MPI_Wtime();
    side.first_step();
    MPI_Barrier(MPI_COMM_WORLD);
    const double seconds = MPI_Wtime() - start;
    if (mpi.rank() == 0) {
      std::printf("first_step_seconds %.6f rows %d kz %d K %d processes %d\n", seconds,
                  side.all_total, side.kz, side.K, mpi.size());
      std::fflush(stdout);
    }
    if (r == 0 && !o.dump.empty()) write_problem(o.dump, side);
    if (r == 0 && !o.coefficients.empty() && mpi.rank() == 0) {
      write_coefficients(o.coefficients, side);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  MpiSession mpi(&argc, &argv);
  const Options options = parse(argc, argv);
  try {
    return run(mpi, options);
  } catch (const IOException& e) {
    std::cerr << "earndecomp-first-step-timer: cannot read " << e.file_name() << "\n";
  } catch (const InputError& e) {
    std::cerr << "earndecomp-first-step-timer: " << e.message() << "\n";
  } catch (const RuntimeException& e) {
    std::cerr << "earndecomp-first-step-timer: " << e.message() << "\n";
  }
  MpiSession::abort_group(1);
}
