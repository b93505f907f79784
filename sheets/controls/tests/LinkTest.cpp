/*
 * Exercises single links outside a sheet: how a link normalises or refuses text for its data type,
 * how it works out a compare state from value, default and master, and when it tells its control.
 * Some links stand alone, others get a stub control whose traits alter the comparison. Type and
 * size are set before the data, because values are checked and cut as they are stored. The last
 * tests cover the key, overlay and caption texts.
 */
#include "sheets/controls/RVLink.h"

#include <gtest/gtest.h>

#include "sheets/controls/RVControlInterfaces.h"
#include "sheets/controls/RVLinkList.h"

namespace rv {
namespace {

// A control that only answers its kind, for the comparison rules.
class TTraitsControl : public IRvcControlInterface {
public:
  // The link asks for the traits through GetControlTraits, so a test may change them after the
  // link has been built.
  TRvcControlTraits Traits;
  // Lets a test see how often the link asked its control to redraw.
  int Repaints = 0;
  void FormatData(const std::string& v, int, std::string& t, int) override { t = v; }
  void GetCurrentData(int, std::string&) override {}
  void ChangeData(TRVLink*, const std::string&) override {}
  void ChangeDefault(TRVLink*, const std::string&) override {}
  void ChangeMasterData(TRVLink*, const std::string&, const std::string&) override {}
  bool GetReadOnly() override { return false; }
  TRVLink* GetLink(int, int) override { return nullptr; }
  void CommitEdit() override {}
  void SetLocked(bool) override {}
  bool GetLocked() override { return false; }
  void Repaint() override { ++Repaints; }
  TRvcControlTraits GetControlTraits() const override { return Traits; }
};

TEST(LinkTest, ValidatesAndNormalisesByType) {
  // The before value is stored first and input second. A refused input therefore shows as stored
  // being equal to before.
  struct Case {
    TRVDataType type;
    int size;
    const char* before;
    const char* input;
    const char* stored;
  };
  // Integers round halves to the even number, so 12.50 gives 12 and 13.5 gives 14, and a comma
  // also works as the decimal sign. 9007199254740993 is 2^53 + 1, which a double cannot hold, so
  // it must not pass through floating point. The string "abcd efg" is cut to five characters and
  // then loses the blank left at its end. A float keeps its comma as typed, and a blob link takes
  // no text.
  const Case cases[] = {
      {dtInteger, 0, "7", " 12.50 ", "12"},
      {dtInteger, 0, "7", "13.5", "14"},
      {dtInteger, 0, "7", "12,5", "12"},
      {dtInteger, 0, "7", "abc", "7"},
      {dtInt64, 0, "", "9007199254740993", "9007199254740993"},
      {dtBoolean, 0, "F", "true", "T"},
      {dtBoolean, 0, "F", "t", "F"},
      {dtBoolean, 0, "F", "~", "~"},
      {dtString, 5, "", "abcdefg", "abcde"},
      {dtString, 5, "", "abcd efg", "abcd"},
      {dtFloat, 0, "1", " 2.75 ", "2.75"},
      {dtFloat, 0, "1", "1,5", "1,5"},
      {dtFloat, 0, "1", "x1", "1"},
      {dtGUID, 0, "", "{6E360AF6-63EE-4A54-AE44-20B74AFEAEFB}", "{6E360AF6-63EE-4A54-AE44-20B74AFEAEFB}"},
      {dtGUID, 0, "", "not a guid", ""},
      {dtMemo, 0, "", "a\r\nb", "a\r\nb"},
      {dtBlob, 0, "", "y", ""},
  };
  for (const auto& c : cases) {
    TRVLink link;
    link.SetDataType(c.type);
    link.SetDataSize(c.size);
    // An empty before value means the link starts untouched.
    if (*c.before) link.SetData(c.before);
    // Makes sure the starting value was itself accepted; otherwise a refused input could not be
    // told from a bad start.
    ASSERT_EQ(link.Data(), c.before) << c.before;
    link.SetData(c.input);
    EXPECT_EQ(link.Data(), c.stored) << "type " << int(c.type) << " input '" << c.input << "'";
  }
}

TEST(LinkTest, RefusedValueIsShownAgainAndChangesNothing) {
  TRVLink link;
  link.SetDataType(dtInteger);
  link.SetData("5");
  link.SetModified(false);
  std::vector<std::string> shown;
  link.OnDataChange = [&](TRVLink*, const std::string& v) { shown.push_back(v); };
  int afterSet = 0;
  link.OnAfterSetData = [&](TRVLink*, const std::string&) { ++afterSet; };
  // The refused text leaves 5 in place, and the data handler is called with that 5 so that a
  // control can replace what was typed. OnAfterSetData stays silent because nothing was set.
  link.SetData("abc");
  EXPECT_EQ(link.Data(), "5");
  EXPECT_EQ(shown, std::vector<std::string>{"5"});
  EXPECT_EQ(afterSet, 0);
  // The same value again changes nothing but still compares.
  int compares = 0;
  link.OnCompareStateChange = [&](TRVLink*, std::uint8_t) { ++compares; };
  // The blanks are trimmed before the comparison with the stored 5, so no second data notification
  // follows.
  link.SetData(" 5 ");
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(compares, 1);
}

TEST(LinkTest, CompareStates) {
  struct Case {
    const char* name;
    bool required;
    const char* value;
    const char* def;
    const char* master;
    bool allowCompare;
    TRvcControlTraits traits;
    int state;
  };
  TRvcControlTraits none;
  TRvcControlTraits check;
  check.IsCheckMark = true;
  TRvcControlTraits unit;
  unit.IsUnitSelection = true;
  // At two decimals 1.004 and 1.001 both become 1.00 and count as equal, while 1.01 stays
  // different.
  TRvcControlTraits float2;
  float2.IsFloatEdit = true;
  float2.DisplayPrecision = 2;
  // The order of the rules shows in the rows: a missing required value comes first, then equality
  // with the default, then the master. An empty default does not match an empty value, so that row
  // is compared with the master. With AllowCompareState off, a difference falls back to the plain
  // state for default or value.
  const Case cases[] = {
      {"required empty with a master", true, "", "", "x", true, none, rcsRequiredMissing},
      {"check mark ~ counts as empty", true, "~", "", "", true, check, rcsRequiredMissing},
      {"~ on a plain required edit is a value", true, "~", "", "", true, none, rcsValue},
      {"equals default, no master", false, "a", "a", "", true, none, rcsDefault},
      {"equals default, master differs", false, "a", "a", "b", true, none, rcsDefaultDiffers},
      {"equals default, difference not shown", false, "a", "a", "b", false, none, rcsDefault},
      {"value without master", false, "a", "", "", true, none, rcsValue},
      {"same as master", false, "a", "", "a", true, none, rcsSameAsMaster},
      {"differs from master", false, "a", "", "b", true, none, rcsDiffersFromMaster},
      {"difference not shown", false, "a", "", "b", false, none, rcsValue},
      {"empty value with master differs", false, "", "", "b", true, none, rcsDiffersFromMaster},
      {"unit pop-up folds 3 to 2", false, "a", "a", "b", true, unit, rcsDefault},
      {"unit pop-up folds 6 to 4", false, "a", "", "b", true, unit, rcsValue},
      {"float precision makes equal", false, "1.004", "", "1.001", true, float2, rcsSameAsMaster},
      {"float precision keeps a difference", false, "1.01", "", "1.001", true, float2, rcsDiffersFromMaster},
  };
  for (const auto& c : cases) {
    TTraitsControl control;
    control.Traits = c.traits;
    TRVLink link(&control);
    link.SetDataType(c.traits.IsFloatEdit ? dtFloat : dtString);
    link.Required = c.required;
    link.AllowCompareState = c.allowCompare;
    link.SetMasterData(c.master);
    link.SetDefaultString(c.def);
    link.SetData(c.value);
    // Compares once more now that flags, master, default and value are all in place, so the state
    // does not depend on which setter ran last.
    link.RefreshCompareState(link.GetDataString());
    EXPECT_EQ(link.CompareState(), c.state) << c.name;
  }
}

TEST(LinkTest, CutMasterGivesStateSevenAndCompareFactorScalesTheMaster) {
  TRVLink link;
  // The size has to be known first, since the master is cut to it when it is set: abcdefg becomes
  // abcde and the cut is remembered.
  link.SetDataSize(5);
  link.SetMasterData("abcdefg");
  EXPECT_EQ(link.MasterData(), "abcde");
  EXPECT_TRUE(link.MasterTruncated());
  link.SetData("abcdefg");
  // The value is cut to abcde as well and now equals the master, but the cut master still decides
  // the state.
  EXPECT_EQ(link.CompareState(), rcsMasterTruncated);
  link.ClearData();
  EXPECT_FALSE(link.MasterTruncated());

  TTraitsControl control;
  control.Traits.IsFloatEdit = true;
  TRVLink weight(&control);
  weight.SetDataType(dtFloat);
  weight.SetMasterData("2");
  weight.SetData("4.4");
  EXPECT_EQ(weight.CompareState(), rcsDiffersFromMaster);
  // The master is multiplied by the factor before comparing: 2 x 2.2 = 4.4. Setting the factor
  // compares again by itself, without a new value.
  weight.SetCompareFactor(2.2);
  EXPECT_EQ(weight.CompareState(), rcsSameAsMaster);
}

TEST(LinkTest, NotifyAndCompareSwitches) {
  TTraitsControl control;
  TRVLink link(&control);
  std::vector<std::string> shown;
  link.OnDataChange = [&](TRVLink*, const std::string& v) { shown.push_back(v); };
  link.SetNotify(false);
  link.SetData("a");
  EXPECT_TRUE(shown.empty());
  // Switching notification back on delivers the value held since SetData, with a single repaint
  // for both steps.
  link.SetNotify(true);
  EXPECT_EQ(shown, std::vector<std::string>{"a"});
  EXPECT_EQ(control.Repaints, 1);
  // With comparing off the new master is stored but the state stays old; switching it on again
  // brings the state up to date.
  link.SetCompareEnabled(false);
  link.SetMasterData("b");
  EXPECT_EQ(link.CompareState(), rcsValue);  // left as it was
  link.SetCompareEnabled(true);
  EXPECT_EQ(link.CompareState(), rcsDiffersFromMaster);
}

TEST(LinkTest, TypedAccessUsesThePointWhateverTheLocale) {
  TRVLink link;
  link.SetDataType(dtFloat);
  link.SetDataAsFloat(1.25);
  EXPECT_EQ(link.Data(), "1.25");
  EXPECT_DOUBLE_EQ(link.GetDataAsFloat(), 1.25);
  link.SetData("abc");
  EXPECT_EQ(link.Data(), "1.25");
  // A float link refuses abc, so the type is changed to string to get unreadable text into the
  // link. Reading that as an integer raises, while an empty value reads as 0.
  link.SetDataType(dtString);
  link.SetData("x");
  EXPECT_THROW(link.GetDataAsInteger(), std::exception);
  link.SetData("");
  EXPECT_EQ(link.GetDataAsInteger(), 0);
  link.SetDataAsBoolean(true);
  EXPECT_TRUE(link.GetDataAsBoolean());
  // An empty variant clears the value.
  link.SetDataFromVariant(TVariant{});
  EXPECT_EQ(link.Data(), "");
  link.SetDataFromVariant(TVariant{2.5});
  EXPECT_EQ(link.Data(), "2.5");
}

TEST(LinkTest, KeyAndOverlayTexts) {
  TTraitsControl control;
  control.Traits.TabStop = true;
  control.Traits.TabOrder = 7;
  TRVLink link(&control);
  link.SetDataTable(" Product ");
  link.SetDataName(" Price ");
  // Table and name are trimmed and joined by a dash. Position 0 is left out, and other positions
  // are added as three digits, so 2 gives 002.
  EXPECT_EQ(link.GetKeyText(), "Product-Price");
  SheetEnvironment env;
  EXPECT_EQ(link.GetOverlayText(env), "Price");
  link.SetDataPosition(2);
  EXPECT_EQ(link.GetKeyText(), "Product-Price-002");
  EXPECT_EQ(link.GetOverlayText(env), "Price[2]");
  // In this mode the overlay shows the tab order in place of the field name, or a dash for a
  // control that is no tab stop.
  env.FieldViewMode = 1;
  EXPECT_EQ(link.GetOverlayText(env), "7");
  control.Traits.TabStop = false;
  EXPECT_EQ(link.GetOverlayText(env), "-");
}

TEST(LinkTest, FieldNameCaptions) {
  // The part after a lower-case ct moves to the front, so CompanyNamectFactory starts with
  // Factory. A leading std is dropped in either case. A run of capitals stays together up to the
  // one that begins the next word, as in US Rep, digits form a word of their own, and an
  // underscore becomes a blank.
  const std::pair<const char*, const char*> cases[] = {
      {"CompanyNamectFactory", "Factory Company Name"},
      {"stdLastAuthor", "Last Author"},
      {"GTINCode", "GTIN Code"},
      {"Picture_01", "Picture 01"},
      {"ContactEmailctUSRep", "US Rep Contact Email"},
      {"STDNotes", "Notes"},
      {"Size2Width", "Size 2 Width"},
  };
  for (const auto& [name, caption] : cases) EXPECT_EQ(FieldNameToCaption(name), caption) << name;
}

}  // namespace
}  // namespace rv
