/*
 * Replaces an output folder as a whole by renaming a finished folder into its place. The
 * constructor settles the target path, clears up after killed imports, refuses a folder with
 * foreign content and creates a staging folder beside the target. write() then adds files to the
 * staging folder, and commit(), called once after the last write, swaps it with the target. Until
 * commit() the target's files stay untouched, and the destructor removes the staging folder if
 * commit() did not succeed. The process number in the sibling names is what tells a dead import's
 * leftovers from the folder of one still running.
 */
#include "OutputFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "data/InputError.h"

namespace importer {
namespace {

namespace fs = std::filesystem;

// A sibling is named "." + folder name + mark + process number. Neither mark is a prefix of the
// other, so pid_after cannot take an old set for a staging folder.
const char* const kSiblingMark = ".earndecomp-import.";
const char* const kOldSiblingMark = ".earndecomp-import-old.";

// Whether the process `pid` no longer exists (a process of another user still exists).
bool process_gone(long pid) {
  // Signal 0 only asks whether the process exists. Numbers of 0 and below must not reach kill,
  // which would take them as process groups.
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The process number at the end of a name "<prefix><digits>", or -1.
long pid_after(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  long pid = 0;
  for (std::size_t k = prefix.size(); k < name.size(); ++k) {
    // One character that is not a digit disqualifies the whole name. The limit is tested before
    // the next digit is added, so pid stays below about 1,000,000,010 and cannot overflow even a
    // 32-bit long.
    if (name[k] < '0' || name[k] > '9' || pid > 100000000) return -1;
    pid = pid * 10 + (name[k] - '0');
  }
  return pid;
}

void sync_folder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: a folder that cannot be opened is left unsynced and the import goes on.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string error_text() { return std::strerror(errno); }

// The table names an import writes, and the temporaries a killed one may leave beside them:
// the replace-in-place temporaries of earlier versions (".<table>.tmp.<pid>.<n>") and the
// spill files (".earndecomp-import.XXXXXX").
bool is_import_temporary(const std::string& name) {
  static const std::regex kTemporary(
      R"(\.(data_[0-9]{4}_(males|females)_2020_MR_1\.txt|import\.json)\.tmp\.[0-9]+\.[0-9]+|\.earndecomp-import\.[A-Za-z0-9]{6})");
  // The whole name has to match: ".import.json.tmp.12.3" does, the same name without its leading
  // dot does not.
  return std::regex_match(name, kTemporary);
}

}  // namespace

// out_dir_ keeps the caller's spelling for messages; the work is done on the absolute path in
// target_.
OutputFolder::OutputFolder(const std::string& out_dir)
    : out_dir_(out_dir.empty() || out_dir.back() == '/' ? out_dir : out_dir + "/") {
  if (out_dir.empty()) throw InputError("the output folder name is empty");
  std::error_code ec;
  fs::path target = fs::absolute(out_dir, ec).lexically_normal();
  // "data/" normalizes to a path with an empty last part; its parent is the folder meant, and
  // name_ needs that last part.
  if (target.filename().empty()) target = target.parent_path();
  // A folder reached through a symbolic link is replaced where it is, the link kept.
  std::error_code link_ec;
  if (!ec && fs::symlink_status(target, link_ec).type() == fs::file_type::symlink) {
    // A link that leads nowhere sets ec here and is refused below.
    target = fs::canonical(target, ec);
  }
  if (ec || target == target.root_path()) {
    throw InputError(out_dir_ + ": cannot be the output folder" + (ec ? ": " + ec.message() : ""));
  }
  const fs::path here = fs::current_path(ec);
  const fs::path canonical = fs::weakly_canonical(target, ec);
  // Climbs from the current folder to the root: run from /w/run, the targets /w/run and /w are
  // refused and /w/run/data is accepted. The target may not exist yet, hence the weakly canonical
  // form.
  for (fs::path p = here; !ec && !p.empty(); p = p.parent_path()) {
    if (p == canonical) {
      throw InputError(out_dir_ +
                       ": holds the current folder; the import replaces its output folder as a "
                       "whole, so name a folder of its own (e.g. --out data/)");
    }
    if (p == p.root_path()) break;
  }
  target_ = target.string();
  parent_ = target.parent_path().string();
  name_ = target.filename().string();
  if (fs::exists(target, ec) && !fs::is_directory(target, ec)) {
    throw InputError(out_dir_ + ": is not a folder");
  }
  // Creates just the parent; a new target comes into being through the rename in commit().
  fs::create_directories(parent_, ec);
  if (ec) throw InputError(out_dir_ + ": cannot create the folder it is in: " + ec.message());

  // Has to run before check_contents: it may put an old set back as the target, and that set must
  // then be examined like any other.
  remove_stale_siblings();
  check_contents();
  // Beside the target, because rename does not work across file systems.
  staging_ = parent_ + "/." + name_ + kSiblingMark + std::to_string(::getpid());
  fs::remove_all(staging_, ec);  // a folder of an earlier process of the same number
  // mkdir fails if the name still exists, so the import cannot start in a folder that already
  // holds files.
  if (::mkdir(staging_.c_str(), 0777) != 0) {
    throw InputError(out_dir_ + ": cannot create the folder for the new tables beside it (" +
                     staging_ + "): " + error_text());
  }
  staging_ += "/";
}

OutputFolder::~OutputFolder() {
  // The error code keeps remove_all from throwing out of a destructor.
  if (committed_ || staging_.empty()) return;
  std::error_code ec;
  fs::remove_all(staging_, ec);
}

void OutputFolder::remove_stale_siblings() const {
  std::error_code ec;
  const std::string sibling = "." + name_ + kSiblingMark;
  const std::string old_sibling = "." + name_ + kOldSiblingMark;
  for (const fs::directory_entry& entry : fs::directory_iterator(parent_, ec)) {
    const std::string name = entry.path().filename().string();
    const long pid = pid_after(name, sibling);
    const long old_pid = pid_after(name, old_sibling);
    std::error_code remove_ec;
    // The folder of a live process is left alone, so an import running at the same time keeps its
    // staging folder.
    if (pid > 0 && process_gone(pid) && entry.is_directory(remove_ec)) {
      fs::remove_all(entry.path(), remove_ec);
    } else if (old_pid > 0 && process_gone(old_pid) && entry.is_directory(remove_ec)) {
      // Left between the two renames of a file system without an exchanging rename: the old
      // set goes back unless the new one arrived.
      if (!fs::exists(target_, remove_ec)) {
        fs::rename(entry.path(), target_, remove_ec);
      } else {
        fs::remove_all(entry.path(), remove_ec);
      }
    }
  }
}

void OutputFolder::check_contents() {
  std::error_code ec;
  if (!fs::is_directory(target_, ec)) return;
  std::set<std::string> listed;  // the tables an earlier import's metadata lists
  const fs::path metadata = fs::path(target_) / kMetadataFile;
  const bool has_metadata = fs::is_regular_file(metadata, ec);
  if (has_metadata) {
    std::ifstream in(metadata, std::ios::binary);
    // With exceptions turned off, broken JSON gives a discarded value, which is no object and so
    // ends in the else branch below.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    const auto format = json.is_object() ? json.find("format") : json.end();
    if (format != json.end() && format->is_string() && *format == "earndecomp-import" &&
        json.contains("tables") && json["tables"].is_array()) {
      for (const nlohmann::json& table : json["tables"]) {
        if (table.is_object() && table.contains("file") && table["file"].is_string()) {
          listed.insert(table["file"].get<std::string>());
        }
      }
    } else {
      listed.insert("");  // not an import's metadata: every table counts as a user's file
    }
  }
  std::vector<std::string> foreign;
  for (const fs::directory_entry& entry : fs::directory_iterator(target_, ec)) {
    const std::string name = entry.path().filename().string();
    std::error_code type_ec;
    // is_regular_file follows links, so links are ruled out separately: a link counts as foreign
    // even under a listed table's name, and so does a subfolder.
    const bool regular = entry.is_regular_file(type_ec) && !entry.is_symlink(type_ec);
    const bool own = regular && ((has_metadata && listed.count("") == 0 &&
                                  (name == kMetadataFile || listed.count(name) > 0)) ||
                                 is_import_temporary(name));
    if (!own) foreign.push_back(name);
    if (own && listed.count(name) > 0) earlier_tables_.insert(name);
  }
  // A folder that cannot be opened yields no entries and would look empty; without this test it
  // would pass as free to replace.
  if (ec) throw InputError(out_dir_ + ": cannot be read: " + ec.message());
  if (foreign.empty()) return;
  // Directory order is unspecified, so sorting keeps the message stable. Five files a to e are
  // shown as "a, b, c and 2 more".
  std::sort(foreign.begin(), foreign.end());
  std::string names;
  for (std::size_t k = 0; k < foreign.size() && k < 3; ++k) {
    names += (k > 0 ? ", " : "") + foreign[k];
  }
  if (foreign.size() > 3) names += " and " + std::to_string(foreign.size() - 3) + " more";
  throw InputError(out_dir_ + ": holds files that no earlier import wrote (" + names +
                   (has_metadata ? "" : "; there is no " + std::string(kMetadataFile)) +
                   "); the import replaces the whole folder, so name a new or empty folder, or "
                   "one that holds an earlier import only");
}

void OutputFolder::write(const std::string& name, std::string_view bytes) {
  const std::string path = staging_ + name;
  const auto fail = [&]() {
    throw InputError(out_dir_ + name + ": cannot be written: " + error_text());
  };
  // O_EXCL makes a second write of the same name fail instead of overwriting the first.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) fail();
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // write may take fewer bytes than offered, so the loop goes on from where it stopped; an
    // interrupted call is repeated.
    const ssize_t put = ::write(fd, p, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // close may change errno, and fail() builds its message from it.
      const int saved = errno;
      ::close(fd);
      errno = saved;
      fail();
    }
    p += put;
    left -= static_cast<std::size_t>(put);
  }
  // The bytes must be on disk before commit() renames the folder; otherwise a power loss could
  // leave the new set in place with incomplete files.
  if (::fsync(fd) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    fail();
  }
  // Some file systems report a failed write only at close.
  if (::close(fd) != 0) fail();
}

void OutputFolder::commit() {
  std::string staging = staging_;
  staging.pop_back();
  sync_folder(staging);
  std::error_code ec;
  if (!fs::exists(target_, ec)) {
    // RENAME_NOREPLACE refuses a target that has appeared since the check. The plain rename serves
    // file systems without that flag, and it too fails on a folder that has content.
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0 &&
        ::rename(staging.c_str(), target_.c_str()) != 0) {
      throw InputError(out_dir_ + ": cannot be created: " + error_text());
    }
  } else if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) !=
             0) {
    // These two codes mean that the exchange is not supported; any other is a real failure, with
    // the target still in place.
    if (errno != EINVAL && errno != ENOSYS) {
      throw InputError(out_dir_ + ": cannot be replaced: " + error_text());
    }
    // A file system without an exchanging rename: two renames. A kill between them leaves the
    // old set under the "-old" sibling, which the next import puts back.
    const std::string old = parent_ + "/." + name_ + kOldSiblingMark + std::to_string(::getpid());
    if (::rename(target_.c_str(), old.c_str()) != 0) {
      throw InputError(out_dir_ + ": cannot be replaced: " + error_text());
    }
    if (::rename(staging.c_str(), target_.c_str()) != 0) {
      // Taken before the rename that puts the old set back, since that call can change errno.
      const std::string why = error_text();
      ::rename(old.c_str(), target_.c_str());
      throw InputError(out_dir_ + ": cannot be replaced: " + why);
    }
    // From here staging names the old set, as it does after an exchange, so the last line removes
    // the right folder in both cases. After a first import the path no longer exists and nothing
    // is removed.
    staging = old;
  }
  // Set as soon as the new set is in place: trouble in the cleanup below no longer counts as a
  // failed import. The parent is synced before the old set is deleted, so that the rename is on
  // disk first.
  committed_ = true;
  sync_folder(parent_);
  fs::remove_all(staging, ec);  // the old set; a kill here leaves it to the next import
}

}  // namespace importer
