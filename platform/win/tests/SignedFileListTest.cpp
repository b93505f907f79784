// The staged-file check reads the update site's own signed file list.
#include "platform/win/SignedFileList.h"
#include "platform/win/Digest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testsupport/SignedSiteList.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

TEST(SignedFileListTest, EntriesAreNamePlusTableExtension) {
  const std::string sha(64, 'a');
  // The ext attribute is an index from zero into the Extensions table: 0 gives ".so", 1 gives
  // ".rvx.apz" and 2 gives an empty extension. The second entry has its attributes in another
  // order, which must not matter.
  const std::string xml =
      "<Filelist><Extensions><Extension value=\".so\"/><Extension value=\".rvx.apz\"/>"
      "<Extension value=\"\"/></Extensions><Files>"
      "<File name=\"libRVSystem\" version=\"1\" path=\"0\" url=\"0\" ext=\"0\" sha256=\"" + std::string(64, 'A') + "\"/>"
      "<File sha256=\"" + sha + "\" ext=\"1\" name=\"Sheet &amp; Co\"/>"
      "<File name=\"README\" ext=\"2\" sha256=\"" + sha + "\"/>"
      "<File name=\"beyond\" ext=\"3\" sha256=\"" + sha + "\"/>"
      "<File name=\"nohash\" ext=\"0\"/>"
      "<File name=\"short\" ext=\"0\" sha256=\"abc\"/>"
      "<File name=\"word\" ext=\"x0\" sha256=\"" + sha + "\"/>"
      "</Files></Filelist>";
  const auto entries = ReadSignedListEntries(xml);
  // Of seven File elements three remain. The others are dropped without an error: index 3 lies
  // past the table, one has no hash, one has a hash of three digits, and "x0" is not a number.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].FileName, "libRVSystem.so");
  EXPECT_EQ(entries[0].Sha256, sha);  // upper-case digits are taken in lower case
  EXPECT_EQ(entries[1].FileName, "Sheet & Co.rvx.apz");
  EXPECT_EQ(entries[2].FileName, "README");
}

TEST(SignedFileListTest, StagedFileNeedsItsHashInAVerifiedList) {
  test::TempFolder temp{"rv_signed_"};
  const std::string bin = temp / "bin/";
  std::filesystem::create_directories(bin);
  const std::string key = test::MakeUpdateKey(temp.path());
  // The temporary stream closes at the end of the statement, so the content is complete on disk
  // before it is hashed.
  std::ofstream(bin + "libRVSystem.so") << "program";
  std::ofstream(bin + "Other.rtp") << "plug-in";
  const std::string good = FileSha256Hex(bin + "libRVSystem.so");
  // Other.rtp is listed with a well-formed hash that is not its own, so its refusal comes from
  // comparing the content and not from a malformed entry.
  ASSERT_TRUE(test::WriteSignedSiteList(bin, temp.path(), {{"libRVSystem.so", good}, {"Other.rtp", std::string(64, '0')}}));
  std::string why;
  EXPECT_TRUE(IsSignedStagedFile(bin, "libRVSystem.so", key, why)) << why;
  EXPECT_FALSE(IsSignedStagedFile(bin, "Other.rtp", key, why));
  EXPECT_EQ(why, "Other.rtp does not match its SHA-256 in the signed file list");
  // The name must match with its extension; "libRVSystem" alone finds no entry.
  EXPECT_FALSE(IsSignedStagedFile(bin, "libRVSystem", key, why));
  EXPECT_EQ(why, "libRVSystem is not in the signed file list");

  // The same list under another key vouches for nothing.
  test::TempFolder other{"rv_signed_other_"};
  const std::string otherKey = test::MakeUpdateKey(other.path());
  // File, hash and list are the ones accepted above; only the key has changed, so the message must
  // speak of the signature.
  EXPECT_FALSE(IsSignedStagedFile(bin, "libRVSystem.so", otherKey, why));
  EXPECT_EQ(why, "the signature does not match");
}

// The list may name anything; only a bare name is looked up, so a list entry
// with a path in it can never vouch for a file outside staging.
TEST(SignedFileListTest, OnlyAPlainNameIsLookedUp) {
  test::TempFolder temp{"rv_signed_names_"};
  const std::string staging = temp / "staging/";
  // Creating "sub" creates the staging folder above it as well.
  std::filesystem::create_directories(staging + "sub");
  const std::string key = test::MakeUpdateKey(temp.path());
  std::ofstream(temp / "outside.bin") << "not staged";
  std::ofstream(staging + "sub/inner.bin") << "nested";
  const std::string outside = FileSha256Hex(temp / "outside.bin");
  const std::string inner = FileSha256Hex(staging + "sub/inner.bin");
  // Each listed with the hash of the file it would reach.
  std::vector<test::TSignedEntry> entries = {{"../outside.bin", outside},  {"..\\outside.bin", outside},
                                             {"./../outside.bin", outside}, {"sub/inner.bin", inner},
                                             {"..", outside},               {".", outside}};
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.FileName);
  // These names are not in the list: empty, blanks only, two dots between blanks, a control
  // character and an absolute path.
  for (const char* more : {"", "   ", "  ..  ", "in\x01ner.bin", "/outside.bin"}) names.push_back(more);
  ASSERT_TRUE(test::WriteSignedSiteList(staging, temp.path(), entries));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string why;
    EXPECT_FALSE(IsSignedStagedFile(staging, name, key, why));
    // The wording matters: the listed names have entries with true hashes, so a refusal for any
    // other reason would mean that the name itself had not been checked. Declaring why inside the
    // loop keeps an earlier message from satisfying this line.
    EXPECT_EQ(why, "\"" + name + "\" is not a plain file name");
  }
}

}  // namespace
}  // namespace rv
