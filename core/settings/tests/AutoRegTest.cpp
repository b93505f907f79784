/*
 * Checks how a record described by TClassInfo is saved and loaded in its three forms: folder
 * registry, XML text and system registry. A small outer record with one nested record stands for
 * real preferences, and most tests save or write values by one route and read them back into a
 * fresh record. Each test that touches storage works in its own temporary folder. The tests also
 * pin the rules for absent keys, setters that clamp, and loads that fail halfway.
 */
#include "core/settings/AutoReg.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings/FolderRegistry.h"
#include "platform/stream/Stream.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using test::TempFolder;

// The texts in ModeInfo stand in the order of the enumerators, and it is these texts, not the
// numbers, that the tests find in storage.
enum TMode { mOne, mTwo, mThree };
const TEnumInfo& ModeInfo() {
  static const TEnumInfo info{"TMode", {"mOne", "mTwo", "mThree"}};
  return info;
}

class TInner : public TAutoRegRecord {
public:
  using TAutoRegRecord::TAutoRegRecord;
  std::string Path = "x";
  // Registered with a setter of its own instead of a plain member pointer, so a test can tell
  // whether loading goes through the setter.
  int Count = 3;
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info = TClassBuilder<TInner>("TInner", &TAutoRegRecord::StaticClassInfo())
                                       .String("Path", &TInner::Path)
                                       .OrdinalAccess(
                                           "Count", TPropKind::pkInteger, [](const TInner& o) { return o.Count; },
                                           // the setter clamps, as preference setters do
                                           [](TInner& o, std::int64_t v) { o.Count = v < 3 ? 3 : v > 100 ? 100 : int(v); })
                                       .Build();
    return info;
  }
};

// Starts in the folder form with permission to create keys; tests that need something else change
// these members before the first Save or Load.
class TOuter : public TAutoRegRecord {
public:
  TOuter() : TAutoRegRecord("Outer") {
    UseRegistry = false;
    FolderKey = "Settings\\";
    CanCreate = true;
  }
  bool Flag = false;
  TMode Mode = mOne;
  double Ratio = 0.5;
  // Built before the constructor's body sets FolderKey, yet its key is expected to be
  // "Settings\InnerRec\", so a nested record's key must be worked out from its parent later than
  // at construction.
  TInner Inner{"InnerRec", this};
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info = TClassBuilder<TOuter>("TOuter", &TAutoRegRecord::StaticClassInfo())
                                       .Boolean("Flag", &TOuter::Flag)
                                       .Enum("Mode", &TOuter::Mode, ModeInfo())
                                       .Float("Ratio", &TOuter::Ratio)
                                       .Object("Inner", "TInner", [](const TOuter& o) { return const_cast<TInner*>(&o.Inner); })
                                       .Build();
    return info;
  }
};

TEST(AutoReg, FolderSaveAndLoadWithSubRecords) {
  TempFolder tmp;
  TOuter a;
  a.SetFolderRoot(tmp / "Admin");
  a.Flag = true;
  a.Mode = mThree;
  a.Ratio = 2.25;
  a.Inner.Path = "p/q";
  ASSERT_EQ(a.Save(), 0);
  // Pins the bytes of a value file: type, a number, then the value, each ended by CRLF. For the
  // strings the number is the text's length, 4 for "True" and 6 for "mThree".
  EXPECT_EQ(ReadWholeFile(tmp / "Admin/Settings/Flag.rgf"), "String\r\n4\r\nTrue\r\n");
  EXPECT_EQ(ReadWholeFile(tmp / "Admin/Settings/Mode.rgf"), "String\r\n6\r\nmThree\r\n");
  EXPECT_EQ(ReadWholeFile(tmp / "Admin/Settings/InnerRec/Count.rgf"), "Integer\r\n4\r\n3\r\n");
  EXPECT_EQ(a.Inner.GetFolderKey(), "Settings\\InnerRec\\");

  TOuter b;
  b.SetFolderRoot(tmp / "Admin");
  ASSERT_EQ(b.Load(), 0);
  EXPECT_TRUE(b.Flag);
  EXPECT_EQ(b.Mode, mThree);
  EXPECT_EQ(b.Ratio, 2.25);
  EXPECT_EQ(b.Inner.Path, "p/q");
  // The dotted path goes by the record's name, InnerRec, not by the property name Inner; an
  // unknown record gives "" and does not raise.
  EXPECT_EQ(b.ReadFolderValue("InnerRec.Path"), "p/q");
  EXPECT_EQ(b.ReadFolderValue("Nope.Path"), "");
}

TEST(AutoReg, MissingKeysLoadNothingAndSettersRun) {
  TempFolder tmp;
  TOuter r;
  r.SetFolderRoot(tmp / "Admin");
  // A missing key answers -1 and leaves the defaults alone. With CanCreate off, Save answers the
  // same and must not leave a folder behind.
  EXPECT_EQ(r.Load(), -1);
  EXPECT_EQ(r.Inner.Path, "x");
  r.CanCreate = false;
  EXPECT_EQ(r.Save(), -1);
  EXPECT_FALSE(std::filesystem::exists(tmp / "Admin/Settings"));

  TNorvRegFolder reg;
  reg.SetRootFolder(tmp / "Admin");
  ASSERT_TRUE(reg.OpenKey("Settings\\InnerRec", true));
  // Out of the setter's range on purpose: 500 has to arrive as 100, which a direct write to the
  // member would not give.
  reg.WriteInteger("Count", 500);
  ASSERT_TRUE(reg.OpenKey("Settings", true));
  reg.WriteString("Mode", "");  // an empty enumeration text leaves the value
  // Answers 0 although Flag and Ratio have no stored value; single missing values are no failure.
  EXPECT_EQ(r.Load(), 0);
  EXPECT_EQ(r.Inner.Count, 100);
  EXPECT_EQ(r.Mode, mOne);
}

TEST(AutoReg, AFailedLoadKeepsThePreviousValues) {
  TempFolder tmp;
  TNorvRegFolder reg;
  reg.SetRootFolder(tmp / "Admin");
  ASSERT_TRUE(reg.OpenKey("Settings", true));
  reg.WriteString("Flag", "True");
  reg.WriteFloat("Ratio", 9);
  // Flag and Ratio are valid, so only this value makes the load raise. Both must still hold their
  // defaults afterwards, which shows that no part of a failed load is kept.
  reg.WriteString("Mode", "mNine");  // no such member
  TOuter r;
  r.SetFolderRoot(tmp / "Admin");
  EXPECT_THROW(r.Load(), EPropertyError);
  EXPECT_FALSE(r.Flag);
  EXPECT_EQ(r.Ratio, 0.5);
}

TEST(AutoReg, XmlTextRoundTripsWithOrWithoutAnEnclosingElement) {
  TOuter a;
  a.Flag = true;
  a.Mode = mTwo;
  a.Inner.Path = "A&B <c>";
  const std::string text = a.GetXMLText();
  EXPECT_NE(text.find("<Flag>True</Flag>"), std::string::npos);
  EXPECT_NE(text.find("<InnerRec>"), std::string::npos);
  // The markup characters in Path must be escaped in the text and come back unchanged in b.
  EXPECT_NE(text.find("A&amp;B &lt;c&gt;"), std::string::npos);

  TOuter b;
  b.LoadFromXMLText(text);
  EXPECT_TRUE(b.Flag);
  EXPECT_EQ(b.Mode, mTwo);
  EXPECT_EQ(b.Inner.Path, "A&B <c>");

  TOuter c;
  c.LoadFromXMLText("<Outer><Mode>mThree</Mode><InnerRec><Count>50</Count></InnerRec></Outer>");
  EXPECT_EQ(c.Mode, mThree);
  EXPECT_EQ(c.Inner.Count, 50);
  // Ratio comes before the bad Mode and is readable by itself, so finding 0.5 afterwards shows the
  // XML form drops a half-read load as well.
  EXPECT_THROW(c.LoadFromXMLText("<Outer><Ratio>2</Ratio><Mode>mBad</Mode></Outer>"), std::exception);
  EXPECT_EQ(c.Ratio, 0.5);
}

TEST(AutoReg, RegistryFormKeepsTypes) {
  TempFolder tmp;
  ::setenv("RAVLEN_REGISTRY", (tmp / "reg.ini").c_str(), 1);
  TOuter a;
  a.UseRegistry = true;
  a.RegistryKey = "Software\\Test\\";
  // 1.125 is exact in binary, so the comparison after the round trip needs no tolerance.
  a.Ratio = 1.125;
  a.Mode = mTwo;
  ASSERT_EQ(a.Save(), 0);
  TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("Software\\Test", false));
  // The registry form stores a floating-point value as binary data and an enumeration as its
  // member's text.
  EXPECT_EQ(reg.GetDataType("Ratio"), TRegDataType::rdBinary);
  EXPECT_EQ(reg.ReadString("Mode"), "mTwo");
  TOuter b;
  b.UseRegistry = true;
  b.RegistryKey = "Software\\Test\\";
  ASSERT_EQ(b.Load(), 0);
  EXPECT_EQ(b.Ratio, 1.125);
  EXPECT_EQ(b.Mode, mTwo);
  EXPECT_EQ(b.Inner.Count, 3);
  ::unsetenv("RAVLEN_REGISTRY");
}

}  // namespace
}  // namespace rv
