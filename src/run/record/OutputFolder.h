#pragma once
// The output folder of a run: one run of a gender at a time, and no bootstrap work thrown away
// without being told.
//
// World process 0 holds an exclusive lock (flock) on `.run_<gender>.lock` beside the run record
// for the whole run; a second run into the folder, or a resume while the processes of a killed
// launcher still write there, finds it held and is refused. The lock goes with the process, so
// a run that is killed never leaves it behind; the file itself stays (removing it would let two
// runs lock two different files of the same name).
//
// Before anything is written, the record already in the folder decides how the run may start: a
// record of a bootstrap run that did not finish, or that finished with other settings, holds
// replications that a fresh start would overwrite, so the run is refused unless -resume says
// what to do with them. A point run's record is replaced as ever.
#include <optional>
#include <ostream>
#include <string>

#include "run/settings/RunSettings.h"
#include "schema/RunRecord.h"

class FolderLock {
 public:
  // Opens (making it when missing) and locks `path`. Raises UnwritableOutput(path) when the file
  // cannot be made; held() is false when another process holds the lock.
  explicit FolderLock(std::string path);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return held_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool held_ = false;
};

// "1991: 60 of 60 replications, 1992: 23 of 60": the bootstrap replications a record counts,
// by year (empty when it counts none).
std::string replications_saved(const RunRecord& record);

// The lock file of the gender's run in the output folder of the settings.
std::string folder_lock_path(const RunSettings& settings);

// What the run does with the folder it writes into.
struct FolderDecision {
  enum class Action { start, resume, refuse, finished };
  Action action = Action::start;
  // refuse: the error (without "Error: "); start over the files of a bootstrap run (-resume 0):
  // the note of what is discarded; finished (this very run, finished, its files as recorded:
  // nothing to do): the note that says so. Empty otherwise.
  std::string message;
};

// The decision for a run of settings `s` (its -resume option as given) whose record would be
// `record_path`, given what the folder holds there: no record (`recorded` empty, `damaged`
// false), a file that is not a whole run record (`damaged`), or the record `recorded`.
// `current` is this run's record as it starts (settings, layout, version; no inputs yet), to
// tell a finished bootstrap of the same settings from one of others.
FolderDecision decide_on_folder(const RunSettings& s, const std::string& record_path,
                                const std::optional<RunRecord>& recorded, bool damaged,
                                const RunRecord& current);

// Collective over the world: world process 0 makes the output folder, takes `lock` and decides
// on the record it finds; every process learns the outcome and sets s.resume for -resume 2.
// Refusals and notes go to `err` on process 0. Returns 0 to go on, kFolderRunFinished when the
// folder holds this very run finished (nothing to do; the program ends with status 0), else the
// exit status.
inline constexpr int kFolderRunFinished = -1;
int claim_output_folder(RunSettings& s, int world_rank, int world_size,
                        const std::vector<std::string>& command_line,
                        std::optional<FolderLock>& lock, std::ostream& err);
