// Writes the stat reader's seed files with ReadStat's writer: a small extract as .dta, .sav,
// .zsav and .sas7bdat, each prefixed by the format byte the fuzz target reads. The .zsav seed is
// a compressed file, so that mutations start inside ReadStat's zlib reader rather than having to
// find its layout from plain .sav bytes. Usage: make_stat_seeds <folder>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ExtractWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  import_test::Extract e;
  e.names = {"YEAR", "SEX", "AGE", "EDUC", "WKSWORK1", "UHRSWORKLY", "INCWAGE"};
  e.rows = {{"1990", "1", "30", "73", "52", "40", "41600"},
            {"1990", "2", "45", "", "26", "20", ""},
            {"1991", "1", "64", "10", "0", "999", "0"}};
  e.declared_missing = {{"INCWAGE", 99999998}};
  const struct {
    const char* extension;
    char format;
  } kinds[] = {{".dta", 0}, {".sav", 1}, {".zsav", 2}, {".sas7bdat", 3}};
  for (const auto& kind : kinds) {
    const std::string file = folder + "/stat-seed" + kind.extension;
    import_test::write_stat_file(file, e);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    in.close();
    std::remove(file.c_str());
    std::ofstream seed(folder + "/stat-seed-" + std::to_string(kind.format), std::ios::binary);
    seed << kind.format << bytes.str();
  }
  return 0;
}
