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
  out.put_int(static_cast<std::int64_t>(d.fits.size()));
  for (const LogitFit& f : d.fits) {
    out.put_int(f.iterations);
    out.put_int(static_cast<int>(f.outcome));
    out.put_double(f.log_likelihood);
  }
  out.put_int(d.reached_line_242);
  out.put_int(d.singular);
  out.put_int(static_cast<std::int64_t>(d.extrapolation.size()));
  for (const std::string& reason : d.extrapolation) out.put_text(reason);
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
  d.reached_line_242 = in.take_int32();
  d.singular = in.take_int32();
  const std::int64_t reasons = in.take_int();
  for (std::int64_t j = 0; j < reasons; ++j) d.extrapolation.push_back(in.take_text());
  return d;
}

}  // namespace

std::string encode_sides(const Replication& r) {
  ByteWriter out;
  put_side(out, r.year);
  put_side(out, r.base);
  return out.bytes();
}

Replication decode_sides(const ResultRow& row, const std::string& bytes) {
  try {
    ByteReader in(bytes, "the message");
    Replication r;
    r.row = row;
    r.year = take_side(in);
    r.base = take_side(in);
    in.finish();
    return r;
  } catch (const RuntimeException& e) {
    throw RuntimeException("a replication's fits did not arrive whole: " + e.message());
  }
}
