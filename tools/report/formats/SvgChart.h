#pragma once
// Small multiples over survey years, written as a self-contained SVG document: a title and a
// one-line subtitle, then one panel per series stacked on a shared year axis, each panel with its
// own value axis, so that every series' interval is read against its own scale and no two
// intervals ever overlap. A line at the bottom explains the marks; a footnote may follow.
//
// With few years (fewer than kLinesFromYears) every year is a point with an error bar: nothing is
// drawn between survey years. From kLinesFromYears years on, a panel joins its estimates by a line
// over a translucent band of the intervals (a year whose neighbours have no interval keeps an
// error bar). The point estimate is always drawn; where it lies outside its own interval its
// marker is hollow and the panel's note, given by the caller, says why. Missing values (NaN)
// break a line; a value that is not finite or too large to place (|v| > 1e300) is never drawn, so
// no coordinate is ever "nan" or "inf".
//
// The SVG's structure is part of the interface (the tests read it): each panel is one
// <g class="panel" data-series=".." data-y-min=".." data-y-max=".."> holding all of its marks,
// with the value axis' range as data-y-min/data-y-max; bands are <polygon class="band">, error
// bars <g class="error-bar">, estimates <... class="estimate"> or class="estimate outside".
#include <cstddef>
#include <string>
#include <vector>

#include "report/model/Chart.h"

// Tick values on the value axis: multiples of a round step (1, 2, 2.5 or 5 times a power of ten)
// giving about `target` ticks; the first is at or below lo, the last at or above hi.
std::vector<double> nice_ticks(double lo, double hi, int target);

// The year tick step: the smallest of 1, 2, 5, 10, 20, 25, 50, 100, ... that leaves at most
// max_ticks ticks over first..last.
int year_tick_step(int first, int last, int max_ticks);

// Tick label of a value on an axis with the given step: fixed notation with as many decimals as
// the step needs ("0.25", "1500", "-2"), exponent notation for very large or small magnitudes.
std::string tick_label(double value, double step);

// The words of `text` in lines of at most `width` characters (a longer word gets a line alone).
std::vector<std::string> wrap_words(const std::string& text, std::size_t width);

// The paragraphs of `text` ("\n" between them), each wrapped by wrap_words and starting a line of
// its own; no lines for an empty text.
std::vector<std::string> wrap_paragraphs(const std::string& text, std::size_t width);

// The value axis' ticks of a panel: round values covering its plottable estimates and interval
// ends (and 0 when the panel includes zero); {0, 1}-based when it has none.
std::vector<double> panel_ticks(const ChartPanel& panel);

std::string render_svg(const Chart& chart);
