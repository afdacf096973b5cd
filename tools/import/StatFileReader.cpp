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

struct StatState {
  StatState(const std::string& p, const ExtractCallbacks& c) : path(p), callbacks(c) {}

  const std::string& path;
  const ExtractCallbacks& callbacks;
  std::vector<std::string> names;
  bool started = false;
  std::vector<int> slot_of_variable;  // -1: not used
  std::vector<std::string> texts;
  std::vector<SourceValue> values;
  long observation = -1;
  std::exception_ptr error;
  std::string library_message;

  void start() {
    started = true;
    const std::vector<int> columns = callbacks.header(names);
    slot_of_variable.assign(names.size(), -1);
    for (std::size_t s = 0; s < columns.size(); ++s)
      slot_of_variable[columns[s]] = static_cast<int>(s);
    texts.resize(columns.size());
    values.resize(columns.size());
  }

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
      for (SourceValue& v : values) v = SourceValue{};
    }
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

int on_variable(int, readstat_variable_t* variable, const char*, void* data) {
  static_cast<StatState*>(data)->names.emplace_back(readstat_variable_get_name(variable));
  return READSTAT_HANDLER_OK;
}

int on_value(int obs_index, readstat_variable_t* variable, readstat_value_t value, void* data) {
  auto* state = static_cast<StatState*>(data);
  try {
    state->value(obs_index, variable, value);
  } catch (...) {
    state->error = std::current_exception();
    return READSTAT_HANDLER_ABORT;
  }
  return READSTAT_HANDLER_OK;
}

void on_error(const char* message, void* data) {
  static_cast<StatState*>(data)->library_message = message;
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
  if (state.error) std::rethrow_exception(state.error);
  if (result == READSTAT_ERROR_OPEN) throw IOException(path);
  if (result != READSTAT_OK) {
    std::string message = path + ": cannot be read: " + readstat_error_message(result);
    if (!state.library_message.empty()) message += " (" + state.library_message + ")";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
      message.pop_back();
    throw InputError(message);
  }
  if (!state.started) state.start();
  if (state.observation >= 0) state.emit();
}

}  // namespace importer
