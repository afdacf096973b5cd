#pragma once
// The samples and the fit (statistics/SampleFit.h) as a tidy table, a Markdown document and a
// LaTeX table.
#include <optional>
#include <string>
#include <vector>

#include "report/model/Document.h"
#include "report/model/Table.h"
#include "report/statistics/RunDescription.h"
#include "report/statistics/SampleFit.h"
#include "report/statistics/YearReport.h"

// The tidy table (sample_fit_<gender>.csv): year,side,rows,working_rows,weighted_rows,
// weighted_working_rows,working_rows_without_wage,observed_mean_earnings,fitted_mean_earnings,
// fitted_quantity,participation_rate,mean_hours,gender,base_year, and the note of an unfinished
// run.
Table sample_fit_rows_table(const std::vector<SampleFitRow>& rows, const RunDescription& run);

// The Markdown file (sample_fit_<gender>.md): the base year's side once when every year saw it the
// same, then every year's own side.
Document sample_fit_document(const std::vector<SampleFitRow>& rows, const RunDescription& run,
                             const std::vector<YearReport>& report);

// The LaTeX file (sample_fit_<gender>.tex): the same rows under grouped heads.
Document sample_fit_tables(const std::vector<SampleFitRow>& rows, const RunDescription& run,
                           const std::vector<YearReport>& report);
