/*
 * Adds two optional products to the report's output set: the detailed decomposition by covariate
 * group, and the comparison with a run in the other order of the chain. Each reads its own input
 * files, limits the draws to the replications counted by a run record, brings the values to the
 * report's scale, summarises them and adds CSV, Markdown and LaTeX texts. No output reaches the
 * disk here; that waits for OutputSet::replace_all. Without detail files the first function
 * returns false, while the second raises an error when it lacks a gender or finds the same order.
 */
#include "report/outputs/ReportExtensions.h"

#include <filesystem>
#include <map>

#include "data/InputError.h"
#include "data/SurveyTable.h"
#include "report/formats/SvgChart.h"
#include "report/inputs/RecordChecks.h"
#include "report/outputs/ChartOutputs.h"
#include "report/outputs/OutputNames.h"
#include "report/outputs/Renderings.h"
#include "report/products/DetailedReport.h"
#include "report/products/OrderComparison.h"
#include "report/statistics/DescribeRun.h"

namespace fs = std::filesystem;

bool add_detail_outputs(OutputSet& outputs, const std::string& out_dir,
                        const ReportSources& sources, const RunDescription& run,
                        IntervalKind interval, const std::string& converter,
                        std::vector<std::string>& stale) {
  std::vector<std::string> groups;
  std::map<int, std::string> listed;
  for (const RunRecord& record : sources.records) {
    // The first record that names groups settles them for all years.
    if (groups.empty()) groups = detail_group_names(record);
    // emplace keeps the first path listed for a year, and the map puts the years in ascending
    // order.
    for (const auto& [year, path] : record.detail_files) listed.emplace(year, path);
  }
  if (groups.empty()) groups = default_detail_groups();
  std::vector<std::pair<int, std::string>> files(listed.begin(), listed.end());
  // Folders are searched only when no record lists a file, and only with a known gender, which the
  // search needs.
  if (files.empty() && sources.gender) {
    std::vector<std::string> folders;
    for (const auto& [year, path] : sources.bootstrap_files) folders.push_back(folder_of(path));
    if (!sources.results.empty()) folders.push_back(folder_of(sources.results));
    // The first folder with any detail files supplies them all, so files from different folders
    // are not mixed. The bootstrap folders come before that of the results.
    for (const std::string& folder : folders) {
      files = find_detail_files(folder, *sources.gender);
      if (!files.empty()) break;
    }
  }
  if (files.empty()) return false;
  check_kept_files(sources.records, files, KeptFile::detail);
  std::vector<DetailYear> years = read_detail_files(files, groups.size());
  // In the units of the report's levels.
  for (DetailYear& year : years) {
    // Points and draws take the same factor; otherwise the errors computed from the draws would be
    // in other units than the estimates.
    for (std::vector<double>* values : {&year.point_wage, &year.point_composition}) {
      for (double& v : *values) v *= run.level_scale;
    }
    for (std::vector<std::vector<double>>* draws : {&year.draws_wage, &year.draws_composition}) {
      for (std::vector<double>& draw : *draws) {
        for (double& v : draw) v *= run.level_scale;
      }
    }
  }
  if (sources.files_from_record) {
    // As the bootstrap files: only the replications the record counts (a run stopped between a
    // file and its record leaves a few more on file).
    const RunRecord& record = sources.records.front();
    for (DetailYear& year : years) {
      const auto counted = record.years.find(year.year);
      // A year for which the record gives no count keeps all its draws.
      if (counted == record.years.end() || !counted->second.replications) continue;
      const auto n = static_cast<std::size_t>(*counted->second.replications);
      // With 500 counted and 503 on file, the last 3 are dropped; a shorter list is left alone,
      // since resize would pad it with empty draws.
      if (year.draws_wage.size() > n) year.draws_wage.resize(n);
      if (year.draws_composition.size() > n) year.draws_composition.resize(n);
    }
  }
  // `years` is moved from and must not be used after this. The group count is the one the files
  // were read with.
  const std::vector<DetailSummary> summaries =
      summarise_detail(std::move(years), groups.size(), interval, sources.base_year,
                       replicate_formula_of(sources.records));
  const fs::path dir(out_dir);
  outputs.add((dir / output_name("detailed", ".csv", run.gender)).string(),
              detail_csv(summaries, groups, run));
  outputs.add((dir / output_name("detailed", ".md", run.gender)).string(),
              detail_markdown(summaries, groups, run));
  outputs.add((dir / output_name("detailed", ".tex", run.gender)).string(),
              detail_latex(summaries, groups, run));
  // The charts as every chart of the report: SVG, caption and, with the converter, PDF and figure.
  ChartFiles figures;
  for (const bool composition : {false, true}) {
    const ReportChart chart = detail_chart(summaries, groups, run, composition);
    add_figure(figures, chart.name, chart.chart.title, render_svg(chart.chart), chart.caption,
               chart.figure, run, converter);
  }
  for (const ChartFile& file : figures.files) outputs.add((dir / file.name).string(), file.content);
  // These are bare file names, unlike the full paths given to `outputs`, so the caller has to
  // supply the folder.
  stale.insert(stale.end(), figures.stale.begin(), figures.stale.end());
  return true;
}

void add_order_outputs(OutputSet& outputs, const std::string& out_dir, const std::string& other_dir,
                       const ReportSources& sources, const RunDescription& run,
                       const std::vector<YearLevels>& results,
                       const std::vector<BootstrapYear>& bootstrap, IntervalKind interval,
                       std::vector<std::string>& notes) {
  // The gender is needed to build the name of the other run's record, so this is checked before
  // anything is read.
  if (!sources.gender) throw UsageError{"--other-order needs the gender (--gender)"};
  SourceRequest request;
  request.record = (fs::path(other_dir) / survey::run_record_name(*sources.gender)).string();
  request.gender = sources.gender;
  // The other run is given the same base year, so that both sets of components are measured from
  // the same year.
  request.base_year = sources.base_year;
  const ReportSources other = find_sources(request);
  if (!sources.records.empty()) require_other_order(sources.records.front(), other.records.front());
  const RunDescription other_run = describe_run(other, interval);
  // This also covers a reported run without a record, for which the check above is skipped.
  if (other_run.order == run.order) {
    throw InputError(request.record + ": the run has the same order of the chain (-order " +
                     std::to_string(static_cast<int>(run.order)) + ") as the one reported");
  }
  OrderRun mine{results, bootstrap};
  OrderRun theirs;
  if (!other.results.empty()) theirs.results = read_results_table(other.results);
  theirs.bootstrap = read_bootstrap_files(other.bootstrap_files);
  // As for the reported run: only the replications the other run's record counts.
  if (other.files_from_record) take_counted(other.records.front(), theirs.bootstrap, notes);
  // The scale is the reported run's, not the other run's, so both end in the same units. `mine` is
  // not scaled here, so its levels must arrive already scaled.
  scale_levels(theirs.results, theirs.bootstrap, run.level_scale);
  // compare_orders takes the forward run first. If the reported run is the reverse one, `theirs`
  // goes first and `mine` second.
  const bool forward_first = run.order == ChainOrder::kForward;
  const std::vector<OrderYear> years =
      compare_orders(forward_first ? mine : theirs, forward_first ? theirs : mine, interval,
                     sources.base_year, replicate_formula_of(sources.records));
  const fs::path dir(out_dir);
  // The results go to out_dir under the reported run's gender; other_dir is only read from.
  outputs.add((dir / output_name("orders", ".csv", run.gender)).string(), orders_csv(years, run));
  outputs.add((dir / output_name("orders", ".md", run.gender)).string(),
              orders_markdown(years, run));
  outputs.add((dir / output_name("orders", ".tex", run.gender)).string(), orders_latex(years, run));
}
