#include "foundation/Exchange.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

RowBlock block_of(const ProcessGroup& group, int total) {
  const int q = total / group.size;
  const int first = group.rank * q;
  return {first, group.rank < group.size - 1 ? first + q : total};
}

namespace exchange {
namespace {

// A process sending rows to process 0 runs at most this many rows ahead of it.
constexpr int kPaceRows = 32;

void send_doubles(const ProcessGroup& g, const double* v, int count, int to, int tag) {
  MPI_Send(v, count, MPI_DOUBLE, to, tag, g.comm);
}
void recv_doubles(ProcessGroup& g, double* v, int count, int from, int tag) {
  MPI_Recv(v, count, MPI_DOUBLE, from, tag, g.comm, &g.status);
}
void send_int(const ProcessGroup& g, int v, int to, int tag) {
  MPI_Send(&v, 1, MPI_INT, to, tag, g.comm);
}
int recv_int(ProcessGroup& g, int from, int tag) {
  int v = 0;
  MPI_Recv(&v, 1, MPI_INT, from, tag, g.comm, &g.status);
  return v;
}
// The category counts travel as MPI_INTEGER, the four-byte integer type.
void send_integer(const ProcessGroup& g, std::int32_t v, int to, int tag) {
  MPI_Send(&v, 1, MPI_INTEGER, to, tag, g.comm);
}
std::int32_t recv_integer(ProcessGroup& g, int from, int tag) {
  std::int32_t v = 0;
  MPI_Recv(&v, 1, MPI_INTEGER, from, tag, g.comm, &g.status);
  return v;
}

// Process 0's half of a one-double exchange after it has formed the result.
double broadcast_from_root(ProcessGroup& g, double result, int tag) {
  for (int i = 1; i < g.size; ++i) send_doubles(g, &result, 1, i, tag);
  return result;
}

}  // namespace

double sum(ProcessGroup& g, double partial, int tag) { return sum(g, partial, tag, nullptr); }

double sum(ProcessGroup& g, double partial, int tag,
           const std::function<double(double)>& final_step) {
  if (g.rank != 0) {
    send_doubles(g, &partial, 1, 0, tag);
    double result = 0.0;
    recv_doubles(g, &result, 1, 0, tag);
    return result;
  }
  double total = partial;
  for (int i = 1; i < g.size; ++i) {
    double v = 0.0;
    recv_doubles(g, &v, 1, i, tag);
    total = total + v;
  }
  if (final_step) total = final_step(total);
  return broadcast_from_root(g, total, tag);
}

int max(ProcessGroup& g, int partial, int tag) {
  if (g.rank != 0) {
    send_int(g, partial, 0, tag);
    return recv_int(g, 0, tag);
  }
  int best = partial;
  for (int i = 1; i < g.size; ++i) {
    const int v = recv_int(g, i, tag);
    if (v > best) best = v;
  }
  for (int i = 1; i < g.size; ++i) send_int(g, best, i, tag);
  return best;
}

namespace {

// Process 0 folds every other process's vector into its own, in rank order, and sends the result
// back: the same combination, in the same order, on every layout.
template <class Combine>
void combine_vector(ProcessGroup& g, Vector& v, int tag, Combine combine) {
  const int n = static_cast<int>(v.size());
  if (g.rank != 0) {
    send_doubles(g, v.data(), n, 0, tag);
    recv_doubles(g, v.data(), n, 0, tag);
    return;
  }
  Vector fresh(v.size());
  for (int i = 1; i < g.size; ++i) {
    recv_doubles(g, fresh.data(), n, i, tag);
    for (int j = 0; j < n; ++j) v[j] = combine(v[j], fresh[j]);
  }
  for (int i = 1; i < g.size; ++i) send_doubles(g, v.data(), n, i, tag);
}

}  // namespace

void max_vector(ProcessGroup& g, Vector& v, int tag) {
  combine_vector(g, v, tag, [](double a, double b) { return std::max(a, b); });
}

void sum_vector(ProcessGroup& g, Vector& v, int tag) {
  combine_vector(g, v, tag, [](double a, double b) { return a + b; });
}

void sum_rows(ProcessGroup& g, Matrix& m, int tag) {
  const int k = m.cols();
  if (g.rank != 0) {
    for (int r = 0; r < m.rows(); ++r) send_doubles(g, m.row(r), k, 0, tag);
    for (int r = 0; r < m.rows(); ++r) recv_doubles(g, m.row(r), k, 0, tag);
    return;
  }
  Vector fresh(static_cast<std::size_t>(k));
  for (int i = 1; i < g.size; ++i) {
    for (int r = 0; r < m.rows(); ++r) {
      recv_doubles(g, fresh.data(), k, i, tag);
      double* row = m.row(r);
      for (int j = 0; j < k; ++j) row[j] = row[j] + fresh[j];
    }
  }
  for (int i = 1; i < g.size; ++i) {
    for (int r = 0; r < m.rows(); ++r) send_doubles(g, m.row(r), k, i, tag);
  }
}

double ratio_of_sums(ProcessGroup& g, double numerator, double denominator, int tag) {
  if (g.rank != 0) {
    send_doubles(g, &numerator, 1, 0, tag);
    send_doubles(g, &denominator, 1, 0, tag);
    double result = 0.0;
    recv_doubles(g, &result, 1, 0, tag);
    return result;
  }
  double num = numerator;
  double den = denominator;
  for (int i = 1; i < g.size; ++i) {
    double a = 0.0, b = 0.0;
    recv_doubles(g, &a, 1, i, tag);
    recv_doubles(g, &b, 1, i, tag);
    num = num + a;
    den = den + b;
  }
  return broadcast_from_root(g, num / den, tag);
}

std::array<double, 5> category_shares(ProcessGroup& g, int rows, const std::array<int, 5>& counts,
                                      int tag) {
  std::array<double, 5> shares{};
  if (g.rank != 0) {
    send_integer(g, rows, 0, tag);
    for (int c : counts) send_integer(g, c, 0, tag);
    for (double& s : shares) recv_doubles(g, &s, 1, 0, tag);
    return shares;
  }
  int row_total = rows;
  std::array<int, 5> totals = counts;
  for (int i = 1; i < g.size; ++i) {
    row_total += recv_integer(g, i, tag);
    for (int& t : totals) t += recv_integer(g, i, tag);
  }
  for (int j = 0; j < 5; ++j) {
    shares[j] = static_cast<double>(totals[j]) / static_cast<double>(row_total);
  }
  for (int i = 1; i < g.size; ++i) {
    for (double& s : shares) send_doubles(g, &s, 1, i, tag);
  }
  return shares;
}

Vector gather_rows(ProcessGroup& g, int row_count, int k, const RowProducer& row,
                   const Vector& companions, int tag, const GatherSink& sink) {
  const int own = row_count;
  if (g.rank != 0) {
    send_int(g, own, 0, tag);
    Vector buffer(static_cast<std::size_t>(k));
    for (int r = 0; r < own; ++r) {
      row(r, buffer.data());
      // Every kPaceRows-th row goes in synchronous mode, which returns only once process 0 has
      // taken that row. Small standard-mode sends complete at once, so without this pacing every
      // process would push all its rows while process 0 still serves the ranks before it, and
      // process 0 would hold them as unexpected messages: about 1.5 kB per row, more than the
      // rows themselves. The messages and their order are the same either way.
      if (r % kPaceRows == kPaceRows - 1) {
        MPI_Ssend(buffer.data(), k, MPI_DOUBLE, 0, tag, g.comm);
      } else {
        send_doubles(g, buffer.data(), k, 0, tag);
      }
      send_doubles(g, &companions[r], 1, 0, tag);
    }
    Vector result(static_cast<std::size_t>(k));
    recv_doubles(g, result.data(), k, 0, tag);
    return result;
  }
  std::vector<int> counts(static_cast<std::size_t>(g.size), 0);
  int total = own;
  for (int i = 1; i < g.size; ++i) {
    counts[i] = recv_int(g, i, tag);
    total += counts[i];
  }
  if (sink.start) sink.start(total);

  // One batch of rows, small enough to stay in cache while the sink reads it.
  constexpr int kBatchRows = 64;
  Matrix batch(kBatchRows, k);
  Vector batch_companions(static_cast<std::size_t>(kBatchRows));
  int filled = 0;
  const auto row_done = [&] {
    if (++filled == kBatchRows) {
      sink.add(batch.data(), batch_companions.data(), filled);
      filled = 0;
    }
  };
  for (int r = 0; r < own; ++r) {
    row(r, batch.row(filled));
    batch_companions[filled] = companions[r];
    row_done();
  }
  for (int i = 1; i < g.size; ++i) {
    for (int r = 0; r < counts[i]; ++r) {
      recv_doubles(g, batch.row(filled), k, i, tag);
      recv_doubles(g, &batch_companions[filled], 1, i, tag);
      row_done();
    }
  }
  if (filled > 0) sink.add(batch.data(), batch_companions.data(), filled);
  Vector result = sink.finish();
  for (int i = 1; i < g.size; ++i) send_doubles(g, result.data(), k, i, tag);
  return result;
}

}  // namespace exchange
