// earndecomp-report: the decomposition of the change in mean modelled earnings from the base year,
// per survey year, from a results table and/or the bootstrap files of one gender.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "CsvWriter.h"
#include "MarkdownWriter.h"
#include "ReportCharts.h"
#include "ReportInputs.h"
#include "YearReport.h"
#include "data/InputError.h"
#include "foundation/AtomicFile.h"
#include "foundation/IOException.h"

namespace {

// An output file that could not be written.
struct WriteError {
  std::string path;
};

struct Options {
  std::string results;
  std::string bootstrap_dir;
  int gender = 0;
  std::string out_dir = ".";
};

int run(const Options& options) {
  std::vector<YearLevels> results;
  std::vector<BootstrapYear> bootstrap;
  if (!options.results.empty()) results = read_results_table(options.results);
  if (!options.bootstrap_dir.empty()) {
    bootstrap = read_bootstrap_dir(options.bootstrap_dir, options.gender);
  }
  const std::vector<YearReport> report = build_report(results, bootstrap);
  if (report.empty()) throw InputError(options.results + ": the table holds no years");

  for (const YearReport& year : report) {
    if (year.replications_left_out > 0) {
      std::cout << year.year << ": " << year.replications_left_out << " of "
                << year.replications_read
                << " replications hold nan (a singular regression) and were left out\n";
    }
  }

  std::error_code error;
  std::filesystem::create_directories(options.out_dir, error);
  if (error) throw WriteError{options.out_dir};
  const std::filesystem::path dir(options.out_dir);
  const auto write = [&](const char* name, const std::string& text) {
    const std::string path = (dir / name).string();
    try {
      replace_file(path, text);
    } catch (const IOException&) {
      throw WriteError{path};
    }
    std::cout << "wrote " << path << "\n";
  };
  write("decomposition.csv", report_csv(report));
  write("decomposition.md", report_markdown(report));
  write("levels.svg", render_svg(levels_chart(report)));
  write("components.svg", render_svg(components_chart(report)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Splits each survey year's change in mean modelled earnings from the base year (r1 - r5)\n"
      "into participation (r1 - r2), hours (r2 - r3), wage structure (r3 - r4) and composition\n"
      "(r4 - r5), with bootstrap standard errors and 95% percentile intervals when bootstrap\n"
      "files are given. Writes decomposition.csv, decomposition.md, levels.svg and\n"
      "components.svg.",
      "earndecomp-report"};
  Options options;
  app.add_option("--results", options.results,
                 "Results table of a run without bootstrap (results_noboot_<g>_.txt)")
      ->check(CLI::ExistingFile.description(""))
      ->type_name("FILE");
  CLI::Option* dir = app.add_option("--bootstrap-dir", options.bootstrap_dir,
                                    "Folder with the bootstrap files of one gender "
                                    "(intermediate_file_bootstrap<YEAR>.txt or "
                                    "intermediate_file_bootstrap_males<YEAR>.txt)")
                         ->check(CLI::ExistingDirectory.description(""))
                         ->type_name("DIR");
  CLI::Option* gender =
      app.add_option("--gender", options.gender, "Gender of the bootstrap files: 1 men, 2 women")
          ->check(CLI::IsMember({1, 2}).description(""))
          ->type_name("1|2");
  dir->needs(gender);
  app.add_option("--out-dir", options.out_dir, "Folder for the outputs (created if missing)")
      ->type_name("DIR")
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);
  if (options.results.empty() && options.bootstrap_dir.empty()) {
    return app.exit(CLI::RequiredError("--results or --bootstrap-dir"));
  }

  try {
    return run(options);
  } catch (const IOException& e) {
    std::cerr << "File not found: " << e.file_name() << "\n";
  } catch (const InputError& e) {
    std::cerr << "Error: " << e.message() << "\n";
  } catch (const WriteError& e) {
    std::cerr << "Error: cannot write " << e.path << "\n";
  }
  return 1;
}
