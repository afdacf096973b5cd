// earndecomp-report: the decomposition of the change in mean modelled earnings from the base year,
// per survey year, from a results table and/or the bootstrap files of one gender, described by
// the estimator's run record when there is one.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "data/InputError.h"
#include "data/SurveyTable.h"
#include "foundation/IOException.h"
#include "report/inputs/CoefficientInputs.h"
#include "report/inputs/RecordChecks.h"
#include "report/inputs/ReportInputs.h"
#include "report/inputs/ReportSources.h"
#include "report/outputs/ChartOutputs.h"
#include "report/outputs/GapChange.h"
#include "report/outputs/OutputNames.h"
#include "report/outputs/OutputSet.h"
#include "report/outputs/PdfConversion.h"
#include "report/outputs/Renderings.h"
#include "report/outputs/ReportExtensions.h"
#include "report/products/BothGendersTable.h"
#include "report/products/CoefficientTable.h"
#include "report/products/ReportCharts.h"
#include "report/products/SampleFitTable.h"
#include "report/statistics/BootstrapStatistics.h"
#include "report/statistics/ComparisonWording.h"
#include "report/statistics/DescribeRun.h"
#include "report/statistics/ReplicateVariance.h"
#include "report/statistics/ReportCautions.h"
#include "report/statistics/RunDescription.h"
#include "report/statistics/YearReport.h"

namespace {

// A bad command line ends with status 2, as the estimator's does.
constexpr int kUsageStatus = 2;

// What the command line asks for. The parser writes straight into these fields, so the initial
// values are the defaults; an empty path or list and an unset optional mean not asked for.
struct Options {
  SourceRequest request;
  // The other gender's run, for the table of both genders side by side.
  SourceRequest second;
  std::string interval = std::string(interval_name(kDefaultInterval));
  bool interval_given = false;  // --interval given; else the default of the runs' split
  std::string out_dir = ".";
  bool unfinished = false;  // report a run that is not finished, marked as such
  std::optional<int> distribution_year;
  std::optional<int> coefficient_year;
  std::string other_order_dir;  // the run of the other order of the chain, for orders.*
  std::vector<int> gap_change;  // two years of a gap run, for gap_change.*
};

// The replications of every bootstrap run of the report, each run's files taken as its record
// counts them, pooled year by year.
std::vector<BootstrapYear> read_replications(const ReportSources& sources,
                                             std::vector<std::string>& notes) {
  std::vector<BootstrapYear> bootstrap = read_bootstrap_files(sources.bootstrap_files);
  // Each run's record is applied to that run's own replications before the runs are merged, since
  // it says nothing about another run's files. When the files were not taken from a record's list,
  // there may be no record that describes them, so nothing is applied.
  if (sources.files_from_record) take_counted(sources.records.front(), bootstrap, notes);
  for (const PooledRun& run : sources.pooled) {
    std::vector<BootstrapYear> more = read_bootstrap_files(run.files);
    take_counted(run.record, more, notes);
    pool_replications(bootstrap, std::move(more), run.record.path);
  }
  return bootstrap;
}

// The replications asked for: the sum of the bootstrap runs' -iterations; 0 when a run does not
// record it.
int replications_asked(const ReportSources& sources) {
  // Without a record that lists the files there is no count to go by, and 0 stands for not known;
  // a single pooled run without a count makes the whole sum unknown, since a partial sum would
  // understate it.
  if (!sources.files_from_record) return 0;
  const std::optional<int> first = sources.records.front().iterations;
  if (!first) return 0;
  // Summed in 64 bits: two runs of 2000000000 make 4000000000, more than an int holds, and the
  // answer is then 0 instead of an overflowed number.
  long long asked = *first;
  for (const PooledRun& run : sources.pooled) {
    if (!run.record.iterations) return 0;
    asked += *run.record.iterations;
  }
  return asked > 2147483647 ? 0 : static_cast<int>(asked);
}

// One gender's report: where it comes from, its years and what it says about the run. Says
// on standard output what it read and on standard error what it warns of.
struct BuiltReport {
  ReportSources sources;
  std::vector<YearLevels> results;
  std::vector<BootstrapYear> bootstrap;
  IntervalKind interval;  // the one asked for, or normal for replicate weights
  std::vector<YearReport> report;
  RunDescription description;
};

// Makes one gender's report from its request: find the sources, warn of unfinished runs, read the
// table and replications, settle the interval kind, describe the run, scale, build the years, then
// apply flags and limits to them. run() calls it once, or twice with a second gender. Errors leave
// as exceptions, and no output file is written here.
BuiltReport build(const SourceRequest& request, IntervalKind interval, bool allow_unfinished,
                  bool interval_given) {
  BuiltReport built;
  built.sources = find_sources(request);
  const ReportSources& sources = built.sources;
  // The participation/hours split of the runs: the marks of every output and the default
  // interval kind follow it (docs/inference.md).
  int split = 1;
  // The largest split of the records counts, and a record without one counts as 1: splits of 1,
  // none and 2 give 2.
  for (const RunRecord& r : sources.records) split = std::max(split, r.split.value_or(1));
  for (const PooledRun& p : sources.pooled) split = std::max(split, p.record.split.value_or(1));
  set_reported_split(split);
  if (!interval_given) interval = default_interval(split);
  std::vector<std::string> warnings;
  std::string unfinished;
  // The lambda gathers pointers to the records of the first and the pooled runs so that one loop
  // covers both. They stay valid because sources is not changed after find_sources, and the
  // returned vector lives as long as the loop.
  for (const RunRecord* record : [&] {
         std::vector<const RunRecord*> all;
         for (const RunRecord& r : sources.records) all.push_back(&r);
         for (const PooledRun& p : sources.pooled) all.push_back(&p.record);
         return all;
       }()) {
    const std::string warning = unfinished_warning(*record, allow_unfinished);
    if (warning.empty()) continue;
    warnings.push_back(warning);
    // Each unfinished run gets its own warning, but the description is marked with the status of
    // the first one only.
    if (unfinished.empty()) unfinished = "run not finished: status " + record->status;
  }
  for (const std::string& note : sources.notes) std::cout << note << "\n";
  for (const RunRecord& record : sources.records) std::cout << "read " << record.path << "\n";
  for (const PooledRun& run : sources.pooled) std::cout << "read " << run.record.path << "\n";

  std::vector<YearLevels>& results = built.results;
  if (!sources.results.empty()) results = read_results_table(sources.results);
  std::vector<std::string> counted_notes;
  // Two steps in one: the replications are stored in built.bootstrap, and `bootstrap` is a
  // reference to that, not a copy, so the scaling further down is seen through it as well.
  const std::vector<BootstrapYear>& bootstrap = built.bootstrap =
      read_replications(sources, counted_notes);
  for (const std::string& note : counted_notes) std::cout << note << "\n";
  // Replicate weights give standard errors by their own formula and normal intervals only.
  const std::optional<ReplicateFormula> replicate = replicate_formula_of(sources.records);
  // Applies even to an interval asked for with --interval, hence the message. It comes before
  // describe_run and build_report, which both take the interval.
  if (replicate && interval != IntervalKind::kNormal) {
    std::cout
        << "replicate weights (" << replicate_formula_label(*replicate)
        << "): percentile, basic and bias-corrected intervals do not apply; normal intervals are "
           "given\n";
    interval = IntervalKind::kNormal;
  }
  built.interval = interval;
  // The run's description (its order of the chain among it) is read before the levels are
  // turned into components.
  RunDescription& description = built.description;
  description = describe_run(sources, interval);
  // In the units the outputs give (dollars, not hundreds, under the import's prices).
  scale_levels(built.results, built.bootstrap, description.level_scale);
  std::vector<YearReport>& report = built.report;
  // Has to follow the scaling: results and bootstrap refer to the vectors scaled just above, so
  // the components come out in the same units as the levels.
  report = build_report(results, bootstrap,
                        ReportOptions{sources.base_year, interval, replicate, description.order});
  if (report.empty()) throw InputError(sources.results + ": the table holds no years");
  apply_flags(sources, report);
  // Works on the built years and may add one more warning, so the warnings are copied into the
  // description only afterwards.
  if (std::string w = withhold_missing_points(report, sources.results, interval); !w.empty()) {
    warnings.push_back(std::move(w));
  }
  note_replications_asked(report, replications_asked(sources));
  apply_replication_minimums(report, replicate.has_value());
  for (const std::string& note : description.notes) std::cout << note << "\n";
  description.warnings = warnings;
  description.unfinished = unfinished;
  for (const std::string& warning : warnings) std::cerr << "Warning: " << warning << "\n";
  if (replicate) description.replicate_variance = replicate_formula_label(*replicate);
  bool clusters = false;
  bool strata = false;
  // One record with a cluster or strata column is enough to set the flag for the variance method;
  // the pooled runs' records are not looked at here.
  for (const RunRecord& record : sources.records) {
    clusters = clusters || record.cluster_column.has_value();
    strata = strata || record.strata_column.has_value();
  }
  description.variance_method = variance_method(replicate, clusters, strata);
  return built;
}

// A gender alone does not count: --second-gender without a table, folder or record starts no
// second report.
bool requested(const SourceRequest& r) {
  return !r.results.empty() || !r.bootstrap_dir.empty() || !r.record.empty();
}

// The tables of the samples and the fit, the wage equation and both genders, added to `outputs`.
void add_tables(OutputSet& outputs, const std::filesystem::path& dir, const BuiltReport& built,
                const BuiltReport* second, const Options& options) {
  const auto path = [&](const char* stem, const char* extension) {
    return (dir / output_name(stem, extension, built.description.gender)).string();
  };
  std::vector<SampleFitRow> fit = sample_fit_rows(built.report, built.sources.records);
  // The observed means in the units of the fitted ones (the report's levels).
  for (SampleFitRow& row : fit) row.sample.mean_earnings *= built.description.level_scale;
  if (!fit.empty()) {
    outputs.add(path("sample_fit", ".csv"), sample_fit_csv(fit, built.description));
    outputs.add(path("sample_fit", ".md"),
                sample_fit_markdown(fit, built.description, built.report));
    outputs.add(path("sample_fit", ".tex"), sample_fit_latex(fit, built.description, built.report));
  }
  const std::vector<std::pair<int, std::string>> coefficient_files = find_coefficient_files(
      built.sources.records, built.sources.bootstrap_files, built.sources.gender);
  check_kept_files(built.sources.records, coefficient_files, KeptFile::coefficients);
  const std::vector<YearEquation> equations =
      year_equations(built.report, built.sources.records, coefficient_files,
                     replicate_formula_of(built.sources.records));
  // Checked even when there are no equations at all, so a year asked for is either shown or
  // reported, never dropped in silence.
  if (options.coefficient_year) {
    bool found = false;
    for (const YearEquation& y : equations) found = found || y.year == *options.coefficient_year;
    if (!found) {
      throw UsageError{"--coefficient-year " + std::to_string(*options.coefficient_year) +
                       ": no run record holds the wage equation of that year"};
    }
  }
  if (!equations.empty()) {
    outputs.add(path("wage_equation", ".csv"), equations_csv(equations, built.description));
    // The chosen year, else the last one that is not the base year itself.
    const YearEquation* shown = &equations.back();
    // A chosen year stops the loop at its match. Without one the loop runs to the end and the last
    // match wins: for 1990, 1995 and 2000 with base year 2000 it shows 1995. An unknown base year
    // becomes -1, which excludes no survey year, so the last is shown.
    for (const YearEquation& y : equations) {
      if (options.coefficient_year ? y.year == *options.coefficient_year
                                   : y.year != built.description.base_year.value_or(-1)) {
        shown = &y;
        if (options.coefficient_year) break;
      }
    }
    outputs.add(path("wage_equation", ".md"), equation_markdown(*shown, built.description));
    outputs.add(path("wage_equation", ".tex"), equation_latex(*shown, built.description));
  }
  if (second != nullptr) {
    const GenderReport a{&built.report, &built.description};
    const GenderReport b{&second->report, &second->description};
    // Named by both genders, men first: decomposition_men_women.
    const std::string name = "decomposition_" + both_genders_slug(a, b);
    outputs.add((dir / (name + ".tex")).string(), both_genders_latex(a, b));
    outputs.add((dir / (name + ".md")).string(), both_genders_markdown(a, b));
  }
}

void say_left_out(const YearReport& year) {
  if (year.left_out_nan > 0) {
    std::cout << year.year << ": " << year.left_out_nan << " of " << year.replications_read
              << " replications hold nan (a singular regression) and were left out\n";
  }
  if (year.left_out_inf > 0) {
    std::cout << year.year << ": " << year.left_out_inf << " of " << year.replications_read
              << " replications hold inf or -inf (an overflow) and were left out\n";
  }
}

// Carries out a parsed command line: builds one report or two, prints remarks, renders the outputs
// into memory, and only then makes the folder, replaces the files and removes outdated figures.
// Throws on failure and returns 0 otherwise; main turns the exceptions into messages and statuses.
int run(const Options& options, IntervalKind interval) {
  const BuiltReport built =
      build(options.request, interval, options.unfinished, options.interval_given);
  std::optional<BuiltReport> second;
  if (requested(options.second)) {
    SourceRequest request = options.second;
    if (!request.base_year) {
      // The first run's base year is handed to the second as if given on the command line, so
      // find_sources compares the second run's records with it. The source text makes a mismatch
      // message point to the first run, not to a --base-year nobody typed.
      request.base_year = built.sources.base_year;
      if (!options.request.base_year && !built.sources.records.empty()) {
        request.base_year_source = "the first run's record " + built.sources.records.front().path;
      } else if (!options.request.base_year) {
        request.base_year_source = "the first run";
      }
    }
    second = build(request, interval, options.unfinished, options.interval_given);
    // find_sources already refuses two known years that differ; this catches a second run whose
    // record gives a base year when the first run has none.
    if (second->sources.base_year != built.sources.base_year) {
      throw UsageError{"the second run's base year differs from the first's"};
    }
    // A second run of unknown gender is refused too, since nothing then shows that it is the other
    // one.
    if (!second->sources.gender || second->sources.gender == built.sources.gender) {
      throw UsageError{"the second run must be of the other gender (--second-gender)"};
    }
  }
  const std::vector<YearReport>& report = built.report;
  const RunDescription& description = built.description;

  for (const YearReport& year : report) {
    say_left_out(year);
    if (year.flagged) {
      std::cout << year.year << ": flagged in the run record";
      for (std::size_t k = 0; k < year.flags.size(); ++k) {
        std::cout << (k == 0 ? " (" : "; ") << year.flags[k];
      }
      std::cout << (year.flags.empty() ? "" : ")") << "\n";
    }
  }

  // Every output is made before any is replaced, so a failure leaves the previous set whole.
  const std::filesystem::path dir(options.out_dir);
  const auto path = [&](const char* stem, const char* extension) {
    return (dir / output_name(stem, extension, description.gender)).string();
  };
  OutputSet outputs;
  outputs.add(path("decomposition", ".csv"), report_csv(report, description));
  outputs.add(path("decomposition", ".md"), report_markdown(report, description));
  outputs.add(path("decomposition", ".tex"), report_latex(report, description));
  outputs.add(path("notes", ".tex"), report_notes_latex(report, description));
  if (!any_share_shown(report)) std::cout << "shares table not written: " << kNoSharesShown << "\n";
  add_tables(outputs, dir, built, second ? &*second : nullptr, options);
  const std::string converter = find_program("rsvg-convert");
  ChartFiles charts =
      chart_files(report, description,
                  ChartSettings{chart_unit(description), options.distribution_year, converter});
  for (const ChartFile& file : charts.files) outputs.add((dir / file.name).string(), file.content);
  // Takes built.interval and not the `interval` argument: build() may have replaced it with the
  // default of the split, or with normal for replicate weights.
  add_detail_outputs(outputs, options.out_dir, built.sources, description, built.interval,
                     converter, charts.stale);
  if (!options.other_order_dir.empty()) {
    std::vector<std::string> other_notes;
    add_order_outputs(outputs, options.out_dir, options.other_order_dir, built.sources, description,
                      built.results, built.bootstrap, built.interval, other_notes);
    for (const std::string& note : other_notes) std::cout << note << "\n";
  }
  if (!options.gap_change.empty()) {
    // Can be judged only now that the records are read. Nothing has been written at this point, so
    // the outputs of an earlier report stay untouched.
    if (!is_gap(description)) {
      throw UsageError{"--gap-change needs the run record of a gap run (-gap 1)"};
    }
    const GapChange change = gap_change(report, options.gap_change[0], options.gap_change[1]);
    outputs.add(path("gap_change", ".csv"), gap_change_csv(change, description));
    outputs.add(path("gap_change", ".md"), gap_change_markdown(change, description));
    outputs.add(path("gap_change", ".tex"), gap_change_latex(change, description));
  }
  // A gap run's outputs speak of the gap (the charts and their PDFs are worded as they are made).
  if (is_gap(description)) {
    // Comes after the last add(), because it reaches only outputs already collected. CSV and PDF
    // contents pass through unchanged.
    outputs.rewrite([&](const std::string& path, std::string text) {
      const std::string extension = std::filesystem::path(path).extension().string();
      return extension == ".csv" || extension == ".pdf" ? text : worded(description, text);
    });
  }
  std::error_code error;
  // Asked for separately so that a file in the folder's place gets a message of its own instead of
  // the system's. A path that does not exist passes on to be created.
  const std::filesystem::file_status out_status = std::filesystem::status(options.out_dir, error);
  if (std::filesystem::exists(out_status) && !std::filesystem::is_directory(out_status)) {
    throw WriteError{options.out_dir, "--out-dir names a file, not a folder"};
  }
  // An existing folder is not an error: create_directories then returns false but leaves `error`
  // clear, so `error` is tested and not the result.
  std::filesystem::create_directories(options.out_dir, error);
  if (error) throw WriteError{options.out_dir, "the folder cannot be made: " + error.message()};
  // The first step that touches earlier outputs. The "wrote" lines follow it, so they are not
  // printed when it throws.
  outputs.replace_all();
  for (const std::string& path : outputs.paths()) std::cout << "wrote " << path << "\n";
  for (const std::string& message : charts.messages) std::cout << message << "\n";
  // A previous run's figure that this run does not make would no longer match the tables.
  for (const std::string& name : charts.stale) {
    const std::filesystem::path path = dir / name;
    // Only plain files are removed, never a folder of that name. Both calls report through
    // `error`, so a figure that cannot be removed prints nothing and the status stays 0; by now
    // the new outputs are in place.
    if (std::filesystem::is_regular_file(path, error) && std::filesystem::remove(path, error)) {
      std::cout << "removed " << path.string() << " (of an earlier report)\n";
    }
  }
  return 0;
}

int usage_error(const std::string& message) {
  std::cerr << message << "\nRun with --help for more information.\n";
  return kUsageStatus;
}

}  // namespace

// Declares the options, parses, then hands over to run(). The status is 0 on success or help, 2
// for a command line that is wrong or says too little, and 1 for other failures.
int main(int argc, char** argv) {
  CLI::App app{
      "Splits each survey year's change in mean modelled earnings from the base year (r1 - r5)\n"
      "into participation (r1 - r2), hours (r2 - r3), wage structure (r3 - r4) and composition\n"
      "(r4 - r5), with bootstrap standard errors and 95% intervals when bootstrap files are\n"
      "given. Reads the estimator's run record run_<gender>.json when there is one. Writes\n"
      "decomposition_<gender>.csv, .md and .tex and the charts levels_<gender>,\n"
      "components_<gender> and shares_<gender> (SVG, and PDF through rsvg-convert), each with\n"
      "its caption (<gender>: men or women); with the detail files of a run with -detail 1 also\n"
      "detailed_<gender>.csv and .md and the charts detail-wage-structure_<gender> and\n"
      "detail-composition_<gender>.",
      "earndecomp-report"};
  Options options;
  SourceRequest& request = options.request;
  // check() refuses a path that is not an existing file while parsing. The empty description keeps
  // the validator's own text out of the help, which then shows only the type name; other options
  // below do the same.
  app.add_option("--results", request.results,
                 "Results table (results_noboot_<g>_.txt); default: the one the run record names")
      ->check(CLI::ExistingFile.description(""))
      ->type_name("FILE");
  app.add_option("--bootstrap-dir", request.bootstrap_dir,
                 "Folder of a bootstrap run: its run record lists the bootstrap files, else the "
                 "gender's intermediate_file_bootstrap[_males]<YEAR>.txt are taken")
      ->check(CLI::ExistingDirectory.description(""))
      ->type_name("DIR");
  app.add_option("--pool", request.pool,
                 "Folder of another bootstrap run of the same settings with another -seed, whose "
                 "replications are pooled with those of --bootstrap-dir (repeatable)")
      ->check(CLI::ExistingDirectory.description(""))
      ->type_name("DIR");
  app.add_flag("--unfinished", options.unfinished,
               "Report a run whose record says it is not finished (running, failed or "
               "interrupted), marked as unfinished in every output");
  app.add_option("--record", request.record,
                 "Run record to read (default: run_<gender>.json beside --results and in "
                 "--bootstrap-dir)")
      ->check(CLI::ExistingFile.description(""))
      ->type_name("FILE");
  app.add_option("--gender", request.gender, "1 men, 2 women (default: from the run record)")
      ->check(CLI::IsMember({1, 2}).description(""))
      ->type_name("1|2");
  app.add_option("--base-year", request.base_year,
                 "Base year of the run, when no run record gives it")
      ->check(CLI::Range(survey::kFirstYear, survey::kLastYear).description(""))
      ->type_name("YEAR");
  app.add_option("--interval", options.interval,
                 "Kind of the 95% bootstrap intervals: percentile, basic, normal or "
                 "bias-corrected")
      ->check(CLI::IsMember({"percentile", "basic", "normal", "bias-corrected"}).description(""))
      ->type_name("KIND")
      ->capture_default_str();
  app.add_option("--distribution-year", options.distribution_year,
                 "Also draw the bootstrap distribution of each component in this year "
                 "(distribution-<YEAR>_<gender>.svg)")
      ->type_name("YEAR");
  app.add_option(
         "--coefficient-year", options.coefficient_year,
         "Year whose wage equation wage_equation_<gender>.md and .tex show (default: the last)")
      ->type_name("YEAR");
  // Mirrors the first request, but without a base year option of its own: run() hands down the
  // first run's.
  SourceRequest& second = options.second;
  app.add_option("--second-results", second.results,
                 "The other gender's results table, for a table of both genders side by side")
      ->check(CLI::ExistingFile.description(""))
      ->type_name("FILE");
  app.add_option("--second-bootstrap-dir", second.bootstrap_dir,
                 "The other gender's bootstrap folder")
      ->check(CLI::ExistingDirectory.description(""))
      ->type_name("DIR");
  app.add_option("--second-record", second.record, "The other gender's run record")
      ->check(CLI::ExistingFile.description(""))
      ->type_name("FILE");
  app.add_option("--second-gender", second.gender,
                 "The other gender, 1 or 2 (default: from its run record or results table)")
      ->check(CLI::IsMember({1, 2}).description(""))
      ->type_name("1|2");
  app.add_option("--other-order", options.other_order_dir,
                 "Output folder of the same study run with the other -order: writes "
                 "orders_<gender>.csv and .md, the components in both orders of the chain and "
                 "their average")
      ->check(CLI::ExistingDirectory.description(""))
      ->type_name("DIR");
  // expected(2) makes one year alone a parse error, so run() can index both elements without
  // testing the size.
  app.add_option("--gap-change", options.gap_change,
                 "Two years of a gap run (-gap 1): writes gap_change_<gender>.csv, .md and .tex, "
                 "the change of the gap and of each component between them, with standard errors")
      ->expected(2)
      ->check(CLI::Range(survey::kFirstYear, survey::kLastYear).description(""))
      ->type_name("FIRST SECOND");
  app.add_option("--out-dir", options.out_dir, "Folder for the outputs (created if missing)")
      ->type_name("DIR")
      ->capture_default_str();
  try {
    // CallForHelp derives from ParseError, so its clause has to come first; the other way round,
    // --help would end with status 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Called for the message it prints; its own exit code is dropped so that bad command lines end
    // with 2 alike.
    app.exit(e);
    return kUsageStatus;
  }
  // Checked by hand because any one of the three will do, so none of them can be marked required.
  if (request.results.empty() && request.bootstrap_dir.empty() && request.record.empty()) {
    return usage_error("One of --results, --bootstrap-dir and --record is required");
  }
  // The dereference relies on the list of names checked while parsing; a name added there and not
  // in interval_kind() would leave an empty optional here.
  const IntervalKind interval = *interval_kind(options.interval);
  // Needed apart from the text, since typing the default kind must differ from typing nothing:
  // only the latter lets build() choose by the split.
  options.interval_given = app.count("--interval") > 0;

  try {
    return run(options, interval);
  } catch (const UsageError& e) {
    // UsageError does not derive from std::exception, so it needs a clause of its own. Of these
    // clauses only this one gives status 2; the others print and fall through to the return of 1.
    return usage_error(e.message);
  } catch (const IOException& e) {
    std::cerr << "File not found: " << e.file_name() << "\n";
  } catch (const InputError& e) {
    std::cerr << "Error: " << e.message() << "\n";
  } catch (const WriteError& e) {
    std::cerr << "Error: cannot write " << e.path << (e.reason.empty() ? "" : ": " + e.reason)
              << "\n";
  } catch (const ConversionError& e) {
    std::cerr << "Error: cannot make a chart's PDF: " << e.message << "\n";
  } catch (const std::bad_alloc&) {
    // Has to stand before std::exception, its base class, which would otherwise take it.
    std::cerr << "Error: out of memory\n";
  } catch (const std::exception& e) {
    // A fault of the report itself, not of its inputs: a message and status 1, never an abort.
    std::cerr << "Error: the report failed: " << e.what() << "\n";
  }
  return 1;
}
