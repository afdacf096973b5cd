/*
 * Checks that values written to a byte message are read back unchanged and that damaged messages
 * are refused. Values carry no names in these tests, so each one reads in the order it wrote, then
 * calls finish to confirm that nothing is left over. The name given to a reader appears in its
 * error text.
 */
#include "run/wire/ByteCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/RuntimeException.h"

namespace {

// Compares doubles by representation, since == would call a NaN unequal to itself and 0.0 equal to
// -0.0. memcpy copies the bytes without breaking the aliasing rules.
std::uint64_t bits(double v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

double with_bits(std::uint64_t b) {
  double v = 0;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// Every double that a message may carry comes back with the same bits, NaN payloads and the
// sign of zero included.
TEST(ByteCodec, DoublesComeBackBitForBit) {
  using limits = std::numeric_limits<double>;
  const std::vector<double> values = {
      0.0,
      -0.0,
      1.0,
      -1234.5678901234567,
      limits::infinity(),
      -limits::infinity(),
      limits::quiet_NaN(),
      -limits::quiet_NaN(),
      with_bits(0x7ff0000000000001ULL),  // a signalling NaN's bits
      with_bits(0x7ff8dead0000beefULL),  // a NaN with a payload
      limits::denorm_min(),
      -limits::denorm_min(),
      limits::min() / 3,  // a denormal
      limits::min(),
      limits::max(),
      limits::lowest(),
      limits::epsilon(),
  };
  ByteWriter out;
  for (double v : values) out.put_double(v);
  ByteReader in(out.bytes(), "the test message");
  for (double v : values) EXPECT_EQ(bits(in.take_double()), bits(v)) << v;
  EXPECT_TRUE(in.done());
  in.finish();
}

TEST(ByteCodec, WholeNumbersAndTextsComeBackAndListsKeepTheirCounts) {
  const std::vector<std::int64_t> numbers = {0, 1, -1, std::numeric_limits<std::int64_t>::min(),
                                             std::numeric_limits<std::int64_t>::max()};
  // Texts with a zero byte or raw bytes are built with an explicit length; from the literal alone,
  // "nul\0inside" would stop after three characters instead of ten.
  const std::vector<std::string> texts = {
      "",
      "a",
      std::string("nul\0inside", 10),
      "4:text:that looks like a length",
      "/data/data_1990_females_2020_MR_1.txt",
      std::string(1 << 20, 'x'),  // a long text
      std::string("\xff\xfe\n\t\r", 5),
  };
  ByteWriter out;
  for (std::int64_t n : numbers) out.put_int(n);
  // The count goes ahead of the items, so the reader knows how many texts to take.
  out.put_int(static_cast<std::int64_t>(texts.size()));
  for (const std::string& t : texts) out.put_text(t);
  out.put_int(0);  // an empty list
  out.put_int(2147483647);

  ByteReader in(out.bytes(), "the test message");
  for (std::int64_t n : numbers) EXPECT_EQ(in.take_int(), n);
  const std::int64_t count = in.take_int();
  // Stops here on a wrong count, as the reads after it would no longer line up with the writes.
  ASSERT_EQ(count, static_cast<std::int64_t>(texts.size()));
  for (const std::string& t : texts) EXPECT_EQ(in.take_text(), t);
  EXPECT_EQ(in.take_int(), 0);
  // The largest value an int holds must still pass the narrowing read.
  EXPECT_EQ(in.take_int32(), 2147483647);
  in.finish();
}

TEST(ByteCodec, ACutOrLongMessageIsRefusedWithItsName) {
  ByteWriter out;
  out.put_text("twelve bytes");
  out.put_int(std::int64_t{1} << 40);
  const std::string& bytes = out.bytes();
  // Tries every proper prefix, from empty to one byte short, so the cut falls inside the text part
  // as well as inside the number.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    ByteReader in(std::string_view(bytes).substr(0, cut), "a test message");
    try {
      in.take_text();
      in.take_int();
      ADD_FAILURE() << "a message cut to " << cut << " bytes was read";
    } catch (const RuntimeException& e) {
      EXPECT_EQ(e.message(), "a test message is cut short");
    }
  }
  ByteReader whole(bytes, "a test message");
  whole.take_text();
  // The number is still unread after the text, so finish must throw.
  EXPECT_FALSE(whole.done());
  EXPECT_THROW(whole.finish(), RuntimeException);
  EXPECT_THROW(whole.take_int32(), RuntimeException);  // 2^40 does not fit an int

  // A length beyond the message is refused before anything is allocated for it.
  ByteWriter lying;
  lying.put_int(-1);
  EXPECT_THROW(ByteReader(lying.bytes(), "m").take_text(), RuntimeException);
}

}  // namespace
