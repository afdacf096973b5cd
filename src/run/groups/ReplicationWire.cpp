/*
 * Flattens the diagnostics of a replication's two sides and its detail values into one byte
 * string, and rebuilds them from it. The fields carry no names or tags, so put_side and take_side
 * must handle the same fields in the same order, and a change to one needs the matching change to
 * the other. The year side comes first, then the base side, then the detail values. The result row
 * is not among the bytes: the decoder's caller hands it in.
 */
#include "run/groups/ReplicationWire.h"

#include <exception>

#include "foundation/RuntimeException.h"
#include "run/wire/ByteCodec.h"

namespace {

void put_side(ByteWriter& out, const SideDiagnostics& d) {
  out.put_int(d.rows);
  out.put_int(d.selected_rows);
  out.put_int(d.K);
  out.put_int(d.M);
  // The count goes ahead of the fits so that take_side knows where they end: two fits travel as a
  // 2 followed by six values.
  out.put_int(static_cast<std::int64_t>(d.fits.size()));
  for (const LogitFit& f : d.fits) {
    out.put_int(f.iterations);
    out.put_int(static_cast<int>(f.outcome));
    out.put_double(f.log_likelihood);
  }
  out.put_int(d.singular_starts);
  out.put_int(d.singular);
  out.put_int(static_cast<std::int64_t>(d.extrapolation.size()));
  for (const std::string& reason : d.extrapolation) out.put_text(reason);
  out.put_int(static_cast<std::int64_t>(d.coefficients.size()));
  for (double b : d.coefficients) out.put_double(b);
  const SampleSummary& s = d.sample;
  out.put_int(s.known ? 1 : 0);
  // A side whose sample is not known ends at its flag. take_side returns at the same point, so the
  // next bytes are read as the base side or the detail count.
  if (!s.known) return;
  out.put_double(s.weighted_rows);
  out.put_double(s.weighted_selected_rows);
  out.put_int(s.selected_without_wage);
  out.put_double(s.mean_earnings);
  out.put_double(s.participation_rate);
  out.put_double(s.mean_hours);
  out.put_int(static_cast<std::int64_t>(s.rows_below.size()));
  for (int n : s.rows_below) out.put_int(n);
}

SideDiagnostics take_side(ByteReader& in) {
  SideDiagnostics d;
  d.rows = in.take_int32();
  d.selected_rows = in.take_int32();
  d.K = in.take_int32();
  d.M = in.take_int32();
  const std::int64_t fits = in.take_int();
  for (std::int64_t j = 0; j < fits; ++j) {
    LogitFit fit;
    fit.iterations = in.take_int32();
    fit.outcome = static_cast<RetVal>(in.take_int32());
    fit.log_likelihood = in.take_double();
    d.fits.push_back(fit);
  }
  d.singular_starts = in.take_int32();
  d.singular = in.take_int32();
  const std::int64_t reasons = in.take_int();
  for (std::int64_t j = 0; j < reasons; ++j) d.extrapolation.push_back(in.take_text());
  const std::int64_t coefficients = in.take_int();
  for (std::int64_t j = 0; j < coefficients; ++j) d.coefficients.push_back(in.take_double());
  SampleSummary& s = d.sample;
  s.known = in.take_int32() != 0;
  if (!s.known) return d;
  s.weighted_rows = in.take_double();
  s.weighted_selected_rows = in.take_double();
  s.selected_without_wage = in.take_int32();
  s.mean_earnings = in.take_double();
  s.participation_rate = in.take_double();
  s.mean_hours = in.take_double();
  const std::int64_t thresholds = in.take_int();
  for (std::int64_t j = 0; j < thresholds; ++j) s.rows_below.push_back(in.take_int32());
  return d;
}

}  // namespace

std::string encode_sides(const Replication& r) {
  ByteWriter out;
  put_side(out, r.year);
  put_side(out, r.base);
  // The detailed decomposition's contributions (none without -detail 1), each double as its bits.
  out.put_int(static_cast<std::int64_t>(r.detail.size()));
  for (double v : r.detail) out.put_double(v);
  return out.bytes();
}

// Reads in the order encode_sides wrote. A RuntimeException on the way is raised again with its
// message kept at the end, so the caller gets a fully read replication or none.
Replication decode_sides(const ResultRow& row, const std::string& bytes) {
  try {
    ByteReader in(bytes, "the message");
    Replication r;
    r.row = row;
    r.year = take_side(in);
    r.base = take_side(in);
    const std::int64_t detail = in.take_int();
    for (std::int64_t g = 0; g < detail; ++g) r.detail.push_back(in.take_double());
    in.finish();
    return r;
  } catch (const RuntimeException& e) {
    throw RuntimeException("a replication's fits did not arrive whole: " + e.message());
  }
}
