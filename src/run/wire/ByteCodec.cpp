/*
 * Appends fields to a byte string as raw memory images and takes them back with a moving position.
 * Nothing in the bytes marks a field's type, so the reader must take the same types in the same
 * order as they were put.
 */
#include "run/wire/ByteCodec.h"

#include <climits>
#include <cstring>
#include <utility>

#include "foundation/RuntimeException.h"

namespace {

template <typename T>
void append(std::string& out, const T& value) {
  char raw[sizeof value];
  std::memcpy(raw, &value, sizeof value);
  out.append(raw, sizeof value);
}

}  // namespace

void ByteWriter::put_int(std::int64_t value) { append(bytes_, value); }

void ByteWriter::put_double(double value) { append(bytes_, value); }

void ByteWriter::put_text(std::string_view text) {
  append(bytes_, static_cast<std::uint64_t>(text.size()));
  bytes_.append(text);
}

// Keeps only a view of the bytes, so the caller's buffer must outlive the reader.
ByteReader::ByteReader(std::string_view bytes, std::string what)
    : bytes_(bytes), what_(std::move(what)) {}

void ByteReader::need(std::uint64_t count) const {
  // at_ never passes the end, so this subtraction cannot wrap, whereas at_ + count could for a
  // huge text length.
  if (count > bytes_.size() - at_) throw RuntimeException(what_ + " is cut short");
}

template <typename T>
T ByteReader::take_raw() {
  T value{};
  need(sizeof value);
  std::memcpy(&value, bytes_.data() + at_, sizeof value);
  at_ += sizeof value;
  return value;
}

std::int64_t ByteReader::take_int() { return take_raw<std::int64_t>(); }

int ByteReader::take_int32() {
  const std::int64_t value = take_int();
  if (value < INT_MIN || value > INT_MAX) {
    throw RuntimeException(what_ + " holds a number out of range");
  }
  return static_cast<int>(value);
}

double ByteReader::take_double() { return take_raw<double>(); }

std::string ByteReader::take_text() {
  const auto size = take_raw<std::uint64_t>();
  need(size);
  std::string text(bytes_.substr(at_, size));
  at_ += size;
  return text;
}

void ByteReader::finish() const {
  if (!done()) throw RuntimeException(what_ + " is longer than its fields");
}
