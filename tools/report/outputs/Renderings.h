#pragma once
// Which products go out in which formats: each output file is one product's tables printed by one
// format.
#include <string>
#include <vector>

#include "report/products/BothGendersTable.h"
#include "report/products/CoefficientTable.h"
#include "report/products/DetailedReport.h"
#include "report/products/OrderComparison.h"
#include "report/products/SampleFitTable.h"
#include "report/statistics/RunDescription.h"
#include "report/statistics/YearReport.h"

// decomposition_<gender>.csv: the tidy table of every year and quantity.
std::string report_csv(const std::vector<YearReport>& report, const RunDescription& run);

// decomposition_<gender>.md: the run's description, the levels, components, shares and bias.
std::string report_markdown(const std::vector<YearReport>& report, const RunDescription& run);

// decomposition_<gender>.tex: the components, shares, levels and bias as LaTeX tables.
std::string report_latex(const std::vector<YearReport>& report, const RunDescription& run);

// notes_<gender>.tex: what applies to every table and figure, said once, for \input after the
// first table.
std::string report_notes_latex(const std::vector<YearReport>& report, const RunDescription& run);

// orders_<gender>.csv and .md: the components in both orders of the chain and their average.
std::string orders_csv(const std::vector<OrderYear>& years, const RunDescription& run);
std::string orders_markdown(const std::vector<OrderYear>& years, const RunDescription& run);
// orders_<gender>.tex: the same as one LaTeX table.
std::string orders_latex(const std::vector<OrderYear>& years, const RunDescription& run);

// detailed_<gender>.csv and .md: the detailed decomposition by covariate group.
std::string detail_csv(const std::vector<DetailSummary>& years,
                       const std::vector<std::string>& groups, const RunDescription& run);
std::string detail_markdown(const std::vector<DetailSummary>& years,
                            const std::vector<std::string>& groups, const RunDescription& run);
// detailed_<gender>.tex: the same as one LaTeX table.
std::string detail_latex(const std::vector<DetailSummary>& years,
                         const std::vector<std::string>& groups, const RunDescription& run);

// decomposition_<men_women>.tex and .md: the components of both genders side by side.
std::string both_genders_latex(GenderReport a, GenderReport b);
std::string both_genders_markdown(GenderReport a, GenderReport b);

// sample_fit_<gender>.csv, .md and .tex: the samples and the fit.
std::string sample_fit_csv(const std::vector<SampleFitRow>& rows, const RunDescription& run);
std::string sample_fit_markdown(const std::vector<SampleFitRow>& rows, const RunDescription& run,
                                const std::vector<YearReport>& report);
std::string sample_fit_latex(const std::vector<SampleFitRow>& rows, const RunDescription& run,
                             const std::vector<YearReport>& report);

// wage_equation_<gender>.csv (every year), .md and .tex (one year): the wage equation and the
// threshold logits.
std::string equations_csv(const std::vector<YearEquation>& years, const RunDescription& run);
std::string equation_markdown(const YearEquation& year, const RunDescription& run);
std::string equation_latex(const YearEquation& year, const RunDescription& run);
