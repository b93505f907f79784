/*
 * Checks the archive class against bytes written out by hand, against an outside Python reader and
 * against its own extraction. The Archive fixture creates source files with a fixed time, adds
 * them, and has archive_check.py list and unpack the result. An archive is opened for writing,
 * filled and then closed into a file or saved to a stream as an image, which is reopened for
 * reading from a path or from memory. The later tests build or patch images to show which damage
 * is refused on opening and which on extraction, and what state errors leave behind.
 */
#include "core/codec/RVCompression.h"

#include <gtest/gtest.h>

#include "testsupport/FuzzSeed.h"
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CodecTestTools.h"
#include "core/codec/CRC.h"
#include "platform/text/PathGuard.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// 2024-01-02 03:04:05.1234567 UTC at full resolution.
const TFileTime kTime = TFileTime::FromValue(133486238451234567ull);

// Mixes zero runs that the run-length step shrinks, text holding its marker byte 0x94, and random
// bytes that hardly compress, so one file exercises each path. The last piece usually overshoots,
// and the final resize cuts the result to exactly n bytes.
std::string Mixed(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) {
    switch (rng() % 3) {
      case 0: s.append(1 + rng() % 400, '\0'); break;
      case 1: s += "record " + std::to_string(rng() % 1000) + ";\x94;"; break;
      default: for (int i = 0; i < 50; ++i) s += static_cast<char>(rng()); break;
    }
  }
  s.resize(n);
  return s;
}

// The helpers work on paths relative to "src" in the test's temporary folder, and archives are
// written beside it. Each Check call gets a numbered output folder of its own, and Checked reads
// from the latest one, so it needs a Check before it.
class Archive : public testing::TempFolderTest {
protected:
  // Writes a file below "src" with the fixed time.
  void Source(const std::string& relative, const std::string& bytes) {
    Write("src/" + relative, bytes);
    // The time goes into the entry's record, so tests comparing whole records need it fixed. A
    // failing ASSERT here leaves only this helper, not the test that called it.
    ASSERT_TRUE(Norv_SetFileTime(Path("src/" + relative), kTime));
  }
  void Add(TRVCompression& a, const std::string& relative, std::uint8_t method, const std::string& password = "") {
    // The second argument is the root that is cut from the path: "src/Sub/b.dat" is stored as
    // "Sub\\b.dat".
    a.CompressFile(Path("src/" + relative), Path("src"), password, method);
  }
  // The entries as the outside checker sees them: one line each.
  std::vector<std::string> Check(const std::string& archive, const std::string& password = "") {
    const std::string out = Path("check" + std::to_string(checks_++));
    fs::create_directories(out);
    const auto r = test::RunCommand("python3 " + test::ShellQuote(testing::TestsFile("archive_check.py")) + " " +
                                    test::ShellQuote(archive) + " " + test::ShellQuote(out) + " " +
                                    test::ShellQuote(password));
    // EXPECT and not ASSERT, because an ASSERT needs a function returning void. The script's
    // output is shown when it fails.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> lines;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    lastCheck_ = out;
    return lines;
  }
  // The script writes each entry's content to a file named after its index in the archive,
  // starting at 0.
  std::string Checked(int index) { return ReadWholeFile(lastCheck_ + "/" + std::to_string(index)); }

  int checks_ = 0;
  std::string lastCheck_;
};

TEST_F(Archive, AnEmptyArchiveIsSixteenBytes) {
  TRVCompression a;
  a.OpenFile(Path("empty.rvz"), kArchiveWrite);
  a.CloseFile();
  // An 8-byte file header, no entries, and 8 bytes of directory length, here zero. The explicit 16
  // is needed because the literal contains zero bytes.
  EXPECT_EQ(Read("empty.rvz"), std::string("RVBK\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16));
  EXPECT_TRUE(Check(Path("empty.rvz")).empty());
}

TEST_F(Archive, OneStoredEntryHasTheDocumentedBytes) {
  Source("a.txt", "abc");
  TRVCompression a;
  a.OpenFile("", kArchiveWrite);
  Add(a, "a.txt", kMethodStored);
  TMemoryStream image;
  a.SaveToStream(image);

  TMemoryStream record;
  record.WriteBytes("FHDR");
  record.WriteU8(1);
  record.WriteU8(0);
  record.WriteU16(5);
  record.WriteBytes("a.txt");
  // Original size, size after the run-length step, stored size, and the offset of the entry's
  // data. The offset is 8, the place of the "DATA" tag right after the file header, not of the
  // content at 12.
  for (std::int64_t v : {3, 3, 3, 8}) record.WriteI64(v);
  record.WriteU32(0x352441C2);
  record.WriteU64(kTime.Value());
  record.WriteI32(kAttrArchive);
  record.WriteU8(0);
  ASSERT_EQ(record.Size(), 62);
  TMemoryStream expected;
  // The literal is split because a hex escape takes every hex digit that follows: joined, \x00DATA
  // would swallow the D and the A.
  expected.WriteBytes(std::string("RVBK\x01\x00\x00\x00" "DATAabc", 15));
  expected.WriteBytes(record.Bytes());
  // The directory length comes last in the file, so a reader starts at the end and steps back over
  // the 62 bytes to find the records.
  expected.WriteI64(62);
  EXPECT_EQ(image.Bytes(), expected.Bytes());
}

TEST_F(Archive, EveryMethodMatchesTheOutsideReader) {
  const std::string big = Mixed(300000, 1);
  Source("plain.bin", big);
  Source("Sub/deep/runs.dat", Mixed(100000, 2));
  Source("twenty.txt", "twenty bytes exactly");
  Source("zero.txt", "");
  TRVCompression a;
  a.OpenFile(Path("all.rvz"), kArchiveWrite);
  Add(a, "plain.bin", kMethodStored);
  // The same file goes in twice, so two entries may share a name. On extraction below both go to
  // the same path, and out/plain.bin ends up as the zlib entry's copy.
  Add(a, "plain.bin", kMethodZlib);
  Add(a, "Sub/deep/runs.dat", kMethodRLEZlib);
  Add(a, "twenty.txt", kMethodRLEZlib);
  Add(a, "zero.txt", kMethodRLEZlib);
  a.CloseFile();

  const auto lines = Check(Path("all.rvz"));
  ASSERT_EQ(lines.size(), 5u);
  const std::string time = "\t" + std::to_string(kTime.Value()) + "\t32";
  EXPECT_EQ(lines[0], "plain.bin\t0\t300000\t300000\t300000\t8\t" +
                          [&] { char h[9]; std::snprintf(h, 9, "%08x", CRC32(big.data(), big.size())); return std::string(h); }() +
                          "\t0" + time);
  // Folder separators are stored as backslashes, whatever the platform uses.
  EXPECT_EQ(lines[2].substr(0, lines[2].find('\t')), "Sub\\deep\\runs.dat");
  // A file under 21 bytes has no run-length header: the sizes stay equal.
  EXPECT_EQ(lines[3].rfind("twenty.txt\t1\t20\t20\t", 0), 0u) << lines[3];
  EXPECT_EQ(Checked(0), big);
  EXPECT_EQ(Checked(1), big);
  EXPECT_EQ(Checked(2), Read("src/Sub/deep/runs.dat"));
  EXPECT_EQ(Checked(3), "twenty bytes exactly");
  EXPECT_EQ(Checked(4), "");

  TRVCompression r;
  r.OpenFile(Path("all.rvz"), kArchiveRead);
  ASSERT_EQ(r.FileCount(), 5);
  EXPECT_LT(r.GetFileHeader(2).PackedSize, r.GetFileHeader(2).OriginalSize) << "runs were packed";
  for (int i = 0; i < r.FileCount(); ++i) r.DecompressFile(r.GetFileHeader(i), Path("out"), kExtractSubFolders | kExtractCreateFolders, "");
  EXPECT_EQ(Read("out/plain.bin"), big);
  EXPECT_EQ(Read("out/Sub/deep/runs.dat"), Read("src/Sub/deep/runs.dat"));
  EXPECT_EQ(Read("out/zero.txt"), "");
  // Norv_GetFileTime gives only the upper 32 bits of the time, with the lower half zero. The stat
  // call below shows that the file itself received the full value, down to 100 ns.
  EXPECT_EQ(Norv_GetFileTime(Path("out/twenty.txt")).Value(), kTime.Value() & 0xFFFFFFFF00000000ull);
  struct stat st {};
  ASSERT_EQ(::stat(Path("out/twenty.txt").c_str(), &st), 0);
  EXPECT_EQ(TFileTime::FromValue(UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec).Value()).Value(), kTime.Value());
}

TEST_F(Archive, EncryptedEntriesDecryptWithTheOpensslCommand) {
  // Lengths with and without a partial last block, and one under a block.
  Source("tiny.txt", "0123456789");
  Source("blocks.bin", Mixed(4096, 3));
  Source("odd.bin", Mixed(5000, 4));
  TRVCompression a;
  a.OpenFile(Path("secret.rvz"), kArchiveWrite);
  // Stored with blanks around the password and opened by the checker without them: blanks at both
  // ends are trimmed before use.
  Add(a, "tiny.txt", kMethodStored, "  Open Sesame ");
  Add(a, "blocks.bin", kMethodStored, "Open Sesame");
  Add(a, "odd.bin", kMethodRLEZlib, "Open Sesame");
  a.CloseFile();

  const auto lines = Check(Path("secret.rvz"), "Open Sesame");
  ASSERT_EQ(lines.size(), 3u);
  // Lines of encrypted entries carry 255 as one of their fields.
  for (const auto& line : lines) EXPECT_NE(line.find("\t255\t"), std::string::npos) << line;
  EXPECT_EQ(Checked(0), "0123456789");
  EXPECT_EQ(Checked(1), Read("src/blocks.bin"));
  EXPECT_EQ(Checked(2), Read("src/odd.bin"));
  // The encrypted bytes are as many as the plain ones.
  TRVCompression r;
  r.OpenFile(Path("secret.rvz"), kArchiveRead);
  EXPECT_EQ(r.GetFileHeader(1).StoredSize, 4096);
}

TEST_F(Archive, OnePasswordOpensEveryEntryAndWrongOnesWriteNothing) {
  Source("a.txt", "first");
  Source("b.txt", "second");
  Source("c.txt", "third");
  TRVCompression a;
  a.OpenFile(Path("p.rvz"), kArchiveWrite);
  Add(a, "a.txt", kMethodZlib, "Secret");
  Add(a, "b.txt", kMethodZlib, "Secret");
  Add(a, "c.txt", kMethodZlib, "secret");
  a.CloseFile();

  TRVCompression r;
  r.OpenFile(Path("p.rvz"), kArchiveRead);
  try {
    r.DecompressFile(r.GetFileHeader(0), Path("out"), kExtractCreateFolders, "wrong");
    ADD_FAILURE() << "a wrong password opened the entry";
  } catch (const ERVCompressionException& e) {
    // The message ends with a line break and the entry's name as stored in the archive.
    EXPECT_EQ(std::string(e.what()), "DecompressFile: Cannot decrypt datastream.\r\na.txt");
  }
  EXPECT_FALSE(fs::exists(Path("out/a.txt")));

  r.DecompressFile(r.GetFileHeader(0), Path("out"), kExtractCreateFolders, " Secret ");
  // An empty password falls back on the one that last worked on this archive. Options can be 0
  // because the call before has already created "out".
  r.DecompressFile(r.GetFileHeader(1), Path("out"), 0, "");  // the remembered password
  EXPECT_EQ(Read("out/b.txt"), "second");
  // Passwords are compared exactly: "secret" is tried in its own right.
  r.DecompressFile(r.GetFileHeader(2), Path("out"), 0, "secret");
  EXPECT_EQ(Read("out/c.txt"), "third");

  // Reopening forgets them; the event is asked once and its answer kept.
  r.CloseFile();
  r.OpenFile(Path("p.rvz"), kArchiveRead);
  int asked = 0;
  // The answer has a trailing blank, so it must be trimmed like a password passed as an argument.
  r.OnPassword = [&](TRVCompression&, std::string& password) {
    ++asked;
    password = "Secret ";
  };
  r.DecompressFile(r.GetFileHeader(0), Path("again"), kExtractCreateFolders, "");
  r.DecompressFile(r.GetFileHeader(1), Path("again"), 0, "");
  EXPECT_EQ(asked, 1);
  // The third entry needs "secret". The remembered password fails, the event is asked once more
  // and gives the same answer, and then the call gives up, so the count goes from 1 to 2.
  EXPECT_THROW(r.DecompressFile(r.GetFileHeader(2), Path("again"), 0, ""), ERVCompressionException);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(fs::exists(Path("again/c.txt")));
}

TEST_F(Archive, ExtractionOptionsPlaceFilesAndRestoreAttributes) {
  Source("Sub/b.dat", "bee");
  ::chmod(Path("src/Sub/b.dat").c_str(), 0444);
  TRVCompression a;
  a.OpenFile("", kArchiveWrite);
  Add(a, "Sub/b.dat", kMethodRLEZlib);
  TMemoryStream image;
  a.SaveToStream(image);
  a.CloseFile();
  test::AddFuzzSeed("archive", image.Bytes());
  // Clearing the write bits on the source file shows up as the read-only attribute. The headers
  // can still be read after CloseFile.
  EXPECT_EQ(a.GetFileHeader(0).Attributes, kAttrArchive | kAttrReadOnly);

  TRVCompression r;
  r.OpenFile("", image.Memory(), image.Bytes().size(), kArchiveRead);
  const auto& e = r.GetFileHeader(0);
  // Without kExtractCreateFolders a missing target folder is an error; the call does not fall back
  // on placing the file elsewhere.
  EXPECT_THROW(r.DecompressFile(e, Path("T"), kExtractSubFolders, ""), std::exception) << "T/Sub is missing";
  r.DecompressFile(e, Path("T"), kExtractSubFolders | kExtractCreateFolders, "");
  EXPECT_EQ(Read("T/Sub/b.dat"), "bee");
  // Without kExtractSubFolders only the last part of the stored name counts, so "Sub\\b.dat" lands
  // directly in T.
  r.DecompressFile(e, Path("T"), 0, "");
  EXPECT_EQ(Read("T/b.dat"), "bee");
  struct stat st {};
  ASSERT_EQ(::stat(Path("T/b.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u) << "read-only is restored";
  // Both sides go through the same reduced time function, so this compares what it can express;
  // the full value is checked in the test of all methods.
  EXPECT_EQ(Norv_GetFileTime(Path("T/b.dat")), Norv_GetFileTime(Path("src/Sub/b.dat")));
  // An existing read-only target is replaced; a folder in the way is not.
  r.DecompressFile(e, Path("T"), 0, "");
  fs::create_directories(Path("U/b.dat"));
  try {
    r.DecompressFile(e, Path("U"), 0, "");
    ADD_FAILURE() << "a folder was replaced";
  } catch (const ERVCompressionException& x) {
    EXPECT_EQ(std::string(x.what()), "DecompressFile: File in use");
  }
}

TEST_F(Archive, SaveToStreamGivesCompleteImagesWhileWriting) {
  Source("1", "one");
  Source("2", "two");
  Source("3", "three");
  TRVCompression a;
  a.OpenFile("", kArchiveWrite);
  Add(a, "1", kMethodZlib);
  Add(a, "2", kMethodZlib);
  TMemoryStream first;
  a.SaveToStream(first);
  // Saving an image writes a directory into the image but does not end the archive: more entries
  // can be added, and the next image holds the old ones and the new one.
  Add(a, "3", kMethodZlib);
  TMemoryStream second;
  a.SaveToStream(second);
  Write("first.rvz", first.Bytes());
  test::AddFuzzSeed("archive", first.Bytes());
  test::AddFuzzSeed("archive", second.Bytes());
  Write("second.rvz", second.Bytes());
  EXPECT_EQ(Check(Path("first.rvz")).size(), 2u);
  EXPECT_EQ(Check(Path("second.rvz")).size(), 3u);
  EXPECT_EQ(Checked(2), "three");
}

TEST_F(Archive, HostileEntryNamesAreRefusedOnExtraction) {
  // Archives from clients and briefcases are made by hand here: each entry
  // is stored with a name that would lead out of the target folder.
  const std::string names[] = {"..\\escape.txt", "Sub\\..\\..\\escape.txt", "\\etc\\escape.txt",
                               "/tmp/escape.txt", "C:\\escape.txt", "Sub\\..", ""};
  // Each image is one stored entry "abc", laid out as in the documented-bytes test and sound in
  // all but its name, so only the name can cause the refusal.
  for (const auto& name : names) {
    TMemoryStream image;
    image.WriteBytes(std::string("RVBK\x01\x00\x00\x00" "DATAabc", 15));
    TMemoryStream record;
    record.WriteBytes("FHDR");
    record.WriteU8(1);
    record.WriteU8(0);
    record.WriteU16(static_cast<std::uint16_t>(name.size()));
    record.WriteBytes(name);
    for (std::int64_t v : {3, 3, 3, 8}) record.WriteI64(v);
    record.WriteU32(CRC32("abc", 3));
    record.WriteU64(kTime.Value());
    record.WriteI32(kAttrArchive);
    record.WriteU8(0);
    image.WriteBytes(record.Bytes());
    image.WriteI64(record.Size());

    // Extraction goes two levels down, so that a relative name climbing out of "inner" would still
    // land below dir_, where the search after the loop would find it.
    fs::create_directories(Path("target/inner"));
    TRVCompression r;
    r.OpenFile("", image.Memory(), image.Bytes().size(), kArchiveRead);
    // The name is refused with options 0 too, although only its last part would be used there and
    // "..\\escape.txt" would stay inside the folder.
    for (int options : {0, kExtractSubFolders | kExtractCreateFolders})
      EXPECT_THROW(r.DecompressFile(r.GetFileHeader(0), Path("target/inner"), options, ""), EPathRefused)
          << name << " options " << options;
  }
  for (const auto& p : fs::recursive_directory_iterator(dir_))
    EXPECT_EQ(p.path().filename().string().find("escape"), std::string::npos) << p.path();
}

// A well-formed archive of two entries, to be damaged by the next test.
std::string TwoEntries(const std::string& folder) {
  TRVCompression a;
  a.OpenFile("", kArchiveWrite);
  // The damage test counts on this order and on five-letter names: x.txt is entry 0, starts at
  // offset 8, and has its first record at the start of the directory.
  a.CompressFile(folder + "/x.txt", folder, "", kMethodZlib);
  a.CompressFile(folder + "/y.txt", folder, "", kMethodRLEZlib);
  TMemoryStream image;
  a.SaveToStream(image);
  return image.Bytes();
}

TEST_F(Archive, DamagedArchivesAreRefusedByWhatTheyHold) {
  Source("x.txt", Mixed(5000, 5));
  Source("y.txt", Mixed(7000, 6));
  const std::string good = TwoEntries(Path("src"));
  const std::int64_t size = static_cast<std::int64_t>(good.size());
  TMemoryStream probe(good);
  probe.SetPosition(size - 8);
  // The last 8 bytes hold the directory length, so the directory starts that many bytes before
  // them.
  const std::int64_t dirStart = size - 8 - probe.ReadI64();
  const std::int64_t rec = dirStart;  // the first record
  // Tag, two single bytes and the name length make 8, and the name adds 5. From here on, the
  // original size is at +0, the size after the run-length step at +8, the stored size at +16 and
  // the data offset at +24.
  const std::int64_t fixed = rec + 8 + 5;  // its fields after the name "x.txt"

  // Returns a copy of the good archive with value written at the given place, lowest byte first.
  // For example, 60000 in two bytes is 60 EA, and -1 fills the field with FF.
  const auto patch = [&](std::int64_t at, std::int64_t value, int width) {
    std::string s = good;
    for (int i = 0; i < width; ++i) s[static_cast<std::size_t>(at + i)] = static_cast<char>(value >> (8 * i));
    return s;
  };
  // Damage that the directory shows is refused when the archive opens.
  const std::pair<const char*, std::string> atOpen[] = {
      {"not an archive", "RVBX" + good.substr(4)},
      {"too short", good.substr(0, 10)},
      {"directory length beyond the file", patch(size - 8, size, 8)},
      {"negative directory length", patch(size - 8, -1, 8)},
      {"directory length cutting a record", patch(size - 8, size - 8 - dirStart - 3, 8)},
      {"name running past the directory", patch(rec + 6, 60000, 2)},
      {"record tag", patch(rec, 0x58585858, 4)},
      {"negative stored size", patch(fixed + 16, -1, 8)},
      {"stored size beyond the data", patch(fixed + 16, size, 8)},
      {"huge stored size", patch(fixed + 16, INT64_MAX, 8)},
      {"offset beyond the data", patch(fixed + 24, dirStart, 8)},
      {"offset inside the header", patch(fixed + 24, 2, 8)},
  };
  for (const auto& [what, bytes] : atOpen) {
    TRVCompression r;
    EXPECT_THROW(r.OpenFile("", bytes.data(), bytes.size(), kArchiveRead), ERVCompressionException) << what;
    // A refused archive must leave the object closed and not half open with some records read.
    EXPECT_EQ(r.Mode(), kArchiveClosed) << what;
  }
  {
    TRVCompression r;
    try {
      r.OpenFile("", "RVBX", 4, kArchiveRead);
    } catch (const ERVCompressionException& e) {
      EXPECT_EQ(std::string(e.what()), "OpenFile: File is not a valid RVCompression file.");
    }
  }

  // Damage inside an entry is found when it is extracted.
  struct Late {
    const char* what;
    std::string bytes;
    const char* text;  // nullptr: any error
  };
  std::string body = good;
  // The first entry's tag is at 8 and its data at 12, so byte 20 is within its compressed data.
  // The expected text shows that the damage is reported as a checksum error, not as one from zlib.
  body[20] ^= 0x40;
  // These offsets and sizes are plausible enough to pass the checks on opening. Offset 9 still
  // lies within the data but misses the "DATA" tag by one byte, and 4999 is one short of the real
  // 5000 bytes.
  const Late late[] = {
      {"changed stored byte", body, "DecompressFile: Bad Checksum"},
      {"offset off its tag", patch(fixed + 24, 9, 8), nullptr},
      {"size after the run-length step too large", patch(fixed + 8, 1LL << 45, 8), nullptr},
      {"size after the run-length step too small", patch(fixed + 8, 100, 8), nullptr},
      {"original size wrong", patch(fixed, 4999, 8), nullptr},
  };
  for (const auto& c : late) {
    TRVCompression r;
    r.OpenFile("", c.bytes.data(), c.bytes.size(), kArchiveRead);
    try {
      r.DecompressFile(r.GetFileHeader(0), Path("late"), kExtractCreateFolders, "");
      ADD_FAILURE() << c.what << ": extracted";
    } catch (const std::exception& e) {
      if (c.text) {
        EXPECT_EQ(std::string(e.what()), c.text) << c.what;
      }
    }
    // Content must be fully verified before the target file appears, since a partial or wrong file
    // would look like a good one.
    EXPECT_FALSE(fs::exists(Path("late/x.txt"))) << c.what;
    // The archive stays usable for the other entry.
    r.DecompressFile(r.GetFileHeader(1), Path("late"), kExtractCreateFolders, "");
    EXPECT_EQ(Read("late/y.txt"), Read("src/y.txt")) << c.what;
  }
  TRVCompression r;
  // Offset 8 is the first entry's "DATA" tag. 0x58 is 'X', so the error text quotes the four bytes
  // found there as XXXX.
  const std::string tagged = patch(8, 0x58585858, 4);
  r.OpenFile("", tagged.data(), tagged.size(), kArchiveRead);
  try {
    r.DecompressFile(r.GetFileHeader(0), Path("late"), kExtractCreateFolders, "");
  } catch (const ERVCompressionException& e) {
    EXPECT_EQ(std::string(e.what()), "DecompressFile: Unknown signature XXXX");
  }
}

TEST_F(Archive, AFileThatCannotBeAddedRaisesAndLeavesTheArchiveAsItWas) {
  Source("ok.txt", "fine");
  fs::create_directories(Path("src/folder"));
  TRVCompression a;
  a.OpenFile("", kArchiveWrite);
  Add(a, "ok.txt", kMethodZlib);
  TMemoryStream before;
  a.SaveToStream(before);
  try {
    Add(a, "missing.txt", kMethodZlib);
    ADD_FAILURE() << "a missing file was added";
  } catch (const ERVCompressionException& e) {
    // The text comes from reading the file's time, which therefore fails before any content is
    // read.
    EXPECT_EQ(std::string(e.what()), "GetFileTime: " + Path("src/missing.txt") + " does not exist.");
  }
  EXPECT_ANY_THROW(Add(a, "folder", kMethodZlib)) << "a folder cannot be read as a file";
  // The file exists but does not lie below the given root, so no relative name can be formed for
  // it.
  EXPECT_THROW(a.CompressFile(Path("src/ok.txt"), Path("elsewhere"), "", kMethodZlib), ERVCompressionException);
  TMemoryStream after;
  a.SaveToStream(after);
  // Equal images show that the three failed adds left neither data nor a record behind, and also
  // that saving an image does not change the archive.
  EXPECT_EQ(after.Bytes(), before.Bytes());
  EXPECT_EQ(a.FileCount(), 1);
}

TEST_F(Archive, ModesAreEnforced) {
  Source("f", "x");
  TRVCompression a;
  // Runs a call and returns the message of its ERVCompressionException, or "no error". Other
  // exception types pass through and fail the test.
  const auto text = [](auto&& f) {
    try {
      f();
    } catch (const ERVCompressionException& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(text([&] { a.CloseFile(); }), "CloseFile: No file in use.");
  EXPECT_EQ(text([&] { Add(a, "f", 0); }), "CompressFile: File not opened with write access.");
  EXPECT_EQ(text([&] { a.OpenFile(Path("none.rvz"), kArchiveRead); }), "OpenFile: " + Path("none.rvz") + " does not exist.");
  // This works only because the failed open just before left the object closed. From here on it is
  // in write mode, which the following checks rely on.
  a.OpenFile("", kArchiveWrite);
  EXPECT_EQ(text([&] { a.OpenFile("", kArchiveWrite); }), "OpenFile: File already in use.");
  Add(a, "f", 0);
  EXPECT_EQ(text([&] { a.DecompressFile(a.GetFileHeader(0), Path("o"), 0, ""); }),
            "DecompressFile: File does not have read access.");
}

TEST_F(Archive, AFileArchiveReplacesTheOldOneOnlyWhenComplete) {
  Source("f", "new content");
  Write("old.rvz", "the previous archive");
  {
    TRVCompression a;
    a.OpenFile(Path("old.rvz"), kArchiveWrite);
    Add(a, "f", kMethodZlib);
    // While the archive is being written, the old file stays untouched under its name; the new
    // content takes its place at CloseFile.
    EXPECT_EQ(Read("old.rvz"), "the previous archive");
    a.CloseFile();
  }
  EXPECT_EQ(Check(Path("old.rvz")).size(), 1u);
  Write("kept.rvz", "kept");
  try {
    TRVCompression a;
    a.OpenFile(Path("kept.rvz"), kArchiveWrite);
    Add(a, "f", kMethodZlib);
    // The missing file raises and a is destroyed while the exception unwinds. The destructor must
    // not finish the archive in that case, whereas below, on a normal end of scope, it must.
    Add(a, "missing", kMethodZlib);
  } catch (const ERVCompressionException&) {
  }
  EXPECT_EQ(Read("kept.rvz"), "kept") << "an archive abandoned by an error replaces nothing";
  {
    TRVCompression a;  // closed by its destructor
    a.OpenFile(Path("closed.rvz"), kArchiveWrite);
    Add(a, "f", kMethodZlib);
  }
  EXPECT_EQ(Check(Path("closed.rvz")).size(), 1u);
  for (const auto& p : fs::directory_iterator(dir_))
    EXPECT_NE(p.path().filename().string()[0], '.') << "temporary file left: " << p.path();
}

TEST_F(Archive, ExtractArchiveStreamSortsPicturesAndSkipsFailures) {
  Source("data/t.dat", "table");
  Source("p/A.JPG", "picture");
  Source("Sub/x.jpg", "another");
  TRVCompression a;
  a.OpenFile("", kArchiveWrite);
  Add(a, "data/t.dat", kMethodRLEZlib, "pw");
  Add(a, "p/A.JPG", kMethodZlib, "pw");
  Add(a, "Sub/x.jpg", kMethodZlib, "other");
  TMemoryStream stream(std::string("lead"));
  // Both saving and extracting start at the stream's position. The offsets in the records count
  // from the start of the archive, not of the stream, so the four bytes in front must not shift
  // them.
  stream.SetPosition(4);
  a.SaveToStream(stream);
  a.CloseFile();
  stream.SetPosition(4);

  std::vector<std::string> traced;
  TTraceCapture capture([&](std::string_view line) { traced.emplace_back(line); });
  TRVCompression r;
  // The result counts the entries that failed: two come out, and Sub/x.jpg has another password.
  // Pictures go to the second folder and the rest to the first, with "JPG" in capitals accepted
  // and the stored folders dropped.
  EXPECT_EQ(r.ExtractArchiveStream(stream, Path("db/new"), Path("pics/new"), "pw"), 1);
  EXPECT_EQ(Read("db/new/t.dat"), "table");
  EXPECT_EQ(Read("pics/new/A.JPG"), "picture");
  EXPECT_FALSE(fs::exists(Path("pics/new/x.jpg")));
  ASSERT_EQ(traced.size(), 1u);
  // A failure does not stop the extraction; it leaves one trace line with the entry's name
  // followed by the error text. rfind with position 0 tests for a prefix.
  EXPECT_EQ(traced[0].rfind("Sub\\x.jpg DecompressFile: Cannot decrypt datastream.", 0), 0u) << traced[0];
  EXPECT_EQ(r.Mode(), kArchiveClosed);
}

}  // namespace
}  // namespace rv
