// The CSV side of read_extract: libcsv in strict mode, fed one line at a time so that every row
// is known by the line it starts on, as a text editor counts lines (a line ends at "\n", "\r\n"
// or a lone "\r").
#include <csv.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include "ExtractReader.h"
#include "data/InputError.h"
#include "foundation/IOException.h"

namespace importer {
namespace {

constexpr std::size_t kChunkSize = 1 << 20;

// The longest field accepted. Survey codes and amounts are short; without a bound, one stray
// quote early in an extract would make the parser buffer the whole rest of the file as one
// field before it could say that the quote is never closed.
constexpr std::size_t kMostFieldBytes = 1 << 20;

// libcsv's parser states (csv.c): inside a field, and after a quote that may close one.
constexpr int kFieldBegun = 2;
constexpr int kFieldMightHaveEnded = 3;

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

// Line ends in a field's text: "\r\n" counts once, a lone "\r" or "\n" once each.
long line_ends(const char* text, std::size_t size) {
  long count = 0;
  for (std::size_t k = 0; k < size; ++k) {
    if (text[k] == '\r' || (text[k] == '\n' && (k == 0 || text[k - 1] != '\r'))) ++count;
  }
  return count;
}

class CsvFile {
 public:
  explicit CsvFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) throw IOException(path);
    if (!S_ISREG(info.st_mode)) throw InputError(path + ": not a regular file");
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }
  ~CsvFile() { ::close(fd_); }
  CsvFile(const CsvFile&) = delete;
  CsvFile& operator=(const CsvFile&) = delete;

  // Reads the next chunk; empty at the end of the file.
  std::size_t read(char* buffer, std::size_t size) {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) throw InputError(path_ + ": cannot be read: " + std::strerror(errno));
    }
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// The field separator: whichever of comma, semicolon and tab occurs most often outside quotes in
// the first line (a comma when none does).
unsigned char detect_delimiter(const char* text, std::size_t size) {
  std::size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (std::size_t k = 0; k < size && (quoted || (text[k] != '\n' && text[k] != '\r')); ++k) {
    const char c = text[k];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

int is_space(unsigned char c) { return c == ' '; }

struct CsvState {
  CsvState(const std::string& p, const ExtractCallbacks& c) : path(p), callbacks(c) {}

  const std::string& path;
  const ExtractCallbacks& callbacks;
  bool in_header = true;
  std::vector<std::string> names;
  std::vector<int> slot_of_column;  // -1: not used
  std::vector<std::string> texts;   // the current row's field of every slot
  std::vector<char> present;        // whether that field is not empty
  std::vector<SourceValue> values;
  std::size_t fields = 0;  // fields of the current row so far
  long line = 1;           // the line being fed to the parser
  long row_line = 1;       // the line the current row starts on
  long quote_line = 0;     // the line a quoted field still open began on, or 0
  std::exception_ptr error;

  [[noreturn]] void fail(const std::string& what) const {
    throw InputError(path + ": line " + std::to_string(row_line) + ": " + what);
  }

  void field(const char* text, std::size_t size) {
    if (fields == 0) row_line = line - line_ends(text, size);
    if (in_header) {
      names.emplace_back(text, size);
    } else if (fields < slot_of_column.size() && slot_of_column[fields] >= 0) {
      const int slot = slot_of_column[fields];
      texts[slot].assign(text, size);
      present[slot] = size > 0;
    }
    ++fields;
  }

  void end_row() {
    const std::size_t found = fields;
    fields = 0;
    if (in_header) {
      in_header = false;
      const std::vector<int> columns = callbacks.header(names);
      slot_of_column.assign(names.size(), -1);
      for (std::size_t s = 0; s < columns.size(); ++s)
        slot_of_column[columns[s]] = static_cast<int>(s);
      texts.resize(columns.size());
      present.resize(columns.size());
      values.resize(columns.size());
      return;
    }
    if (found != names.size()) {
      fail(std::to_string(found) + " fields where the header names " +
           std::to_string(names.size()) + " variables; " +
           (found < names.size() ? "variable " + names[found] + " (field " +
                                       std::to_string(found + 1) + ") has no value"
                                 : "field " + std::to_string(names.size() + 1) +
                                       " follows the last variable, " + names.back()));
    }
    for (std::size_t s = 0; s < values.size(); ++s) {
      values[s].kind = present[s] ? SourceValue::Kind::kText : SourceValue::Kind::kMissing;
      values[s].text = texts[s];
    }
    callbacks.row(values, Place{"line", row_line});
  }
};

void on_field(void* text, std::size_t size, void* data) {
  auto* state = static_cast<CsvState*>(data);
  if (state->error) return;
  try {
    state->field(static_cast<const char*>(text), text == nullptr ? 0 : size);
  } catch (...) {
    state->error = std::current_exception();
  }
}

void on_row(int, void* data) {
  auto* state = static_cast<CsvState*>(data);
  if (state->error) return;
  try {
    state->end_row();
  } catch (...) {
    state->error = std::current_exception();
  }
}

class Parser {
 public:
  explicit Parser(unsigned char delimiter) {
    if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI | CSV_EMPTY_IS_NULL) != 0) {
      throw std::bad_alloc();
    }
    csv_set_delim(&parser_, delimiter);
    csv_set_space_func(&parser_, is_space);
  }
  ~Parser() { csv_free(&parser_); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  csv_parser* get() { return &parser_; }

 private:
  csv_parser parser_{};
};

}  // namespace

void read_csv(const std::string& path, const ExtractCallbacks& callbacks) {
  CsvFile file(path);
  std::vector<char> buffer(kChunkSize);
  std::size_t size = file.read(buffer.data(), buffer.size());
  std::size_t start = 0;
  if (size >= 3 && std::memcmp(buffer.data(), "\xEF\xBB\xBF", 3) == 0) start = 3;  // UTF-8 mark
  Parser parser(detect_delimiter(buffer.data() + start, size - start));
  CsvState state(path, callbacks);

  const auto check = [&](std::size_t parsed, std::size_t expected) {
    if (state.error) std::rethrow_exception(state.error);
    if (parsed != expected) {
      state.row_line = state.line;
      state.fail(std::string("malformed CSV: ") + csv_strerror(csv_error(parser.get())) +
                 " (a quote inside an unquoted field, or text after a closing quote)");
    }
  };
  // After each piece: a field that has grown beyond the bound ends the read at once, naming
  // the line its quote opened on (or its row's line for an unquoted field).
  const auto watch_field = [&]() {
    const csv_parser* p = parser.get();
    const bool open_quote =
        p->quoted && (p->pstate == kFieldBegun || p->pstate == kFieldMightHaveEnded);
    if (!open_quote) {
      state.quote_line = 0;
    } else if (state.quote_line == 0) {
      state.quote_line = state.line;
    }
    if (p->entry_pos <= kMostFieldBytes) return;
    if (open_quote) {
      state.row_line = state.quote_line;
      state.fail("a quoted field runs beyond " + std::to_string(kMostFieldBytes) +
                 " bytes: the quote opened on this line is not closed (a stray quote?)");
    }
    state.row_line = state.line;  // an unquoted field lies on one line
    state.fail("a field is longer than " + std::to_string(kMostFieldBytes) + " bytes");
  };
  bool after_cr = false;  // the last piece ended in "\r": a "\n" next ends no further line
  while (size > 0) {
    const char* p = buffer.data() + start;
    const char* end = buffer.data() + size;
    while (p < end) {
      const char* line_end = std::find_if(p, end, is_line_end);
      const char* stop = line_end != end ? line_end + 1 : end;
      const std::size_t length = static_cast<std::size_t>(stop - p);
      check(csv_parse(parser.get(), p, length, on_field, on_row, &state), length);
      watch_field();
      if (line_end != end) {
        const bool second_of_crlf = *line_end == '\n' && after_cr && line_end == p;
        if (!second_of_crlf) ++state.line;
        after_cr = *line_end == '\r';
      } else {
        after_cr = false;
      }
      p = stop;
    }
    start = 0;
    size = file.read(buffer.data(), buffer.size());
  }
  if (csv_fini(parser.get(), on_field, on_row, &state) != 0) {
    if (state.error) std::rethrow_exception(state.error);
    if (state.quote_line > 0) state.row_line = state.quote_line;
    state.fail("malformed CSV: a quoted field is not closed before the end of the file");
  }
  if (state.error) std::rethrow_exception(state.error);
  if (state.in_header) throw InputError(path + ": the file is empty; it needs a header line");
}

}  // namespace importer
