/*
 * Checks a set of small helper routines by their results: text formatting, stream hashing, timing,
 * component naming, saving and zipping files, and form paths. The tests are independent of each
 * other. The file test works in its own temporary folder and reads the archives back with Python's
 * zipfile, so python3 must be on the path.
 */
#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <filesystem>
#include <fstream>

#include "core/pictures/SheetRoutines.h"
#include "core/settings/Prefs.h"
#include "core/xml/Component.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

TEST(SheetRoutines, TextFormatters) {
  TFormatSettings fs;
  fs.ThousandSeparator = ',';
  fs.DecimalSeparator = '.';
  // Units are decimal: 1500000 / 1000000 gives 1.5mb, and 2000000000000 / 1000000000 gives
  // 2,000.0gb. A small size that is not zero still shows as 0.1mb, so 150 bytes do not look like
  // an empty file.
  const std::pair<std::uint64_t, const char*> sizes[] = {
      {0, "0.0mb"},          {150, "0.1mb"},         {99999, "0.1mb"},
      {1500000, "1.5mb"},    {2000000000000ull, "2,000.0gb"}, {1ull << 63, "0.1mb"},
  };
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(FormatMegabytes(bytes, fs), text) << bytes;
  fs.ThousandSeparator = '.';
  fs.DecimalSeparator = ',';
  EXPECT_EQ(FormatMegabytes(2000000000000ull, fs), "2.000,0gb");

  // Blank parts drop their brackets and colon too, leaving the bare caption.
  EXPECT_EQ(FormatCaptionWithNote("Price", " ", " "), "Price");
  EXPECT_EQ(FormatCaptionWithNote("Price", "USD", " net "), "Price (USD) : net");
  EXPECT_EQ(FilterChars("a-b_c 9!", "abc9"), "abc9");
  const std::string guid = NewGuidHex();
  EXPECT_EQ(guid.size(), 32u);
  EXPECT_EQ(guid.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(guid, NewGuidHex());
  const std::string version = GetAppVersionText();
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
}

TEST(SheetRoutines, StreamHashAndStopwatch) {
  TMemoryStream s(std::string("abc"));
  // The position is moved off the start on purpose: the expected value is the MD5 of all of "abc",
  // not of the "c" that remains.
  s.SetPosition(2);
  EXPECT_EQ(StreamMD5Hex(s), "900150983CD24FB0D6963F7D28E17F72");
  StartPerfTimer();
  StopPerfTimer();
  EXPECT_GE(std::stod(PerfTimerElapsedText()), 0.0);
}

TEST(SheetRoutines, UniqueComponentNames) {
  TComponent owner;
  TComponent* a = owner.AddComponent(std::make_unique<TComponent>());
  TComponent* b = owner.AddComponent(std::make_unique<TComponent>());
  TComponent* c = owner.AddComponent(std::make_unique<TComponent>());
  EXPECT_EQ(SetUniqueComponentName(*a, "Sheet A!"), "SheetA");
  EXPECT_EQ(SetUniqueComponentName(*b, "sheeta"), "sheeta1");  // names compare ignoring case
  // Cleaning gives "SheetA", which is taken, and "sheeta1" blocks the suffix 1 as well, so 2 is
  // the first free one.
  EXPECT_EQ(SetUniqueComponentName(*c, "Sheet-A"), "SheetA2");
  EXPECT_EQ(SetUniqueComponentName(*a, "SheetA"), "SheetA");  // its own name is free
  TComponent lone;
  // A component name may not begin with a digit, hence the underscore.
  EXPECT_EQ(SetUniqueComponentName(lone, "2024 Quote"), "_2024Quote");
}

TEST(SheetRoutines, FilesZipsAndFormPaths) {
  const test::TempFolder folder("rv_routines_");
  const fs::path dir = folder.path();
  // Neither "new" nor "sub" exists yet. SaveStringsToFile has to create both, and the files
  // written next rely on "new".
  const std::string lines = (dir / "new" / "sub" / "out.txt").string();
  SaveStringsToFile({"one", "two"}, lines);
  EXPECT_EQ(ReadWholeFile(lines), "one\r\ntwo\r\n");
  std::ofstream(dir / "new" / "b.txt") << "bee";
  std::ofstream(dir / "new" / "c.log") << "no";
  const std::string zip = (dir / "all.zip").string();
  // Only b.txt may go in: c.log fails the mask, and sub/out.txt lies in a subfolder, which is not
  // searched.
  ZipFiles((dir / "new" / "*.txt").string(), zip);
  const std::string check = "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                            "assert z.testzip() is None; n=sorted(z.namelist()); "
                            "assert n==['b.txt'], n; assert z.read('b.txt')==b'bee'\" '" + zip + "'";
  // A failed assert makes Python exit with a code other than 0, which is how it reaches this
  // check.
  EXPECT_EQ(std::system(check.c_str()), 0);
  // A mask without matches must replace the earlier archive with a valid empty one, not leave
  // b.txt in it.
  ZipFiles((dir / "new" / "*.none").string(), zip);
  EXPECT_EQ(std::system(("python3 -c \"import zipfile,sys; assert zipfile.ZipFile(sys.argv[1]).namelist()==[]\" '" +
                         zip + "'").c_str()),
            0);

  TRVDirs dirs;
  dirs.SetRootDir("/srv/ravlen/");
  // The Windows folder and the old extension are both dropped; only the base name "Sheet A" is
  // kept.
  EXPECT_EQ(GetFormFilePath("C:\\Temp\\Sheet A.old", dirs), dirs.GetFormsDir() + "Sheet A.rvx");
}

}  // namespace
}  // namespace rv
