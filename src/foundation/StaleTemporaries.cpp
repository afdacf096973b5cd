#include "foundation/StaleTemporaries.h"

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

// Keep a temporary's name within the usual 255-byte limit of one path component.
constexpr std::size_t kNameLength = 150;
constexpr std::size_t kHostLength = 60;

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The host part of a temporary's name: the host name without characters that would confuse the
// name's parts or the file system.
const std::string& this_host() {
  static const std::string host = [] {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::string("host");
    std::string text(name);
    for (char& c : text) {
      if (c == '/' || c == '.' || static_cast<unsigned char>(c) < 0x20) c = '_';
    }
    return text.substr(0, kHostLength);
  }();
  return host;
}

// The prefix ".<name>.tmp." of the temporaries of a target name.
std::string prefix_of(const std::string& target) {
  return "." + target.substr(folder_of(target).size()).substr(0, kNameLength) + ".tmp.";
}

// Whether the process `pid` of this host may still be running.
bool may_be_running(pid_t pid) {
  if (pid <= 0) return true;
  if (pid == ::getpid()) return true;  // this process's own pending replacements
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// The process id of a temporary named prefix + "<host>.<pid>.<counter>" of this host, or 0.
pid_t writer_of(const std::string& entry, const std::string& prefix) {
  const std::string rest = entry.substr(prefix.size());
  const std::string host = this_host() + ".";
  if (rest.compare(0, host.size(), host) != 0) return 0;
  const std::string numbers = rest.substr(host.size());
  const std::size_t dot = numbers.find('.');
  if (dot == 0 || dot == std::string::npos) return 0;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i != dot && (numbers[i] < '0' || numbers[i] > '9')) return 0;
  }
  if (dot + 1 == numbers.size()) return 0;
  return static_cast<pid_t>(std::strtol(numbers.substr(0, dot).c_str(), nullptr, 10));
}

struct Scanned {
  std::set<std::string> folders;                            // folders already listed
  std::map<std::string, std::vector<std::string>> entries;  // folder -> temporary-looking names
  std::set<std::string> targets;                            // targets already cleaned
};

}  // namespace

std::string temporary_name_for(const std::string& target, unsigned counter) {
  return folder_of(target) + prefix_of(target) + this_host() + "." + std::to_string(::getpid()) +
         "." + std::to_string(counter);
}

void remove_stale_temporaries(const std::string& target) {
  static std::mutex mutex;
  static Scanned scanned;
  const std::lock_guard<std::mutex> lock(mutex);
  if (!scanned.targets.insert(target).second) return;

  const std::string folder = folder_of(target);
  if (scanned.folders.insert(folder).second) {
    std::vector<std::string>& names = scanned.entries[folder];
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 1 && name[0] == '.' && name.find(".tmp.") != std::string::npos) {
          names.push_back(name);
        }
      }
      ::closedir(dir);
    }
  }
  const std::string prefix = prefix_of(target);
  for (const std::string& name : scanned.entries[folder]) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const pid_t writer = writer_of(name, prefix);
    if (writer != 0 && !may_be_running(writer)) ::unlink((folder + name).c_str());
  }
}
