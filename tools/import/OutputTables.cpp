/*
 * Gathers mapped rows into one table per gender and year, counts what became of them, and spills
 * the kept ones to disk as text. add() finds the table through table(), numbers the row, has
 * format_row() turn it into a line with write_shortest() for each value, and appends that line to
 * the table's spill. The scratch buffers and the last table used are shared between calls, so rows
 * must be added one at a time.
 */
#include "OutputTables.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace importer {

char* write_shortest(char* out, double value) {
  // Whole numbers below 2^53 (years, codes, most amounts) are formatted as integers: their
  // shortest exact form is their own significant digits, written as std::to_chars writes them,
  // in fixed notation unless scientific is shorter (100000 is "1e+05"), fixed on a tie.
  constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
  // Negative zero goes to std::to_chars because the integer path would lose its sign. NaN and the
  // infinities fail the first test and go there too.
  if (!(value == std::trunc(value) && std::fabs(value) < kExactIntegers) ||
      (value == 0 && std::signbit(value))) {
    return std::to_chars(out, out + kMaxNumberLength, value).ptr;
  }
  const long long whole = static_cast<long long>(value);
  char digits[20];
  const int length = static_cast<int>(
      std::to_chars(digits, digits + sizeof digits, whole < 0 ? -whole : whole).ptr - digits);
  // For 100000 one digit is significant, so "1e+05" (5 characters) beats 6 digits; 10000 ties at 5
  // and stays fixed. The test against 1 keeps the single digit of 0.
  int significant = length;
  while (significant > 1 && digits[significant - 1] == '0') --significant;
  const int exponent = length - 1;
  const int scientific_length = significant + (significant > 1 ? 1 : 0) + 4;  // "e+XX"
  if (whole < 0) *out++ = '-';
  if (length <= scientific_length) return std::copy(digits, digits + length, out);
  *out++ = digits[0];
  if (significant > 1) {
    *out++ = '.';
    out = std::copy(digits + 1, digits + significant, out);
  }
  *out++ = 'e';
  *out++ = '+';
  *out++ = static_cast<char>('0' + exponent / 10);
  *out++ = static_cast<char>('0' + exponent % 10);
  return out;
}

std::size_t format_row(const double* values, int count, char* out) {
  char* p = out;
  for (int c = 0; c < count; ++c) {
    p = write_shortest(p, values[c]);
    *p++ = '\t';
  }
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

std::string format_row(const double* values, int count) {
  std::string line(static_cast<std::size_t>(count) * (kMaxNumberLength + 1) + 1, '\0');
  line.resize(format_row(values, count, line.data()));
  return line;
}

OutputTables::OutputTables(std::string folder, int columns, std::size_t reason_count,
                           int design_columns)
    : folder_(std::move(folder)),
      columns_(columns),
      reason_count_(reason_count),
      design_columns_(design_columns) {
  if (design_columns_ > 0) {
    wide_row_.resize(static_cast<std::size_t>(columns_ + design_columns_));
    wide_line_.resize(wide_row_.size() * (kMaxNumberLength + 1) + 1);
  }
}

OutputTable& OutputTables::table(int year, int gender) {
  if (last_ != nullptr && last_->year == year && last_->gender == gender) return *last_;
  OutputTable& t = tables_[{gender, year}];
  // An entry without a spill has just been created by the lookup above.
  if (!t.rows) {
    t.year = year;
    t.gender = gender;
    t.stats.dropped.assign(reason_count_, 0);
    t.rows = std::make_unique<TableSpill>(folder_);
  }
  // Map nodes do not move on insertion, so this pointer stays valid as tables are added.
  last_ = &t;
  return t;
}

void OutputTables::add(const RowOutcome& outcome) {
  OutputTable& t = table(outcome.year, outcome.gender);
  TableStats& s = t.stats;
  ++s.read;
  if (outcome.status == RowOutcome::Status::kDropped) {
    // The reason indexes a vector of reason_count_ entries, so that count must cover every reason
    // the mapper can return.
    ++s.dropped[outcome.reason];
    return;
  }
  ++s.kept;
  std::array<double, kTableColumns> row = outcome.row;
  // kept was raised just above, so persons are numbered from 1 without gaps for dropped rows.
  row[survey::kPerson] = static_cast<double>(s.kept);
  if (design_columns_ == 0) {
    char line[kTableColumns * (kMaxNumberLength + 1) + 1];
    t.rows->append(line, format_row(row.data(), columns_, line));
  } else {
    // Up to a few hundred replicate weights follow the fixed columns.
    std::copy(row.begin(), row.begin() + columns_, wide_row_.begin());
    std::copy(outcome.design.begin(), outcome.design.end(), wide_row_.begin() + columns_);
    t.rows->append(wide_line_.data(),
                   format_row(wide_row_.data(), columns_ + design_columns_, wide_line_.data()));
  }

  s.facts.add(row.data());
  // Bit r stands for rule r. Bits 101 grow the list to 3 entries and count rules 0 and 2.
  for (std::uint32_t bits = outcome.warnings, r = 0; bits != 0; bits >>= 1, ++r) {
    if (bits & 1) {
      if (s.warned.size() <= r) s.warned.resize(r + 1);
      ++s.warned[r];
    }
  }
}

std::vector<OutputTable*> OutputTables::tables() {
  std::vector<OutputTable*> list;
  for (auto& [key, t] : tables_) list.push_back(&t);
  return list;
}

}  // namespace importer
