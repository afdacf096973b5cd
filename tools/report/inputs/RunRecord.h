#pragma once
// What the report takes from an estimator's run record run_<gender>.json: the record as the
// schema reads it (schema/RunRecord.h: the run's settings, the weighting it used, the units of
// its estimates, where it wrote its results table and bootstrap files, and the years whose fits
// it flags), with the output files named as paths usable from the working directory. Every
// field may be absent (a record written by an older or a still running estimator); unknown
// fields are ignored.
//
// Failures: IOException(path) when the file cannot be opened; InputError naming the file and the
// field when the file is not a regular file (a FIFO is refused, never waited on), the text is not
// JSON, or a field that is present has the wrong type or a whole number out of its range (a
// 64-bit value is never narrowed).
#include <map>
#include <string>

#include "schema/RunRecord.h"

// The record in `text`, read from the file `path` (which names it in messages and anchors the
// relative output paths).
RunRecord report_record(const std::string& text, const std::string& path);

RunRecord read_run_record(const std::string& path);

// The input tables of the record by year: the run's own gender's (a gap run, -gap 1, also lists
// the other gender's table of each year, its base side, given by base_side_inputs_by_year).
std::map<int, RecordInput> inputs_by_year(const RunRecord& record);
std::map<int, RecordInput> base_side_inputs_by_year(const RunRecord& record);

// detail.groups[].name: the covariate groups of the run's detail files, in their column order.
std::vector<std::string> detail_group_names(const RunRecord& record);
