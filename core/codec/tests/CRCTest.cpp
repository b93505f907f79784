/*
 * Pins the CRC code to known values from several sides: Python's zlib, the check values of other
 * parameter sets, and agreement between the different ways of feeding the same bytes. Data goes
 * either through a one-call function or through a TCRC object, which takes blocks and single bytes
 * in any mix and gives its value at the end. The remaining tests cover bit reflection and the
 * widths the constructor accepts.
 */
#include "core/codec/CRC.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CodecTestTools.h"

namespace rv {
namespace {

TEST(CRC, Crc32OfTheCheckStringMatchesPythonZlib) {
  const auto r = test::RunCommand("python3 -c \"import zlib; print(zlib.crc32(b'123456789'))\"");
  ASSERT_EQ(r.exitCode, 0);
  const auto fromPython = static_cast<std::uint32_t>(std::stoul(r.output));
  EXPECT_EQ(fromPython, 0xCBF43926u);
  EXPECT_EQ(CalcCRC(kCRC32Model, "123456789", 9), fromPython);
  EXPECT_EQ(CRC32("123456789", 9), fromPython);
  EXPECT_EQ(CalcCRC(kCRC32Model, "", 0), 0u);
}

// Published check values ("123456789") of other parameter sets: they
// exercise the generic table path, widths below 32 and both reflections.
TEST(CRC, OtherModelsGiveTheirPublishedCheckValues) {
  struct Case {
    const char* name;
    TCRCModel model;
    std::uint32_t check;
  };
  const Case cases[] = {
      {"CRC-8", {8, 0x07, 0x00, false, false, 0x00}, 0xF4},
      {"CRC-16/ARC", {16, 0x8005, 0x0000, true, true, 0x0000}, 0xBB3D},
      {"CRC-16/CCITT-FALSE", {16, 0x1021, 0xFFFF, false, false, 0x0000}, 0x29B1},
      {"CRC-24/OPENPGP", {24, 0x864CFB, 0xB704CE, false, false, 0x000000}, 0x21CF02},
      {"CRC-32/BZIP2", {32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF}, 0xFC891918},
      {"CRC-32C", {32, 0x1EDC6F41, 0xFFFFFFFF, true, true, 0xFFFFFFFF}, 0xE3069283},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CalcCRC(c.model, "123456789", 9), c.check) << c.name;
    TCRC byBytes(c.model);
    for (char ch : std::string("123456789")) byBytes.NextByte(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(byBytes.GetCRC(), c.check) << c.name;
  }
}

TEST(CRC, FeedingInPiecesBackwardsOrByteWiseGivesTheSameValue) {
  std::mt19937 rng(7);
  std::string data(100000, '\0');
  for (auto& c : data) c = static_cast<char>(rng());
  const std::uint32_t whole = CRC32(data.data(), data.size());

  TCRC mixed(kCRC32Model);
  mixed.Block(data.data(), 33333);
  for (std::size_t i = 33333; i < 33400; ++i) mixed.NextByte(static_cast<std::uint8_t>(data[i]));
  // The running register is compared in mid-stream with that of an object fed the same 33400 bytes
  // as one block, so a slip at the switch from blocks to single bytes shows here and not only in
  // the final value.
  EXPECT_EQ(mixed.Register(), [&] {
    TCRC r(kCRC32Model);
    r.Block(data.data(), 33400);
    return r.Register();
  }());
  mixed.Block(data.data() + 33400, static_cast<std::ptrdiff_t>(data.size() - 33400));
  EXPECT_EQ(mixed.GetCRC(), whole);
  EXPECT_EQ(mixed.GetCRC(), whole) << "GetCRC leaves the register alone";

  const std::string reversed = "987654321";
  TCRC backwards(kCRC32Model);
  // A negative count walks down from the given address. Starting at index 8, the '1', nine steps
  // read 1 to 9, so the pointer must name the last byte and not the end.
  backwards.Block(reversed.data() + 8, -9);
  EXPECT_EQ(backwards.GetCRC(), 0xCBF43926u);
}

TEST(CRC, ReflectMirrorsOnlyTheLowBits) {
  EXPECT_EQ(TCRC::Reflect(0x01, 8), 0x80u);
  // 0xF1 is 1111 0001: the low four bits 0001 become 1000 and the upper 1111 stays put, which
  // gives 0xF8.
  EXPECT_EQ(TCRC::Reflect(0xF1, 4), 0xF8u);
  EXPECT_EQ(TCRC::Reflect(0x00000001, 32), 0x80000000u);
  EXPECT_EQ(TCRC::Reflect(0x12345678, 32), 0x1E6A2C48u);
}

TEST(CRC, WidthsOutsideEightToThirtyTwoAreRefused) {
  EXPECT_THROW(TCRC({7, 0x09, 0, false, false, 0}), std::invalid_argument);
  EXPECT_THROW(TCRC({33, 0x09, 0, false, false, 0}), std::invalid_argument);
}

}  // namespace
}  // namespace rv
