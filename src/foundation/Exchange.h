#pragma once
// The partial-sum exchange between the processes of the group.
//
// Every process forms a partial result over its own block of observations; process 0 combines
// the partials strictly in rank order, ((v_0 + v_1) + v_2) + ..., applies the site's final step
// and sends the result back to ranks 1, 2, ... in order, so that every process continues with the
// same total. Only blocking point-to-point messages are used: a collective reduction promises no
// order of summation and so cannot reproduce these digits. With one process nothing is sent.
//
// Every function here is collective: all processes must call the same functions, with the same
// tag and sizes, in the same order. This file includes nothing above the ground floor, so the data
// layer and the models can use it without depending on the driver.
#include <mpi.h>

#include <array>
#include <functional>

#include "foundation/Matrix.h"

// Rank, group size and the status record that every receive of the holder writes into (the
// record is never read). Objects that exchange keep their own copy.
struct ProcessGroup {
  int rank = 0;
  int size = 1;
  MPI_Status status{};
};

namespace exchange {

// Sum of one double per process; every process returns the total.
double sum(ProcessGroup& group, double partial, int tag);

// Sum of one double per process; process 0 applies `final_step` to the total and every process
// returns that result.
double sum(ProcessGroup& group, double partial, int tag,
           const std::function<double(double)>& final_step);

// Largest of one int per process.
int max(ProcessGroup& group, int partial, int tag);

// Element-wise sum of a vector, sent as one message of v.size() doubles; v holds the total after.
void sum_vector(ProcessGroup& group, Vector& v, int tag);

// Element-wise sum of a K x K matrix, sent as K messages of one row each; m holds the total after.
void sum_rows(ProcessGroup& group, Matrix& m, int tag);

// A numerator and a denominator per process (sent in that order under one tag); every process
// returns total numerator / total denominator.
double ratio_of_sums(ProcessGroup& group, double numerator, double denominator, int tag);

// The category-share exchange of a sample: each process sends its row count and five category
// counts as six four-byte integers; process 0 returns count_total[j] / row_total for each of the
// five categories, sent back as five doubles.
std::array<double, 5> category_shares(ProcessGroup& group, int rows,
                                      const std::array<int, 5>& counts, int tag);

// Row gather: every process contributes rows (m_r x K) with one companion value per row; process 0
// receives all row counts first, then the rows of ranks 1, 2, ... in order, appended after its
// own, calls `fit` on the gathered rows and values alone and sends its K results to every other
// process. Every process returns the K results.
using GatherFit = std::function<Vector(const Matrix& rows, const Vector& companions)>;
Vector gather_rows(ProcessGroup& group, const Matrix& rows, const Vector& companions, int tag,
                   const GatherFit& fit);

// What process 0 does with the gathered rows when it takes them in batches instead of all at
// once: `start` (may be empty) learns the total row count before any row; `add` receives
// consecutive rows in the order of the gathered matrix (count rows of k doubles, contiguous, and
// their companion values) and may only read them during the call; `finish` is called once after
// the last row and returns the K results.
struct GatherSink {
  std::function<void(int total)> start;
  std::function<void(const double* rows, const double* companions, int count)> add;
  std::function<Vector()> finish;
};

using RowProducer = std::function<void(int r, double* out)>;

// The row gather with the same messages as above, with the rows formed on demand and taken by
// process 0 in batches: row(r, out) writes row r of this process's row_count rows (k doubles
// each) to out, just before it is sent or, on process 0, added to the batch. Process 0 never
// holds more than one batch of rows: it forms its own rows, then receives the others' rows, into
// one small buffer and hands each full buffer to the sink. The sink sees every row exactly once,
// in the gathered order, so a fit that accumulates its sums row after row gives the bits of the
// fit on the whole matrix.
Vector gather_rows(ProcessGroup& group, int row_count, int k, const RowProducer& row,
                   const Vector& companions, int tag, const GatherSink& sink);

}  // namespace exchange
