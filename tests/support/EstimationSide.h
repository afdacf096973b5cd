#pragma once
// One side of the estimator built from a raw table as the year analysis builds it: the all-rows
// and selected samples (weeks > 0 and weekly hours > 0) with the given raw weights, and the
// Estimation over them. Collective when the group has more than one process.
#include <utility>
#include <vector>

#include "data/Data.h"
#include "data/SurveyTable.h"
#include "estimation/Estimation.h"
#include "foundation/Matrix.h"

struct EstimationSide {
  Matrix raw;
  std::vector<bool> selected;
  std::vector<bool> all;
  std::vector<double> weights;
  Data all_sample;
  Data selected_sample;
  Estimation estimation;

  EstimationSide(const Matrix& table, ProcessGroup group, std::vector<double> raw_weights)
      : raw(table),
        selected(survey::selection_mask(raw)),
        all(raw.rows(), true),
        weights(std::move(raw_weights)),
        all_sample(raw, raw.rows(), 2000, all, group, weights),
        selected_sample(raw, raw.rows(), 2000, selected, group, weights),
        estimation(all_sample, selected_sample, 2000, 2001, raw.rows(), false, 2000, group) {}
};
