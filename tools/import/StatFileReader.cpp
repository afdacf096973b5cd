// The Stata, SPSS and SAS side of read_extract, through ReadStat. Missing values of every kind
// the format knows (system missing, Stata's and SAS's tagged .a-.z, SPSS's user-defined missing
// values) and empty strings count as missing.
#include <readstat.h>

#include <exception>
#include <filesystem>
#include <memory>

#include "ExtractReader.h"
#include "data/InputError.h"
#include "foundation/IOException.h"

namespace importer {
namespace {

// Gathers one parse into rows. ReadStat delivers single cells, so value() collects them by slot
// and hands a row on when a cell of another observation arrives; read_stat_file emits the last row
// itself.
struct StatState {
  StatState(const std::string& p, const ExtractCallbacks& c) : path(p), callbacks(c) {}

  const std::string& path;
  const ExtractCallbacks& callbacks;
  std::vector<std::string> names;
  bool started = false;
  // Indexed by the variable's position in the file; gives the index into texts and values.
  std::vector<int> slot_of_variable;  // -1: not used
  // Owns the text of the current row, one string per slot; the views in values point into it.
  std::vector<std::string> texts;
  std::vector<SourceValue> values;
  // Zero-based index of the row being gathered, -1 before the first cell.
  long observation = -1;
  std::exception_ptr error;
  std::string library_message;

  // Runs once, when all names are known. The header callback returns the wanted columns in slot
  // order: {2, 5} makes slot_of_variable[2] 0 and slot_of_variable[5] 1. Each column must be a
  // valid index into names, as it is used unchecked.
  void start() {
    started = true;
    const std::vector<int> columns = callbacks.header(names);
    slot_of_variable.assign(names.size(), -1);
    for (std::size_t s = 0; s < columns.size(); ++s)
      slot_of_variable[columns[s]] = static_cast<int>(s);
    texts.resize(columns.size());
    values.resize(columns.size());
  }

  // Sets the text views only now that the row's strings are final. They hold until the next row
  // overwrites texts, so a row callback must copy any text it keeps. Index 16 is reported as
  // observation 17.
  void emit() {
    for (std::size_t s = 0; s < values.size(); ++s) {
      if (values[s].kind == SourceValue::Kind::kText) values[s].text = texts[s];
    }
    callbacks.row(values, Place{"observation", observation + 1});
  }

  void value(int obs_index, readstat_variable_t* variable, readstat_value_t value) {
    if (!started) start();
    if (obs_index != observation) {
      if (observation >= 0) emit();
      observation = obs_index;
      // Resetting to kMissing lets the early returns below stand for a missing cell, and keeps the
      // previous row's values out of this one.
      for (SourceValue& v : values) v = SourceValue{};
    }
    if (variable == nullptr) return;
    const int index = readstat_variable_get_index(variable);
    if (index < 0 || index >= static_cast<int>(slot_of_variable.size())) return;
    const int slot = slot_of_variable[index];
    if (slot < 0 || readstat_value_is_missing(value, variable)) return;
    SourceValue& v = values[slot];
    if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING) {
      const char* text = readstat_string_value(value);
      if (text == nullptr || *text == '\0') return;
      texts[slot] = text;
      v.kind = SourceValue::Kind::kText;
    } else {
      v.kind = SourceValue::Kind::kNumber;
      v.number = readstat_double_value(value);
    }
  }
};

// Whether the bytes are valid UTF-8 without control characters: ReadStat hands over names as
// it decoded them, and a damaged file can give a name that is neither.
bool printable_utf8(const char* text) {
  // Unsigned, because plain char may be signed and bytes from 0x80 up would then compare as
  // negative.
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const unsigned char c = *p;
    int follow = 0;
    if (c < 0x20 || c == 0x7f) return false;
    if (c >= 0xf0 && c <= 0xf4) {
      follow = 3;
    } else if (c >= 0xe0) {
      // Lead bytes above 0xf4 also land here and are refused.
      follow = c <= 0xef ? 2 : -1;
    } else if (c >= 0xc2) {
      follow = 1;
    } else if (c >= 0x80) {
      // A stray continuation byte, or 0xc0 and 0xc1, which could only start overlong forms.
      follow = -1;
    }
    if (follow < 0) return false;
    ++p;
    for (int k = 0; k < follow; ++k, ++p) {
      // The terminating zero fails this test too, so a sequence cut short, such as 0xc3 at the
      // end, returns before p passes the end of the string.
      if ((*p & 0xc0) != 0x80) return false;
    }
  }
  return true;
}

// ReadStat is C: an exception must never cross its frames. Every callback stores what it
// raises and asks the parser to stop; read_stat_file raises it again once the parser returns.
template <typename Body>
int guarded(StatState* state, Body body) {
  // Keeps the first exception if the parser calls again after an abort.
  if (state->error) return READSTAT_HANDLER_ABORT;
  try {
    body();
  } catch (...) {
    state->error = std::current_exception();
    return READSTAT_HANDLER_ABORT;
  }
  return READSTAT_HANDLER_OK;
}

int on_variable(int index, readstat_variable_t* variable, const char*, void* data) {
  auto* state = static_cast<StatState*>(data);
  return guarded(state, [&] {
    const char* name = variable == nullptr ? nullptr : readstat_variable_get_name(variable);
    if (name == nullptr || *name == '\0' || !printable_utf8(name)) {
      throw InputError(state->path + ": variable " + std::to_string(index + 1) +
                       (name == nullptr || *name == '\0'
                            ? " has no name"
                            : " has a name that is not readable text (not valid UTF-8)") +
                       "; the file is damaged or was written with another character set");
    }
    state->names.emplace_back(name);
  });
}

// Also carries exceptions of the header and row callbacks, which run inside value().
int on_value(int obs_index, readstat_variable_t* variable, readstat_value_t value, void* data) {
  auto* state = static_cast<StatState*>(data);
  return guarded(state, [&] { state->value(obs_index, variable, value); });
}

void on_error(const char* message, void* data) {
  auto* state = static_cast<StatState*>(data);
  try {
    state->library_message = message == nullptr ? "" : message;
  } catch (...) {
    if (!state->error) state->error = std::current_exception();
  }
}

struct ParserFree {
  void operator()(readstat_parser_t* p) const { readstat_parser_free(p); }
};

}  // namespace

void read_stat_file(const std::string& path, const ExtractCallbacks& callbacks) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw IOException(path);
  if (!std::filesystem::is_regular_file(path, ec)) throw InputError(path + ": not a regular file");

  std::unique_ptr<readstat_parser_t, ParserFree> parser(readstat_parser_init());
  if (!parser) throw std::bad_alloc();
  readstat_set_variable_handler(parser.get(), on_variable);
  readstat_set_value_handler(parser.get(), on_value);
  readstat_set_error_handler(parser.get(), on_error);

  StatState state(path, callbacks);
  const std::string extension = lower_case_extension(path);
  readstat_error_t result;
  if (extension == ".dta") {
    result = readstat_parse_dta(parser.get(), path.c_str(), &state);
  } else if (extension == ".sas7bdat") {
    result = readstat_parse_sas7bdat(parser.get(), path.c_str(), &state);
  } else {
    result = readstat_parse_sav(parser.get(), path.c_str(), &state);
  }
  // Comes before the result check: an aborted parse also returns an error code, which would hide
  // the real cause.
  if (state.error) std::rethrow_exception(state.error);
  if (result == READSTAT_ERROR_OPEN) throw IOException(path);
  if (result != READSTAT_OK) {
    std::string message = path + ": cannot be read: " + readstat_error_message(result);
    if (!state.library_message.empty()) message += " (" + state.library_message + ")";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
      message.pop_back();
    throw InputError(message);
  }
  // Without a single cell value() never ran, so the header callback gets its names here.
  if (!state.started) state.start();
  // No later observation pushes out the last row. The parser has returned, so an exception may now
  // propagate directly.
  if (state.observation >= 0) state.emit();
}

}  // namespace importer
