#include "platform/win/Digest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// The known answers of both digests, in the forms their users keep: the
// sheet's template hash in upper case, the signed lists' in lower case.
TEST(Digest, KnownAnswersInEachForm) {
  const struct {
    TDigestKind kind;
    std::string bytes, upper;
  } cases[] = {
      {TDigestKind::Md5, "", "D41D8CD98F00B204E9800998ECF8427E"},
      {TDigestKind::Md5, "abc", "900150983CD24FB0D6963F7D28E17F72"},
      {TDigestKind::Sha256, "abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string digest = DigestOf(c.kind, c.bytes);
    EXPECT_EQ(HexDigits(digest, true), c.upper);
    std::string lower = c.upper;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(HexDigits(digest, false), lower);
  }
}

TEST(Digest, StreamsFromTheStartAndFilesOrNothing) {
  TMemoryStream s(std::string("abc"));
  s.SetPosition(2);
  EXPECT_EQ(StreamMD5Hex(s), "900150983CD24FB0D6963F7D28E17F72");
  // More than one read's worth, so that the pieces are joined.
  const std::string big(200000, 'x');
  TMemoryStream b(big);
  EXPECT_EQ(StreamMD5Hex(b), HexDigits(DigestOf(TDigestKind::Md5, big), true));

  const test::TempFolder folder("rv_digest_");
  const std::string file = folder / "f.bin";
  std::ofstream(file, std::ios::binary) << big;
  EXPECT_EQ(FileSha256Hex(file), HexDigits(DigestOf(TDigestKind::Sha256, big), false));
  EXPECT_EQ(FileSha256Hex(folder / "missing.bin"), "");
}

}  // namespace
}  // namespace rv
