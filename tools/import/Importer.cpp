#include "Importer.h"

#include <algorithm>
#include <memory>

#include "ExtractReader.h"
#include "ImportMetadata.h"
#include "OutputFolder.h"
#include "OutputTables.h"
#include "RowMapper.h"
#include "Summary.h"
#include "data/InputError.h"
#include "data/SurveyTable.h"
#include "foundation/IOException.h"
#include "foundation/Sha256.h"

namespace importer {

namespace {

const char* gender_word(int gender) { return gender == 1 ? "men" : "women"; }

// The tables the estimator's table check would refuse, each with its faults: an import of them
// would replace a usable set with tables that no run can use. Raises InputError naming them.
void refuse_unusable_tables(const std::vector<OutputTable*>& list, const std::string& input,
                            const std::string& folder) {
  std::string refused;
  int count = 0;
  int written = 0;
  for (const OutputTable* t : list) {
    if (t->stats.kept == 0) continue;
    ++written;
    const std::vector<std::string> faults = t->stats.facts.faults();
    if (faults.empty()) continue;
    ++count;
    std::string all;
    for (const std::string& f : faults) all += (all.empty() ? "" : ", ") + f;
    refused += "\n  " + std::to_string(t->year) + " " + gender_word(t->gender) + ": " + all;
  }
  if (count == 0) return;
  const std::string which = count == written
                                ? "every table this import would write"
                                : std::to_string(count) + " of the " + std::to_string(written) +
                                      " tables this import would write";
  throw InputError(input + ": the estimator would refuse " + which + "; nothing is written and " +
                   folder +
                   " is left as it was (mend the mapping, or pass --keep-refused-tables to write "
                   "them as they are):" +
                   refused);
}

}  // namespace

void run_import(const Mapping& mapping, const std::string& input, const std::string& out_dir,
                std::ostream& out, std::ostream& warnings, const ImportOptions& options) {
  const std::string folder = out_dir.empty() || out_dir.back() == '/' ? out_dir : out_dir + "/";
  if (folder.empty()) throw InputError("the output folder name is empty");
  // The new set is built beside the output folder and put in its place in one step at the end;
  // until then the output folder is not touched.
  OutputFolder output(folder);

  std::unique_ptr<RowMapper> mapper;
  std::unique_ptr<OutputTables> tables;
  std::vector<long> no_table;
  ExtractCallbacks callbacks;
  callbacks.header = [&](const std::vector<std::string>& names) {
    mapper = std::make_unique<RowMapper>(mapping, names, input);
    tables =
        std::make_unique<OutputTables>(output.staging(), mapper->fixed_columns(),
                                       mapper->drop_reasons().size(), mapper->design().count());
    no_table.assign(mapper->drop_reasons().size(), 0);
    return mapper->columns();
  };
  callbacks.row = [&](std::span<const SourceValue> values, Place place) {
    const RowOutcome outcome = mapper->map(values, place);
    if (outcome.status == RowOutcome::Status::kNoTable) {
      ++no_table[outcome.reason];
    } else {
      tables->add(outcome);
    }
  };
  read_extract(input, callbacks);

  std::vector<OutputTable*> list = tables->tables();
  if (list.empty()) {
    throw InputError(input + ": no row has a usable year and gender; nothing to write");
  }
  if (std::none_of(list.begin(), list.end(),
                   [](const OutputTable* t) { return t->stats.kept > 0; })) {
    throw InputError(input + ": every row is dropped; nothing to write");
  }

  if (!options.keep_refused_tables) refuse_unusable_tables(list, input, folder);

  MetadataInput metadata;
  metadata.mapping = &mapping;
  metadata.extract = input;
  metadata.extract_sha256 = sha256_file_hex(input);
  metadata.mapping_sha256 = mapping.sha256;
  metadata.columns = tables->columns();
  metadata.design = &mapper->design();
  metadata.reasons = &mapper->drop_reasons();
  metadata.no_table = no_table;
  // One table's text in memory at a time: read back from its spill, described, written.
  for (OutputTable* t : list) {
    metadata.every_table.push_back(t);
    if (t->stats.kept == 0) continue;  // reported in the summary, not written
    const std::string name = survey::input_table_name(t->year, t->gender);
    const std::string text = t->rows->contents(std::to_string(t->stats.kept) + "\t" +
                                               std::to_string(tables->columns()) + "\n");
    t->rows.reset();
    t->distribution = describe_table(text);
    output.write(name, text);
    metadata.tables.push_back({t, name, sha256_hex(text)});
  }
  output.write(kMetadataFile, import_metadata(metadata));
  output.commit();
  // Tables of the earlier import that this one does not write went with the old set; the
  // summary names them, so that no study goes on expecting them.
  std::vector<std::string> removed;
  for (const std::string& earlier : output.earlier_tables()) {
    if (std::none_of(metadata.tables.begin(), metadata.tables.end(),
                     [&](const WrittenTable& t) { return t.file == earlier; })) {
      removed.push_back(earlier);
    }
  }

  SummaryInput summary;
  summary.tables = std::move(list);
  summary.reasons = &mapper->drop_reasons();
  summary.no_table = no_table;
  summary.out_dir = folder;
  summary.removed = std::move(removed);
  summary.weighted = mapper->has_weight();
  summary.columns = tables->columns();
  summary.design = &mapper->design();
  summary.distribution.mapping = &mapping;
  summary.distribution.reasons = &mapper->drop_reasons();
  summary.distribution.filter_reasons = mapper->filter_reasons();
  print_summary(summary, out, warnings);
}

}  // namespace importer
