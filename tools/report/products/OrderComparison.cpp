#include "report/products/OrderComparison.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "report/formats/CsvFormat.h"
#include "report/formats/ValueText.h"
#include "report/products/MarkdownWriter.h"
#include "report/statistics/ReportCautions.h"

namespace {

constexpr std::array<int, 4> kComponents{kParticipation, kHours, kWageStructure, kComposition};
constexpr std::array<const char*, 4> kNames{"participation", "hours", "wage_structure",
                                            "composition"};
constexpr std::array<const char*, 4> kLabels{"Participation", "Hours", "Wage structure",
                                             "Composition"};

bool finite(const Levels& levels) {
  return std::all_of(levels.begin(), levels.end(), [](double v) { return std::isfinite(v); });
}

// A component's three summaries of a year: forward, reverse and their average.
struct OrderCell {
  const char* order;
  const Summary* value;
  const WithheldNotes* withheld;
};

std::array<OrderCell, 3> cells(const OrderYear& y, std::size_t c) {
  return {{{"forward", &y.forward[c], &y.forward_withheld[c]},
           {"reverse", &y.reverse[c], &y.reverse_withheld[c]},
           {"average", &y.average[c], &y.average_withheld[c]}}};
}

bool any_withheld(const std::vector<OrderYear>& years) {
  for (const OrderYear& y : years) {
    for (std::size_t c = 0; c < 4; ++c) {
      for (const OrderCell& cell : cells(y, c)) {
        if (!cell.withheld->empty()) return true;
      }
    }
  }
  return false;
}

}  // namespace

std::vector<OrderYear> compare_orders(const OrderRun& forward, const OrderRun& reverse,
                                      IntervalKind interval, std::optional<int> base_year,
                                      std::optional<ReplicateFormula> replicate) {
  // Replicate weights: each quantity's standard error by the survey's formula, as the components'.
  const auto summarise = [&](const std::vector<double>& draws, std::optional<double> point) {
    return replicate ? summarise_replicates(draws, point, *replicate)
                     : summarise_draws(draws, point, interval);
  };
  std::map<int, const Levels*> f_point, r_point;
  std::map<int, const BootstrapYear*> f_draws, r_draws;
  for (const YearLevels& y : forward.results) f_point[y.year] = &y.levels;
  for (const YearLevels& y : reverse.results) r_point[y.year] = &y.levels;
  for (const BootstrapYear& y : forward.bootstrap) f_draws[y.year] = &y;
  for (const BootstrapYear& y : reverse.bootstrap) r_draws[y.year] = &y;

  std::vector<int> years;
  for (const auto& [year, levels] : f_point) {
    if (r_point.count(year)) years.push_back(year);
  }
  for (const auto& [year, draws] : f_draws) {
    if (r_draws.count(year) && !f_point.count(year)) years.push_back(year);
  }
  std::sort(years.begin(), years.end());

  std::vector<OrderYear> out;
  for (int year : years) {
    OrderYear o;
    o.year = year;
    o.is_base_year = base_year && *base_year == year;
    std::optional<Quantities> qf, qr;
    if (f_point.count(year) && r_point.count(year)) {
      qf = decompose(*f_point[year], ChainOrder::kForward);
      qr = decompose(*r_point[year], ChainOrder::kReverse);
    }
    std::array<std::vector<double>, 4> df, dr, da;
    if (f_draws.count(year) && r_draws.count(year)) {
      const std::vector<Levels>& a = f_draws[year]->replications;
      const std::vector<Levels>& b = r_draws[year]->replications;
      for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
        if (!finite(a[k]) || !finite(b[k])) continue;
        const Quantities x = decompose(a[k], ChainOrder::kForward);
        const Quantities y = decompose(b[k], ChainOrder::kReverse);
        for (std::size_t c = 0; c < 4; ++c) {
          df[c].push_back(x[kComponents[c]]);
          dr[c].push_back(y[kComponents[c]]);
          da[c].push_back((x[kComponents[c]] + y[kComponents[c]]) / 2);
        }
      }
      o.has_bootstrap = true;
    }
    for (std::size_t c = 0; c < 4; ++c) {
      if (o.is_base_year) {
        o.forward[c] = o.reverse[c] = o.average[c] = point_only(0.0);
        continue;
      }
      std::optional<double> pf, pr, pa;
      if (qf) {
        pf = (*qf)[kComponents[c]];
        pr = (*qr)[kComponents[c]];
        pa = (*pf + *pr) / 2;
      }
      if (o.has_bootstrap) {
        o.forward[c] = summarise(df[c], pf);
        o.reverse[c] = summarise(dr[c], pr);
        o.average[c] = summarise(da[c], pa);
        const bool replicate_weights = replicate.has_value();
        o.forward_withheld[c] = withhold_below_minimums(o.forward[c], replicate_weights);
        o.reverse_withheld[c] = withhold_below_minimums(o.reverse[c], replicate_weights);
        o.average_withheld[c] = withhold_below_minimums(o.average[c], replicate_weights);
      } else {
        o.forward[c] = point_only(*pf);
        o.reverse[c] = point_only(*pr);
        o.average[c] = point_only(*pa);
      }
    }
    out.push_back(o);
  }
  return out;
}

std::string orders_csv(const std::vector<OrderYear>& years, const RunDescription& run) {
  // The note column only when something is provisional or withheld, as in the decomposition's
  // CSV, so that the file of an ordinary run keeps its columns.
  const bool noted = !run.unfinished.empty() || any_withheld(years);
  std::string csv =
      "year,component,order,estimate,se,ci_low,ci_high,replications,gender,base_year,"
      "unreliable" +
      std::string(noted ? ",note" : "") + "\n";
  const std::string gender = run.gender ? std::to_string(*run.gender) : "";
  const std::string base_year = run.base_year ? std::to_string(*run.base_year) : "";
  for (const OrderYear& y : years) {
    for (std::size_t c = 0; c < 4; ++c) {
      for (const OrderCell& cell : cells(y, c)) {
        const Summary& s = *cell.value;
        csv += std::to_string(y.year) + "," + kNames[c] + "," + cell.order + "," +
               csv_number(s.estimate) + "," + csv_number(s.se) + "," + csv_number(s.ci_low) + "," +
               csv_number(s.ci_high) + ",";
        if (s.replications >= 0) csv += std::to_string(s.replications);
        csv += "," + gender + "," + base_year + "," +
               (unreliable_quantity(kComponents[c]) ? "1" : "0");
        if (noted) csv += "," + summary_row_note(run, *cell.withheld);
        csv += "\n";
      }
    }
  }
  return csv;
}

std::string orders_markdown(const std::vector<OrderYear>& years, const RunDescription& run) {
  std::string md = "# The decomposition in both orders of the chain\n\n";
  md += "**" + std::string(gender_label(run)) +
        (run.base_year ? ", base year " + std::to_string(*run.base_year) : std::string()) +
        "**\n\n";
  md += markdown_warning_lines(run);
  md +=
      "- Forward (-order 1): participation, hours, wage structure, composition switched to the "
      "base year in turn; reverse (-order 2): composition first, then wage structure, hours "
      "and participation; average: their mean.\n";
  md += "- " + units_line(run) + "\n";
  bool any_bootstrap = false;
  for (const OrderYear& y : years) any_bootstrap = any_bootstrap || y.has_bootstrap;
  if (any_bootstrap) {
    md += "- Bootstrap standard errors in parentheses, " + interval_line(run) +
          " in brackets; the replications of the two runs are paired by number (the same "
          "draws).\n";
  }
  // The hours component is marked, as in the report's own tables, and in both orders: the
  // reverse chain splits it from participation in the same way.
  RunDescription both_orders = run;
  both_orders.order = ChainOrder::kReverse;
  md += "- " + unreliable_note(both_orders) + "\n";
  if (any_withheld(years)) md += "- " + minimums_note(run) + "\n";
  for (std::size_t c = 0; c < 4; ++c) {
    md += std::string("\n## ") + kLabels[c] + (unreliable_quantity(kComponents[c]) ? " !" : "") +
          "\n\n";
    md += "| Year | Forward | Reverse | Average |\n|:---|---:|---:|---:|\n";
    for (const OrderYear& y : years) {
      md += "| " + std::to_string(y.year) + (y.is_base_year ? " (base)" : "") + " |";
      for (const OrderCell& cell : cells(y, c)) {
        md += " " + summary_cell(*cell.value, cell.withheld->cell()) + " |";
      }
      md += "\n";
    }
  }
  return md;
}
