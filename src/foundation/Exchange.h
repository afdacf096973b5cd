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

// Rank, group size, the communicator the group's messages travel on and the status record that
// every receive of the holder writes into (the record is never read). Objects that exchange keep
// their own copy. A run split into several groups gives each its own communicator, so that the
// exchanges of different groups never match each other's messages.
struct ProcessGroup {
  int rank = 0;
  int size = 1;
  MPI_Status status{};
  MPI_Comm comm = MPI_COMM_WORLD;
};

// The contiguous block of rows a process takes of `total` rows in table order: blocks of
// total / size rows, the last process taking the remainder (13 rows on 3 processes: 4, 4, 5).
struct RowBlock {
  int first = 0;  // first row of the block
  int end = 0;    // one past its last row
  int count() const { return end - first; }
};
RowBlock block_of(const ProcessGroup& group, int total);

namespace exchange {

// Message tags of the exchange sites. Every site of one collective call must use the same tag;
// sites that can never overlap share one.
inline constexpr int kTagSampleSums = 0;        // mean weight, shares, second and third steps
inline constexpr int kTagLargest = 7;           // largest category code and largest hours
inline constexpr int kTagLogitValue = 7;        // log-likelihood sums of the logits
inline constexpr int kTagLogitDerivatives = 8;  // gradient and Hessian sums of the logits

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

// Element-wise largest of a vector, one message of v.size() doubles each way; v holds the result.
void max_vector(ProcessGroup& group, Vector& v, int tag);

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

// Row gather: every process contributes row_count rows of k doubles with one companion value per
// row. Process 0 receives all row counts first, then the rows of ranks 1, 2, ... in order (each
// row followed by its companion value), after its own, lets the sink fit them and sends its k
// results to every other process; every process returns the k results. The rows are formed on
// demand and taken by process 0 in batches: row(r, out) writes row r of this process's row_count
// rows (k doubles each) to out, just before it is sent or, on process 0, added to the batch.
// Process 0 never holds more than one batch of rows: it forms its own rows, then receives the
// others' rows, into one small buffer and hands each full buffer to the sink. The sink sees every
// row exactly once, in the gathered order, so a fit that accumulates its sums row after row gives
// the bits of the fit on the whole matrix.
Vector gather_rows(ProcessGroup& group, int row_count, int k, const RowProducer& row,
                   const Vector& companions, int tag, const GatherSink& sink);

}  // namespace exchange
