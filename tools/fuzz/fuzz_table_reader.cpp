// Fuzz target for the table reader: any byte string must either parse into a table whose size
// matches its header or raise InputError; anything else (a crash, a sanitizer report, another
// exception) is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/InputError.h"
#include "data/LoadData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const Matrix table = LoadData::Parse(text, "fuzz.txt");
    if (table.rows() < 0 || table.cols() < 0) std::abort();
    volatile double sink = 0.0;
    const std::size_t n = static_cast<std::size_t>(table.rows()) * table.cols();
    for (std::size_t i = 0; i < n; ++i) sink = sink + table.data()[i];
  } catch (const InputError& e) {
    if (e.message().rfind("fuzz.txt: ", 0) != 0) std::abort();
  }
  return 0;
}
