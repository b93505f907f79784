/*
 * Covers the life of a picture reference: the file name built from a product's fields, the search
 * for that file, the folder rules for names received from elsewhere, and the record's stream and
 * text forms. The search tries eight steps in order, four in the database's folder and four in the
 * common one, and notes the step that matched. That step later tells which folder the relative
 * name belongs to. Loading tells a foreign record, which gives a code, from a damaged one, which
 * raises; neither changes the target.
 */
#include "core/data/PictureInfo.h"

#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"
#include <filesystem>
#include <fstream>

#include "core/data/VersionInfo.h"
#include "core/data/tests/RecordPython.h"
#include "platform/text/PathGuard.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

TEST(PictureFileName, BuildsAndParsesBackTheName) {
  struct Case {
    const char *table, *model, *dash, *field, *name;
  };
  // A backslash becomes a percent sign and a slash becomes a caret, so AB\12 is stored as AB%12
  // and comes back when parsed. The main picture, matched ignoring case, adds no field part, while
  // other fields follow in braces.
  const Case cases[] = {
      {"Master_General", "AB\\12", "01", "MainPicture", "AB%12 (01) - Master_General.jpg"},
      {"Master_General", "12-345", "A/B", "Picture_02", "12-345 (A^B) - Master_General {Picture_02}.jpg"},
      {"Sheet_Shop", "12-345", "", "mainpicture", "12-345 () - Sheet_Shop.jpg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakePictureFileName(c.table, c.model, c.dash, c.field), c.name);
    // The name has to parse alike with and without a database folder in front.
    for (const std::string& path : {std::string(c.name), "Shop.PC5\\" + std::string(c.name)}) {
      const auto parts = ParsePictureFileName(path);
      EXPECT_EQ(parts.TableName, c.table) << path;
      EXPECT_EQ(parts.ModelNumber, c.model) << path;
      EXPECT_EQ(parts.DashCode, c.dash) << path;
      // A name without a field part names the main picture.
      EXPECT_EQ(parts.FieldName, std::string(c.field) == "Picture_02" ? "Picture_02" : "MainPicture") << path;
    }
  }
  // Without the parenthesised part the whole base name is the model number and the dash code is
  // empty.
  const auto modelOnly = ParsePictureFileName("Lonely.jpg");
  EXPECT_EQ(modelOnly.ModelNumber, "Lonely");
  EXPECT_EQ(modelOnly.DashCode, "");
  EXPECT_EQ(AltPictureFieldName(0), "Picture_00");
  EXPECT_EQ(AltPictureFieldName(7), "Picture_07");
  EXPECT_EQ(AltPictureFieldName(12), "Picture_12");
}

// A picture root with a database folder and the common folder, both spelt in
// another case than the search builds them.
class PictureSearch : public ::testing::Test {
protected:
  // Tests call it again to start from an empty root.
  void SetUp() override {
    // Removing everything first is what lets a test call this again for a fresh start.
    fs::remove_all(root_);
    fs::create_directories(root_ / "shop.pc5");
    fs::create_directories(root_ / "COMMON PICTURES.pc5");
    // The flag belongs to program-wide version information, so it must be put back after each
    // test. A test that changes it has to call TearDown before calling SetUp again, or the changed
    // value would be saved as the original.
    savedCommonSearch_ = RVVersionInfo().CommonPicturesSearch;
  }
  void TearDown() override {
    RVVersionInfo().CommonPicturesSearch = savedCommonSearch_;
  }

  // Gives a spelling that differs from the built name in each letter, so on a case-sensitive file
  // system an exact lookup would miss the file.
  static std::string SwapCase(std::string s) {
    for (char& c : s)
      if (std::isalpha(static_cast<unsigned char>(c))) c = std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
    return s;
  }
  // The file of search step n for (table, AB/1, X, MainPicture), its name in
  // swapped case; returns its path.
  fs::path PutStepFile(int step, const std::string& table) {
    // Steps 1 to 4 lie in the database folder and 5 to 8 in the common one. Within each folder the
    // order is own table, master table, then the same two without dash code. Step 7, for example,
    // gives inFolder 2: the common folder, the own table and no dash code.
    const bool common = step >= 5;
    const int inFolder = (step - 1) % 4;
    const std::string name = MakePictureFileName(inFolder % 2 ? "Master_General" : table, "AB/1",
                                                 inFolder >= 2 ? "" : "X", "MainPicture");
    const fs::path path = root_ / (common ? "COMMON PICTURES.pc5" : "shop.pc5") / SwapCase(name);
    std::ofstream(path) << "jpeg";
    return path;
  }
  int Locate(const std::string& table) {
    // The same info_ serves each search of a test, so Locate must also clear what an earlier
    // search found.
    info_.Locate(root_.string(), "Shop", table, "AB/1", "X", "MainPicture");
    return info_.FoundStep;
  }

  test::TempFolder folder_{"rv_pictures_"};
  const fs::path root_ = folder_.path();
  TRVPictureInfo info_;
  std::uint8_t savedCommonSearch_ = 1;
};

TEST_F(PictureSearch, EachStepFindsItsFileIgnoringCase) {
  for (int step = 1; step <= 8; ++step) {
    for (bool commonSearch : {true, false}) {
      SetUp();
      RVVersionInfo().CommonPicturesSearch = commonSearch;
      const fs::path file = PutStepFile(step, "Sheet_A");
      // With the flag off only steps 1 and 2 are tried. That drops the common folder and also
      // steps 3 and 4, the names without a dash code in the database's own folder.
      const int expected = commonSearch || step <= 2 ? step : kPictureNotFound;
      EXPECT_EQ(Locate("Sheet_A"), expected) << "step " << step << " common " << commonSearch;
      if (expected != kPictureNotFound) {
        // The relative name keeps the spelling found on disk, not the one the search built, and
        // joins folder and file with a backslash.
        EXPECT_EQ(info_.RelativeName, file.parent_path().filename().string() + "\\" + file.filename().string());
        EXPECT_EQ(info_.FileTime, Norv_GetFileTime(file.string()));
      } else {
        EXPECT_EQ(info_.RelativeName, "");
        EXPECT_EQ(info_.FileTime, TFileTime{});
      }
      // The root is stored with a closing slash although it was passed without one.
      EXPECT_EQ(info_.RootFolder, root_.string() + "/");
      EXPECT_EQ(info_.TableName, "Sheet_A");
      // Restores the flag before the next round's SetUp saves it again.
      TearDown();
    }
  }
}

TEST_F(PictureSearch, TheClosestStepWinsAndTheMasterTableSkipsStepsOneAndFive) {
  // Files are added from the farthest step to the nearest, so each new file has to win over those
  // already there.
  PutStepFile(6, "Sheet_A");
  PutStepFile(3, "Sheet_A");
  EXPECT_EQ(Locate("Sheet_A"), 3);
  PutStepFile(2, "Sheet_A");
  EXPECT_EQ(Locate("Sheet_A"), 2);

  SetUp();
  PutStepFile(1, "Master_General");  // the same name as step 2
  // The table name is matched ignoring case, and step 1 is skipped because step 2 would look for
  // the same file. Step 5 gives way to step 6 in the same manner below.
  EXPECT_EQ(Locate("master_general"), 2);
  SetUp();
  PutStepFile(5, "Master_General");
  EXPECT_EQ(Locate("Master_General"), 6);
  SetUp();
  // info_ still holds the hit from step 6, so this also shows that a failed search resets the
  // step.
  EXPECT_EQ(Locate("Master_General"), kPictureNotFound);
}

TEST_F(PictureSearch, NamesFromOutsideStayInsideThePictureRoot) {
  std::ofstream(root_ / "secret.jpg") << "x";
  TRVPictureInfo info;
  EXPECT_FALSE(info.FindFile(root_.string(), "Shop", "../../secret.jpg"));
  EXPECT_FALSE(info.FindFile(root_.string(), "Shop", "/etc/passwd"));

  // A stored picture's name is built from the record's fields, whose path
  // characters cannot leave the folder.
  info.TableName = "Master_General";
  // The separators in the fields turn into percent signs and a caret, which leaves the dots as
  // plain characters within one file name. The folder is matched to the existing shop.pc5 despite
  // the capital letter.
  info.ModelNumber = "..\\..\\etc";
  info.DashCode = "/x";
  info.FieldName = "MainPicture";
  info.RelativeName = "..\\..\\etc\\passwd";  // a peer's text, never used for storing
  EXPECT_EQ(info.StorageFileName(root_.string(), "Shop"),
            (root_ / "shop.pc5" / "..%..%etc (^x) - Master_General.jpg").string());
  // A database name with path parts is refused rather than rewritten as the fields are.
  EXPECT_THROW(info.StorageFileName(root_.string(), "../Elsewhere"), EPathRefused);
  // A received name is a name in the one folder the caller names: never
  // outside it, nor in another database's folder beside it.
  fs::create_directories(root_ / "Other.PC5");
  // This file exists, so the refusals below come from the form of the name and not from a missing
  // file.
  std::ofstream(root_ / "Other.PC5" / "x.jpg") << "x";
  for (const char* name : {"..\\..\\etc\\passwd", "", "Other.PC5\\x.jpg", "Shop.PC5\\..\\Other.PC5\\x.jpg",
                           "Shop.PC5/sub/x.jpg", "Shop.PC5\\", "/etc/passwd", "..\\Other.PC5\\x.jpg"}) {
    info.RelativeName = name;
    EXPECT_THROW(info.LocalFileName(root_.string(), "Shop"), EPathRefused) << name;
  }
  info.RelativeName = "x.jpg";
  // A bare name is taken as lying in the folder the caller names.
  EXPECT_EQ(info.LocalFileName(root_.string(), "Other"), (root_ / "Other.PC5" / "x.jpg").string());
  EXPECT_THROW(info.LocalFileName(root_.string(), "../Elsewhere"), EPathRefused);

  PutStepFile(1, "Sheet_A");
  ASSERT_EQ(Locate("Sheet_A"), 1);
  // For a hit in the database folder FoundFolder hands back the caller's database name; for step 8
  // further down it gives the common folder instead.
  EXPECT_EQ(info_.FoundFolder("Shop"), "Shop");
  EXPECT_TRUE(fs::exists(info_.LocalFileName(root_.string() + "/", info_.FoundFolder("Shop"))));
  SetUp();
  RVVersionInfo().CommonPicturesSearch = true;
  PutStepFile(8, "Sheet_A");
  ASSERT_EQ(Locate("Sheet_A"), 8);
  EXPECT_EQ(info_.FoundFolder("Shop"), kCommonPicturesFolder);
  EXPECT_TRUE(fs::exists(info_.LocalFileName(root_.string(), info_.FoundFolder("Shop"))));
  // A picture found in the common folder is refused under the database's name, so callers must
  // pass the result of FoundFolder and not the database they searched.
  EXPECT_THROW(info_.LocalFileName(root_.string(), "Shop"), EPathRefused);
}

// Sets the record's fields to values unlike the defaults, so that one lost or swapped in saving
// shows up in a comparison.
TRVPictureInfo SampleRecord() {
  TRVPictureInfo info;
  info.TableName = "Master_General";
  info.ModelNumber = "AB\\12";
  info.DashCode = "01";
  info.RootFolder = "/pics/";
  info.RelativeName = "Shop.PC5\\AB%12 (01) - Master_General {Picture_02}.jpg";
  info.FieldName = "Picture_02";
  info.FileTime = TFileTime::FromValue(0x01D7123400000000ull);
  info.FoundStep = 3;
  info.Reserved = "r";
  return info;
}

TEST(PictureRecord, StreamBytesAsAnIndependentReaderSeesThem) {
  const TRVPictureInfo info = SampleRecord();
  TMemoryStream stream;
  info.SaveToStream(stream);
  // The decoder is separate from the C++ code, so it also notices a layout error made alike in
  // saving and loading.
  EXPECT_EQ(DecodeRecordWithPython("pnfo", stream.Bytes()),
            "{\"dash\": \"01\", \"field\": \"Picture_02\", \"filetime\": " + std::to_string(0x01D7123400000000ull) +
                ", \"model\": \"AB\\\\12\", \"relative\": \"Shop.PC5\\\\AB%12 (01) - Master_General "
                "{Picture_02}.jpg\", \"reserved\": \"r\", \"root\": \"/pics/\", \"step\": 3, \"table\": "
                "\"Master_General\", \"tag\": \"PNFO\"}");

  TRVPictureInfo loaded;
  stream.SetPosition(0);
  EXPECT_EQ(loaded.LoadFromStream(stream), 2000);
  EXPECT_EQ(loaded, info);
  const TRVPictureInfo fresh;
  EXPECT_EQ(fresh.FoundStep, kPictureNotFound);
  // A cleared record has to equal a newly built one, which includes the step going back to not
  // found.
  loaded.Clear();
  EXPECT_EQ(loaded, fresh);
}

TEST(PictureRecord, TextFormIsBase64InLinesOf76) {
  // Three, two and one bytes cover the three endings: no padding, one equals sign and two.
  EXPECT_EQ(EncodeBase64Lines("Man"), "TWFu");
  EXPECT_EQ(EncodeBase64Lines("Ma"), "TWE=");
  EXPECT_EQ(EncodeBase64Lines("M"), "TQ==");
  // The line break falls inside a group of four characters and must be skipped without losing the
  // bits read so far.
  EXPECT_EQ(DecodeBase64("TW\r\nE="), "Ma");

  const TRVPictureInfo info = SampleRecord();
  const std::string text = info.SaveToString();
  std::size_t start = 0, lines = 0;
  // Steps from one line end to the next, so each line that has a successor must be exactly 76
  // characters, or 57 bytes. What remains after the loop is the last line, which carries no line
  // end.
  for (std::size_t crlf; (crlf = text.find("\r\n", start)) != std::string::npos; start = crlf + 2, ++lines)
    EXPECT_EQ(crlf - start, 76u);
  // Makes sure the sample is long enough to wrap; otherwise the loop above would have checked
  // nothing.
  EXPECT_GE(lines, 1u);
  EXPECT_LE(text.size() - start, 76u);
  TRVPictureInfo loaded;
  EXPECT_EQ(loaded.LoadFromString(text), 2000);
  EXPECT_EQ(loaded, info);
}

TEST(PictureRecord, ForeignAndDamagedRecordsAreRefused) {
  TRVPictureInfo info = SampleRecord();
  TMemoryStream wrongTag(std::string("PNFX") + std::string(40, '\x80'));
  EXPECT_EQ(info.LoadFromStream(wrongTag), -5);
  // Only the four tag bytes have been read when a foreign record is turned away.
  EXPECT_EQ(wrongTag.Position(), 4);
  EXPECT_EQ(info, SampleRecord());
  // Text that is no record at all gives the same code as a foreign tag and does not raise.
  EXPECT_EQ(info.LoadFromString("not a picture at all"), -5);

  TMemoryStream whole;
  SampleRecord().SaveToStream(whole);
  const std::string bytes = whole.Bytes();
  // These begin like a real record but run out of bytes, which raises instead of returning a code.
  // PN is shorter than the tag itself, so it counts as damaged and not as foreign.
  const std::string cases[] = {
      bytes.substr(0, bytes.size() - 3),          // cut short
      std::string("PNFO") + "\x78\x7F\x9F" + "abc",  // a table name claiming 65,535 bytes
      "PN",
  };
  for (const auto& damaged : cases) {
    TMemoryStream stream(damaged);
    EXPECT_THROW(info.LoadFromStream(stream), EStreamError);
    // Compares the whole record, because the cut-short case fails only after several fields could
    // already have been read.
    EXPECT_EQ(info, SampleRecord());
  }
}

}  // namespace
}  // namespace rv
