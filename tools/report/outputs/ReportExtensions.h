#pragma once
// Two of the report's outputs: the detailed decomposition by covariate group when the run wrote
// detail files (-detail 1), and the decomposition in both orders of the chain when the run of the
// other order is given (--other-order).
#include <optional>
#include <string>
#include <vector>

#include "report/inputs/ReportInputs.h"
#include "report/inputs/ReportSources.h"
#include "report/outputs/OutputSet.h"
#include "report/statistics/BootstrapStatistics.h"
#include "report/statistics/RunDescription.h"

// Where the run's detail files are: those its records list, else the gender's detail files in the
// bootstrap folder, else beside the results table. Adds detailed_<gender>.csv and .md and the
// charts detail-wage-structure_<gender> and detail-composition_<gender> to `outputs` when there
// are any, as every chart (ChartOutputs.h: SVG and caption, and with the `converter` PDF and
// LaTeX figure; without it, those go to `stale`); returns whether there were.
bool add_detail_outputs(OutputSet& outputs, const std::string& out_dir,
                        const ReportSources& sources, const RunDescription& run,
                        IntervalKind interval, const std::string& converter,
                        std::vector<std::string>& stale);

// The run of the other order in `other_dir` (its run record run_<gender>.json names its results
// table and bootstrap files, of which only the replications it counts are taken; `notes` hears of
// those left out). Adds orders_<gender>.csv and .md. InputError when the two runs have the
// same order or another gender or base year.
void add_order_outputs(OutputSet& outputs, const std::string& out_dir, const std::string& other_dir,
                       const ReportSources& sources, const RunDescription& run,
                       const std::vector<YearLevels>& results,
                       const std::vector<BootstrapYear>& bootstrap, IntervalKind interval,
                       std::vector<std::string>& notes);
