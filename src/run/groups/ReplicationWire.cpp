#include "run/groups/ReplicationWire.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "foundation/RuntimeException.h"

namespace {

// Doubles are written with 17 significant digits, so the log-likelihoods come back bit for bit.
nlohmann::json side_json(const SideDiagnostics& d) {
  nlohmann::json fits = nlohmann::json::array();
  for (const LogitFit& f : d.fits) {
    fits.push_back({f.iterations, static_cast<int>(f.outcome), f.log_likelihood});
  }
  return {{"rows", d.rows},
          {"selected_rows", d.selected_rows},
          {"K", d.K},
          {"M", d.M},
          {"fits", fits},
          {"reached_line_242", d.reached_line_242},
          {"singular", d.singular}};
}

SideDiagnostics side_from(const nlohmann::json& j) {
  SideDiagnostics d;
  d.rows = j.at("rows").get<int>();
  d.selected_rows = j.at("selected_rows").get<int>();
  d.K = j.at("K").get<int>();
  d.M = j.at("M").get<int>();
  for (const nlohmann::json& f : j.at("fits")) {
    LogitFit fit;
    fit.iterations = f.at(0).get<int>();
    fit.outcome = static_cast<RetVal>(f.at(1).get<int>());
    // A log-likelihood that is not a number travels as null.
    fit.log_likelihood =
        f.at(2).is_null() ? std::numeric_limits<double>::quiet_NaN() : f.at(2).get<double>();
    d.fits.push_back(fit);
  }
  d.reached_line_242 = j.at("reached_line_242").get<int>();
  d.singular = j.at("singular").get<int>();
  return d;
}

}  // namespace

std::string encode_sides(const Replication& r) {
  nlohmann::json j{{"year", side_json(r.year)}, {"base", side_json(r.base)}};
  // The detail's doubles travel with 17 significant digits, so they arrive bit for bit.
  if (!r.detail.empty()) j["detail"] = r.detail;
  return j.dump();
}

Replication decode_sides(const ResultRow& row, const std::string& bytes) {
  try {
    const nlohmann::json j = nlohmann::json::parse(bytes);
    Replication r;
    r.row = row;
    r.year = side_from(j.at("year"));
    r.base = side_from(j.at("base"));
    if (j.contains("detail")) {
      for (const nlohmann::json& v : j.at("detail")) {
        r.detail.push_back(v.is_null() ? std::numeric_limits<double>::quiet_NaN()
                                       : v.get<double>());
      }
    }
    return r;
  } catch (const nlohmann::json::exception& e) {
    throw RuntimeException(std::string("a replication's fits did not arrive whole: ") + e.what());
  }
}
