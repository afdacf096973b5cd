#pragma once
// Histograms of bootstrap replications, one panel per quantity stacked in a column, each with its
// own value axis: the bars count the replications in equal bins over their range; a shaded span
// marks the interval, a solid line the point estimate and a dashed line the replications' mean
// (the distance between the two lines is the bootstrap bias). Written as a self-contained SVG.
//
// Structure (read by the tests): each panel is a <g class="histogram" data-series=".."> holding
// <rect class="bin" data-count=".."> bars, a <rect class="interval">, a <line class="estimate">
// and a <line class="replication-mean">.
#include <cstddef>
#include <string>
#include <vector>

#include "report/model/Chart.h"

// Replications per bin of equal width over [min, max] of the draws (the maximum in the last bin).
std::vector<std::size_t> histogram_counts(const std::vector<double>& draws, std::size_t bins);

std::string render_histogram_svg(const HistogramChart& chart);
