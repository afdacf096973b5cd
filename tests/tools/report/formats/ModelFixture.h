#pragma once
// A table of the model holding one of each kind of cell and mark, for the tests of the formats:
// an estimate with its standard error and interval, one whose interval is left out for a reason,
// a percentage, the base year's exact zero without inference, the estimator's own nan, an
// undefined statistic, a withheld point estimate, a marked bias, a count, a row left out as a
// whole, a flagged year, a column no interval kind covers, and notes that explain the marks.
#include "report/model/Table.h"

namespace report_test {

inline Cell estimate(double value, double se, double low, double high) {
  Cell cell;
  cell.kind = CellKind::kEstimate;
  cell.value = value;
  cell.se = se;
  cell.low = low;
  cell.high = high;
  cell.inference = true;
  return cell;
}

inline Table every_kind_of_cell() {
  Table table;
  table.caption = "Cells & marks: Women";
  table.short_caption = "Cells & marks";
  table.label = "cells-women-1980";
  table.flags_known = true;
  table.left_out_what = "Shares";
  table.decimals = 2;
  table.columns = {Column{"A", {}, false, false}, Column{"Hours", {}, true, false},
                   Column{"Share", {"Share", "(%)"}, false, true}};

  Row flagged;
  flagged.label = "1990";
  flagged.flagged = true;
  Cell no_interval = estimate(2, 0.5, kUndefined, kUndefined);
  no_interval.interval_withheld = true;
  no_interval.text = "no interval from 4 replications (20 needed)";
  flagged.cells = {estimate(1.5, 0.25, 1, 2), no_interval, estimate(12.5, 2.5, 7.6, 17.4)};

  Row base;
  base.label = "1980";
  base.base = true;
  Cell zero;
  zero.kind = CellKind::kEstimate;
  zero.value = 0;
  Cell produced_nan = estimate(kUndefined, kUndefined, kUndefined, kUndefined);
  produced_nan.estimator_nan = true;
  base.cells = {zero, produced_nan, estimate(kUndefined, kUndefined, kUndefined, kUndefined)};

  Row withheld;
  withheld.label = "1991";
  Cell no_point = estimate(kUndefined, 0.3, 1, 2);
  no_point.point_withheld = true;
  Cell bias;
  bias.kind = CellKind::kBias;
  bias.value = 0.1;
  bias.se = 0.4;
  bias.marked = true;
  Cell count;
  count.kind = CellKind::kCount;
  count.value = 25;
  withheld.cells = {no_point, bias, count};

  Row left_out;
  left_out.label = "1992";
  left_out.left_out = "total change's interval includes zero";
  left_out.cells = {estimate(1, 1, 0, 2), estimate(1, 1, 0, 2), estimate(1, 1, 0, 2)};

  table.rows = {flagged, base, withheld, left_out};
  table.notes = {Note{NoteMark::kNone, "Units: a & b."},
                 Note{NoteMark::kFlag, "The run record flags a fit of the year."},
                 Note{NoteMark::kNoInterval, "no interval (1990: too few)."},
                 Note{NoteMark::kNoPoint, "no point estimate."}};
  return table;
}

}  // namespace report_test
