/*
 * Decides on world process 0 whether a run may write into its folder, and tells the other
 * processes. claim_output_folder makes the folder, takes the lock, reads the record found there
 * and passes it to decide_on_folder, which touches no lock and prints nothing but returns an
 * action with its message. The lock comes before the record is read, so that no other run holding
 * to the same lock can change the record between the decision and the first write. Failures are
 * gathered in a verdict, and the function ends in one broadcast that all processes must reach.
 */
#include "run/record/OutputFolder.h"

#include <fcntl.h>
#include <mpi.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

#include "data/InputError.h"
#include "data/SurveyTable.h"
#include "foundation/IOException.h"
#include "run/record/FinishedRun.h"
#include "run/record/RecordFile.h"
#include "run/record/Resume.h"
#include "run/settings/OutputFiles.h"

FolderLock::FolderLock(std::string path) : path_(std::move(path)) {
  // O_CLOEXEC keeps the descriptor, and the lock with it, out of programs started later by exec;
  // O_NOFOLLOW makes the open fail when the path is a symbolic link.
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) throw UnwritableOutput(path_);
  // LOCK_NB makes a busy lock return at once. A signal only repeats the attempt, a lock held
  // elsewhere leaves held_ false for the caller to test, and any other error counts as a file that
  // cannot be written.
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return;
    throw UnwritableOutput(path_);
  }
  held_ = true;
}

FolderLock::~FolderLock() {
  // Closing the descriptor gives up the lock as well, so there is no separate unlock.
  if (fd_ >= 0) ::close(fd_);
}

std::string folder_lock_path(const RunSettings& s) {
  // ".run_2.lock" beside "run_2.json".
  const std::string record = survey::run_record_name(s.gender);
  // The ending is cut at the last dot and a leading dot is added. The gender is part of the name,
  // so runs of different genders in one folder do not block each other.
  return output_path(s, "." + record.substr(0, record.rfind('.')) + ".lock");
}

std::string replications_saved(const RunRecord& record) {
  const std::string asked = record.iterations ? std::to_string(*record.iterations) : "?";
  std::string text;
  for (const auto& [year, entry] : record.years) {
    const int n = entry.replications.value_or(0);
    // Years without replications are left out, so an empty text means that nothing would be lost;
    // decide_on_folder relies on this.
    if (n == 0) continue;
    const bool first = text.empty();
    if (!first) text += ", ";
    text += std::to_string(year) + ": " + std::to_string(n) + " of " + asked;
    if (first) text += " replications";
  }
  return text;
}

FolderDecision decide_on_folder(const RunSettings& s, const std::string& record_path,
                                const std::optional<RunRecord>& recorded, bool damaged,
                                const RunRecord& current) {
  using Action = FolderDecision::Action;
  const int option = s.resume_option;
  // -resume 1 continues whatever is there, and says why when it cannot.
  if (option == 1) return {Action::resume, {}};
  // This test must come before `recorded` is looked at: a damaged file leaves it empty, which
  // would otherwise pass for a folder without a record and be overwritten without a word.
  if (damaged) {
    if (option == 0) {
      return {Action::start, "Note: -resume 0: " + record_path +
                                 " is not a whole run record; it is replaced by this run's"};
    }
    return {Action::refuse,
            record_path +
                ": not a whole run record (damaged or cut short), so it cannot say whether the "
                "bootstrap files beside it would be lost; -resume 0 starts afresh and replaces it"};
  }
  // A point run's record, or a bootstrap run that saved nothing yet: nothing to lose.
  const std::string saved = recorded && recorded->bootstrap.value_or(false)
                                ? replications_saved(*recorded)
                                : std::string();
  // Past this line `recorded` holds a record, since the text can be filled only from one; the
  // dereferences below depend on it.
  if (saved.empty()) return {Action::start, {}};

  const std::string status = recorded->status.empty() ? "unknown" : recorded->status;
  std::vector<std::string> differences = resume_differences(*recorded, current);
  // A point run has no replications: its -iterations is no difference worth naming.
  if (!s.bootstrap) {
    // The entry is recognised by its opening words, so this must stay in step with the wording of
    // resume_differences.
    std::erase_if(differences,
                  [](const std::string& d) { return d.rfind("iterations (", 0) == 0; });
  }
  if (option == 0) {
    return {Action::start, "Note: -resume 0: starting afresh; the bootstrap run of " + record_path +
                               " (status \"" + status + "\") is discarded with its replications (" +
                               saved + "), which this run overwrites"};
  }
  if (differences.empty()) {
    // The same study: -resume 2 continues it (a finished one only runs its point estimates
    // again); run again without -resume, a finished one gives the same files.
    if (option == 2) return {Action::resume, {}};
    if (status == "finished") {
      const std::string changed = finished_run_changed(*recorded, record_path);
      if (changed.empty()) {
        return {Action::finished,
                "Note: " + record_path + " describes this run, finished (" + saved +
                    "), and its input tables and files are as it recorded them: nothing is run "
                    "again. -resume 0 runs it again from the start"};
      }
      return {Action::start, "Note: " + record_path + " describes this run, finished, but " +
                                 changed + ": it is run again from the start"};
    }
  }
  // Two cases are left: the same settings, not finished and without -resume 2, or other settings
  // without -resume 0 or 1. The second also refuses -resume 2, which continues only the same
  // study.
  std::string reason = record_path + " describes ";
  if (differences.empty()) {
    reason += "an unfinished bootstrap run (status \"" + status + "\")";
  } else {
    reason += std::string(status == "finished" ? "a finished" : "an unfinished") +
              " bootstrap run (status \"" + status + "\") with other settings";
  }
  reason += ", whose replications a new run would overwrite: " + saved + ".";
  for (const std::string& d : differences) reason += "\n  " + d;
  reason += differences.empty()
                ? "\n-resume 1 continues it; -resume 0 starts afresh and discards them"
                : "\n-resume 0 starts afresh and discards them; or write this run into another "
                  "folder (-outdir)";
  return {Action::refuse, reason};
}

int claim_output_folder(RunSettings& s, int world_rank, int world_size,
                        const std::vector<std::string>& command_line,
                        std::optional<FolderLock>& lock, std::ostream& err) {
  // Process 0 alone changes these before the broadcast, so the other processes must not act on
  // their own copies.
  int verdict[2] = {0, s.resume ? 1 : 0};  // exit status, resume
  if (world_rank == 0) {
    const std::string record_path = output_path(s, survey::run_record_name(s.gender));
    try {
      make_output_directory(s);
      // The lock is built in the caller's optional, so it outlives this function and lasts as long
      // as the caller keeps it.
      lock.emplace(folder_lock_path(s));
      if (!lock->held()) {
        err << "Error: " << lock->path()
            << ": another run is writing into this folder (it holds this lock); wait for it to "
               "end, or write into another folder (-outdir)\n";
        verdict[0] = 1;
      }
    } catch (const UnwritableOutput& e) {
      err << "Error: " << e.file_name() << ": cannot be written\n";
      verdict[0] = 1;
    }
    std::error_code ec;
    // With the error code this overload does not throw: a missing file simply gives a status for
    // which exists() is false.
    const std::filesystem::file_status found = std::filesystem::status(record_path, ec);
    // A folder (or a device) where the record belongs is no record of an earlier run, and this
    // run cannot put its own there; -resume 1 reads it and names what it is.
    if (verdict[0] == 0 && std::filesystem::exists(found) &&
        !std::filesystem::is_regular_file(found) && s.resume_option != 1) {
      err << "Error: " << record_path << ": cannot be written\n";
      verdict[0] = 1;
    }
    if (verdict[0] == 0) {
      std::optional<RunRecord> recorded;
      bool damaged = false;
      if (std::filesystem::exists(found)) {
        try {
          recorded = read_run_record(record_path);
        } catch (const InputError&) {
          damaged = true;
        }
      }
      // Without a group size the whole world is one group: 8 processes give 1 group of 8, and a
      // group size of 4 gives 2 groups.
      const int group_size = s.group_size > 0 ? s.group_size : world_size;
      // This record is built for the comparison only and is not saved, so the one in the folder is
      // still untouched if the run is refused.
      const RecordFile starting(record_path, s, command_line,
                                GroupLayout{world_size, group_size, world_size / group_size});
      const RunRecord current = starting.record();
      const FolderDecision decision = decide_on_folder(s, record_path, recorded, damaged, current);
      switch (decision.action) {
        case FolderDecision::Action::refuse:
          err << "Error: " << decision.message << "\n";
          verdict[0] = 1;
          break;
        case FolderDecision::Action::resume:
          verdict[1] = 1;
          break;
        case FolderDecision::Action::start:
          // The note is kept in the settings instead of being printed here, unlike the messages of
          // the refused and finished cases.
          s.folder_note = decision.message;
          verdict[1] = 0;
          break;
        case FolderDecision::Action::finished:
          err << decision.message << "\n";
          verdict[0] = kFolderRunFinished;
          break;
      }
    }
    err << std::flush;
  }
  // Collective call: an early return on process 0 above would leave the others waiting here, which
  // is why errors are stored in the verdict.
  MPI_Bcast(verdict, 2, MPI_INT, 0, MPI_COMM_WORLD);
  s.resume = verdict[1] == 1;
  return verdict[0];
}
