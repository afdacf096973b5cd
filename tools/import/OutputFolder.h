#pragma once
// The output folder of an import, replaced as one set in one step. The tables and the import's
// metadata are written into a fresh sibling folder (".<name>.earndecomp-import.<pid>"); once
// every file is on disk, one rename exchanges it with the output folder, and the old set,
// now under the sibling's name, is removed. A kill at any moment leaves the old complete set
// or the new one, never a mix, and never a table of an earlier import beside the new ones.
//
// The folder being replaced must be empty or hold an earlier import's files only (its
// import.json, the tables that file lists, and temporaries of killed imports): any other file is
// a user's, and the import refuses to run rather than delete it. Sibling folders of killed
// imports (whose process is gone) are removed before a new one is made.
#include <set>
#include <string>
#include <string_view>

namespace importer {

// The name of the metadata file beside the tables.
inline constexpr const char* kMetadataFile = "import.json";

class OutputFolder {
 public:
  // Checks the output folder and prepares the sibling. Raises InputError naming the folder
  // and the fault (a user's file in it, a name that is not a folder, no way to create the
  // sibling).
  explicit OutputFolder(const std::string& out_dir);
  ~OutputFolder();  // removes the sibling unless committed
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // The sibling folder, ending in '/': temporary files of the import go there too.
  const std::string& staging() const { return staging_; }

  // Writes a file of the new set and flushes it to disk. InputError naming the file as it will
  // be called in the output folder when that fails (a full disk).
  void write(const std::string& name, std::string_view bytes);

  // Puts the new set in place of the old one in one step, then removes the old set.
  void commit();

  // The tables of the earlier import found in the output folder, as its import.json lists them
  // (empty for a new or empty folder): those the new set does not write go with the old set.
  const std::set<std::string>& earlier_tables() const { return earlier_tables_; }

 private:
  void remove_stale_siblings() const;
  void check_contents();

  std::string out_dir_;  // as given, for messages, ending in '/'
  std::string target_;   // the real path of the output folder, without a trailing '/'
  std::string parent_;
  std::string name_;
  std::string staging_;
  std::set<std::string> earlier_tables_;
  bool committed_ = false;
};

}  // namespace importer
