// earndecomp-import: turns a pooled survey extract with named variables (CSV, Stata, SPSS or SAS)
// and a mapping file into the estimator's input tables, one per survey year and gender.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <string>

#include "Importer.h"
#include "Mapping.h"
#include "data/InputError.h"
#include "foundation/IOException.h"

int main(int argc, char** argv) {
  CLI::App app{
      "Writes the estimator's input tables (data_<YEAR>_males_2020_MR_1.txt and\n"
      "data_<YEAR>_females_2020_MR_1.txt) from a pooled extract with one row per person and\n"
      "year: a CSV file with a header line of variable names (comma, semicolon or tab), or a\n"
      "Stata .dta, SPSS .sav or .zsav, or SAS .sas7bdat file. The mapping file (TOML) says\n"
      "which variable goes into each column and how its codes are recoded; see docs/import.md.",
      "earndecomp-import"};
  std::string mapping_path;
  std::string out_dir;
  std::string input;
  app.add_option("--mapping", mapping_path, "Mapping file (TOML)")
      ->required()
      ->type_name("MAP.toml");
  app.add_option("--out", out_dir, "Folder for the tables (created if missing)")
      ->required()
      ->type_name("DIR/");
  app.add_option("input", input,
                 "The extract: .csv (or any other name), .dta, .sav, .zsav, .sas7bdat")
      ->required()
      ->type_name("INPUT");
  importer::ImportOptions options;
  app.add_flag("--keep-refused-tables", options.keep_refused_tables,
               "Write the tables even when the estimator would refuse some or all of them "
               "(by default such an import fails and the output folder is left as it was)");
  // A bad command line ends with status 2, like the estimator's; bad input with status 1.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  }

  try {
    const importer::Mapping mapping = importer::read_mapping(mapping_path);
    importer::run_import(mapping, input, out_dir, std::cout, std::cerr, options);
    return 0;
  } catch (const InputError& e) {
    std::cerr << "Error: " << e.message() << "\n";
  } catch (const IOException& e) {
    std::cerr << "File not found: " << e.file_name() << "\n";
  } catch (const std::bad_alloc&) {
    std::cerr << "Error: out of memory\n";
  } catch (const std::exception& e) {
    // A fault of the importer itself, not of the input: still a message and status 1, never an
    // abort without a word.
    std::cerr << "Error: " << input << ": the import failed: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "Error: " << input << ": the import failed\n";
  }
  return 1;
}
