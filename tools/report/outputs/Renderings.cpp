#include "report/outputs/Renderings.h"

#include "report/formats/CsvFormat.h"
#include "report/products/DecompositionRows.h"

std::string report_csv(const std::vector<YearReport>& report, const RunDescription& run) {
  return csv_table(decomposition_rows(report, run));
}
