#include "report/products/OrderComparison.h"

#include <algorithm>
#include <cmath>
#include <map>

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

Table orders_rows(const std::vector<OrderYear>& years, const RunDescription& run) {
  Table table;
  table.first_head = "year";
  for (const char* head : {"component", "order", "estimate", "se", "ci_low", "ci_high",
                           "replications", "gender", "base_year", "unreliable"}) {
    table.columns.push_back(Column{head});
  }
  // The note column only when something is provisional or withheld, as in the decomposition's
  // CSV, so that the file of an ordinary run keeps its columns.
  const bool noted = !run.unfinished.empty() || any_withheld(years);
  if (noted) table.columns.push_back(Column{"note"});
  const auto count = [](bool given, double value) {
    Cell cell;
    if (!given) return cell;
    cell.kind = CellKind::kCount;
    cell.value = value;
    return cell;
  };
  for (const OrderYear& y : years) {
    for (std::size_t c = 0; c < 4; ++c) {
      for (const OrderCell& cell : cells(y, c)) {
        const Summary& s = *cell.value;
        Row row;
        row.label = std::to_string(y.year);
        row.cells = {text_cell(kNames[c]),
                     text_cell(cell.order),
                     number_cell(s.estimate),
                     number_cell(s.se),
                     number_cell(s.ci_low),
                     number_cell(s.ci_high),
                     count(s.replications >= 0, s.replications),
                     count(run.gender.has_value(), run.gender.value_or(0)),
                     count(run.base_year.has_value(), run.base_year.value_or(0)),
                     count(true, unreliable_quantity(kComponents[c]) ? 1 : 0)};
        if (noted) row.cells.push_back(text_cell(summary_row_note(run, *cell.withheld)));
        table.rows.push_back(std::move(row));
      }
    }
  }
  return table;
}

Document orders_document(const std::vector<OrderYear>& years, const RunDescription& run) {
  Document document;
  document.title = "The decomposition in both orders of the chain";
  document.subject = {verbatim_span(
      std::string(gender_label(run)) +
      (run.base_year ? ", base year " + std::to_string(*run.base_year) : std::string()))};
  for (const std::string& warning : run.warnings) {
    document.header.push_back({strong_span(warning_word("")), text_span(" " + warning)});
  }
  document.header.push_back({verbatim_span(
      "Forward (-order 1): participation, hours, wage structure, composition switched to the "
      "base year in turn; reverse (-order 2): composition first, then wage structure, hours "
      "and participation; average: their mean.")});
  document.header.push_back({text_span(units_line(run))});
  bool any_bootstrap = false;
  for (const OrderYear& y : years) any_bootstrap = any_bootstrap || y.has_bootstrap;
  if (any_bootstrap) {
    document.header.push_back({verbatim_span(
        "Bootstrap standard errors in parentheses, " + interval_line(run) +
        " in brackets; the replications of the two runs are paired by number (the same "
        "draws).")});
  }
  // The hours component is marked, as in the report's own tables, and in both orders: the
  // reverse chain splits it from participation in the same way.
  RunDescription both_orders = run;
  both_orders.order = ChainOrder::kReverse;
  document.header.push_back({verbatim_span(unreliable_note(both_orders))});
  if (any_withheld(years)) document.header.push_back({verbatim_span(minimums_note(run))});
  for (std::size_t c = 0; c < 4; ++c) {
    Section section;
    section.title = kLabels[c];
    section.unreliable = unreliable_quantity(kComponents[c]);
    for (const char* head : {"Forward", "Reverse", "Average"}) {
      section.table.columns.push_back(Column{head});
    }
    for (const OrderYear& y : years) {
      Row row;
      row.label = std::to_string(y.year);
      row.base = y.is_base_year;
      for (const OrderCell& cell : cells(y, c)) {
        const Summary& s = *cell.value;
        Cell estimate;
        estimate.kind = CellKind::kEstimate;
        estimate.value = s.estimate;
        estimate.se = s.se;
        estimate.low = s.ci_low;
        estimate.high = s.ci_high;
        estimate.inference = s.replications >= 0;
        estimate.text = cell.withheld->cell();
        row.cells.push_back(estimate);
      }
      section.table.rows.push_back(std::move(row));
    }
    document.sections.push_back(std::move(section));
  }
  return document;
}
