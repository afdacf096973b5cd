#pragma once
// The one encoding of every message between the processes of a run (the pre-flight's verdicts,
// the agreement on the settings, the finished work items and how their fits went): a flat
// sequence of fields, each whole number as 8 bytes, each double as its 8 bytes (so that every
// value comes back bit for bit: not-a-number, infinities, signed zero, denormals), each text as
// its length and its bytes (so that any text, file names included, travels unchanged). Lists are
// a count followed by their fields. The bytes are those of this build and this machine's byte
// order: they travel between processes of one run, never into a file.
#include <cstdint>
#include <string>
#include <string_view>

class ByteWriter {
 public:
  void put_int(std::int64_t value);
  void put_double(double value);
  void put_text(std::string_view text);

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Reads the fields of `bytes` in the order they were written. A field that runs past the end,
// or bytes left over at finish(), raise RuntimeException naming `what` ("a result message").
class ByteReader {
 public:
  ByteReader(std::string_view bytes, std::string what);

  std::int64_t take_int();
  // A whole number that must fit an int.
  int take_int32();
  double take_double();
  std::string take_text();

  bool done() const { return at_ == bytes_.size(); }
  // Raises RuntimeException when fields are left.
  void finish() const;

 private:
  void need(std::uint64_t count) const;
  template <typename T>
  T take_raw();

  std::string_view bytes_;
  std::string what_;
  std::size_t at_ = 0;
};
