// Fuzz target for the importer's Stata, SPSS and SAS reader (ReadStat behind read_stat_file):
// the first byte picks the format (.dta, .sav, .zsav, .sas7bdat), the rest is the file. Any
// input must either be read or raise InputError (or IOException) naming the file; a crash, a
// sanitizer report or another exception is a fault.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ExtractReader.h"
#include "data/InputError.h"
#include "foundation/IOException.h"

namespace {

std::string file_for(std::uint8_t format) {
  static const char* const kExtensions[] = {".dta", ".sav", ".zsav", ".sas7bdat"};
  static const std::string folder = [] {
    std::string path = "/tmp/earndecomp-fuzz-stat-" + std::to_string(::getpid());
    ::mkdir(path.c_str(), 0700);
    return path;
  }();
  return folder + "/input" + kExtensions[format % 4];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string path = file_for(data[0]);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) std::abort();
  if (size > 1 && ::write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1)) std::abort();
  ::close(fd);

  importer::ExtractCallbacks callbacks;
  callbacks.header = [](const std::vector<std::string>& names) {
    std::vector<int> all(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) all[k] = static_cast<int>(k);
    return all;
  };
  callbacks.row = [](std::span<const importer::SourceValue> values, importer::Place) {
    volatile double sink = 0;
    for (const importer::SourceValue& v : values) {
      sink = sink + v.number + static_cast<double>(v.text.size());
    }
  };
  try {
    importer::read_stat_file(path, callbacks);
  } catch (const InputError& e) {
    if (e.message().rfind(path, 0) != 0) std::abort();
  } catch (const IOException& e) {
    if (e.file_name() != path) std::abort();
  }
  return 0;
}
