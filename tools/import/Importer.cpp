#include "Importer.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "ExtractReader.h"
#include "OutputTables.h"
#include "RowMapper.h"
#include "Summary.h"
#include "data/InputError.h"
#include "data/SurveyTable.h"
#include "foundation/AtomicFile.h"
#include "foundation/IOException.h"

namespace importer {
namespace {

namespace fs = std::filesystem;

// Removes the output folder again if this run created it and fails before writing a table.
class CreatedFolder {
 public:
  explicit CreatedFolder(const std::string& path) : path_(path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return;
    created_ = fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path, ec)) {
      throw InputError(path + ": cannot create the output folder: " + ec.message());
    }
  }
  ~CreatedFolder() {
    std::error_code ec;
    if (created_ && !kept_) fs::remove(path_, ec);  // only when still empty
  }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  bool created_ = false;
  bool kept_ = false;
};

}  // namespace

void run_import(const Mapping& mapping, const std::string& input, const std::string& out_dir,
                std::ostream& out, std::ostream& warnings) {
  const std::string folder = out_dir.empty() || out_dir.back() == '/' ? out_dir : out_dir + "/";
  if (folder.empty()) throw InputError("the output folder name is empty");
  CreatedFolder created(folder);

  std::unique_ptr<RowMapper> mapper;
  std::unique_ptr<OutputTables> tables;
  std::vector<long> no_table;
  ExtractCallbacks callbacks;
  callbacks.header = [&](const std::vector<std::string>& names) {
    mapper = std::make_unique<RowMapper>(mapping, names, input);
    tables = std::make_unique<OutputTables>(
        folder, mapper->has_weight() ? kTableColumns : survey::kMinimumColumns,
        mapper->drop_reasons().size());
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
  // The tables are replaced as a set: every one is written to its temporary file first (one
  // table's text in memory at a time), and only then are they renamed over the old ones, so a
  // failure while writing (a full disk) leaves every old table as it was.
  std::vector<PendingReplacement> pending;
  for (OutputTable* t : list) {
    if (t->stats.kept == 0) continue;  // reported in the summary, not written
    const std::string path = folder + survey::input_table_name(t->year, t->gender);
    try {
      pending.emplace_back(path, t->rows->contents(std::to_string(t->stats.kept) + "\t" +
                                                   std::to_string(tables->columns()) + "\n"));
    } catch (const IOException&) {
      throw InputError(path + ": cannot be written");
    }
    t->rows.reset();
  }
  created.keep();
  for (PendingReplacement& table : pending) {
    try {
      table.commit();
    } catch (const IOException& e) {
      throw InputError(e.file_name() + ": cannot be written");
    }
  }

  SummaryInput summary;
  summary.tables = std::move(list);
  summary.reasons = &mapper->drop_reasons();
  summary.no_table = no_table;
  summary.out_dir = folder;
  summary.weighted = mapper->has_weight();
  print_summary(summary, out, warnings);
}

}  // namespace importer
