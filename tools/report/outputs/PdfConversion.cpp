/*
 * Finds a converter on PATH and runs it to turn an SVG into a PDF. svg_to_pdf keeps the input, the
 * output and the program's messages in one temporary folder, waits for the child and accepts the
 * PDF only after checking the exit status and the first bytes. Errors leave by exception, so the
 * folder's destructor cleans up then too.
 */
#include "report/outputs/PdfConversion.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace {

// A file that cannot be opened reads as empty, which svg_to_pdf relies on for a missing PDF.
std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A temporary folder removed when it goes out of scope.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    // mkdtemp replaces the X's in place, so the pattern must be a writable string; afterwards it
    // holds the folder's real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "earndecomp-chart-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
      throw ConversionError{"cannot make a temporary folder in " +
                            std::filesystem::temp_directory_path().string()};
    }
    path_ = pattern;
  }
  ~TemporaryFolder() {
    // The error_code form does not throw for a failed removal, which in a destructor would end the
    // program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return "";
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    // Folders can pass the X_OK test too, hence the second condition.
    if (access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate)) {
      return candidate.string();
    }
  }
  return "";
}

std::string svg_to_pdf(const std::string& converter, const std::string& svg) {
  TemporaryFolder folder;
  const std::filesystem::path in = folder.path() / "chart.svg";
  const std::filesystem::path out = folder.path() / "chart.pdf";
  const std::filesystem::path messages = folder.path() / "messages.txt";
  {
    // The inner block closes the file before the converter opens it, and the flush makes a failed
    // write show here.
    std::ofstream file(in, std::ios::binary);
    file << svg;
    if (!file.flush()) throw ConversionError{"cannot write " + in.string()};
  }
  std::vector<std::string> args{converter,  "--format",   "pdf",
                                "--output", out.string(), in.string()};
  std::vector<char*> argv;
  // argv points into the strings of `args`, which must stay unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The order matters: stderr copies stdout after its redirection, so both end in the messages
  // file.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, messages.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t child = 0;
  // posix_spawn does not search PATH, so `converter` must be a path. It returns its error code
  // instead of setting errno.
  const int spawned =
      posix_spawn(&child, converter.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw ConversionError{"cannot run " + converter};
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw ConversionError{"lost " + converter};
  }
  // A child killed by a signal has no exit status and counts as failed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string said = read_all(messages);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    throw ConversionError{converter + " failed" + (said.empty() ? "" : ": " + said)};
  }
  std::string pdf = read_all(out);
  if (pdf.compare(0, 5, "%PDF-") != 0) throw ConversionError{converter + " wrote no PDF"};
  return pdf;
}
