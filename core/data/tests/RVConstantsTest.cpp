/*
 * Pins down the fixed tables and small conversions that the rest of the data model relies on:
 * request codes, company types, standard field names, typed values, file versions and sheet masks.
 * Nearly all checks are plain calls with literal answers, so a changed order or number in a table
 * shows up here. The exception is the version information, a single shared object that one test
 * changes and must put back.
 */
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

// An unnamed code is still described by its range: 1027 is a request, 2006 a result, 3049 an
// error, and 999 or 4000 merely a constant. The number printed is the whole code, even when the
// name was found from its low bits.
TEST(RequestCodes, NamesByLowTwelveBitsOrByThousand) {
  const struct {
    std::uint16_t code;
    const char* text;
  } cases[] = {
      {1003, "1003 - REQUEST_LOGON"},
      {3039, "3039 - ERROR_USER_LOCKED"},
      {2000, "2000 - RESULT_OK"},
      {2006, "2006 - Unknown Result"},
      {1027, "1027 - Unknown Request"},
      {1129, "1129 - Unknown Request"},
      {3049, "3049 - Unknown Error"},
      {4000, "4000 - Unknown Constant"},
      {999, "999 - Unknown Constant"},
      {0xF3EB, "62443 - REQUEST_LOGON"},  // 0xF3EB & 0xFFF = 1003
      {1127, "1127 - REQUEST_SERVER_APPTYPE"},
      {3053, "3053 - ERROR_CANNOT_SET_SERVER_VAR"},
  };
  for (const auto& c : cases) EXPECT_EQ(RequestCodeToStr(c.code), c.text) << c.code;
}

// Replies run from 2000 to 3999, and results are the lower half, up to 2999. Negative numbers
// belong to neither.
TEST(RequestCodes, Classification) {
  EXPECT_TRUE(IsReplyCode(3053));
  EXPECT_FALSE(IsResultCode(3053));
  EXPECT_FALSE(IsReplyCode(1999));
  EXPECT_FALSE(IsReplyCode(4000));
  EXPECT_FALSE(IsReplyCode(-2000));
  EXPECT_TRUE(IsResultCode(2999));
  EXPECT_TRUE(IsReplyCode(2000));
  EXPECT_FALSE(IsResultCode(-2000));
}

// Names are read without regard to case or outer blanks, but the ct prefix is required. An unknown
// name gives -1, or 255 from the Def variant. CompanyTypeToStr counts from one, so a type needs 1
// added before the call: ctUSRep is 3 and is passed as 4. Numbers outside the table give an empty
// text.
TEST(CompanyTypes, NamesAndShortWords) {
  EXPECT_EQ(StrToCompanyType("  ctbank  "), 5);
  EXPECT_EQ(StrToCompanyType("Bank"), -1);
  EXPECT_EQ(StrToCompanyTypeDef("nothing"), 255);
  EXPECT_EQ(StrToCompanyType("ctBeneficiary"), 9);
  EXPECT_EQ(CompanyTypeToStr(ctUSRep + 1), "ctUSRep");
  EXPECT_EQ(CompanyTypeToStr(0), "");
  EXPECT_EQ(CompanyTypeToStr(11), "");
  EXPECT_EQ(CompanyTypeShortNames[ctManufacturer], "Manu");
  EXPECT_EQ(CompanyTypeShortNames[ctBeneficiary], "");
}

// Positions are checked along with names, as code may refer to a field by its index. Picture 0 is
// the main one and 1 to 8 get two digits; other numbers, and data types outside the enumeration,
// give an empty text.
TEST(StdFields, OrderTypesAndPictureNames) {
  EXPECT_EQ(RVStdFieldNames[0].Name, "ModelNumber");
  EXPECT_EQ(RVStdFieldNames[15].Name, "stdEditVersion");
  EXPECT_EQ(RVStdFieldNames[15].DataType, dtInt64);
  EXPECT_EQ(RVStdFieldNames[2].Size, 40);
  EXPECT_EQ(IndexOfStdField("STDRVSTATUS"), 5);
  EXPECT_EQ(IndexOfStdField("Dyn_Position"), -1);
  EXPECT_EQ(PictureFieldName(0), "MainPicture");
  EXPECT_EQ(PictureFieldName(8), "Picture_08");
  EXPECT_EQ(PictureFieldName(1), "Picture_01");
  EXPECT_EQ(PictureFieldName(9), "");
  EXPECT_EQ(PictureFieldName(-1), "");
  EXPECT_EQ(DataTypeXMLName(dtMemo), "text");
  EXPECT_EQ(DataTypeXMLName(dtAutoInc), "integer");
  EXPECT_EQ(DataTypeXMLName(dtUnknown), "");
  EXPECT_EQ(DataTypeXMLName(static_cast<TRVDataType>(200)), "");
}

// The type's number is the first field of the GUID and the rest is zero, so ctUSRep, which is 3,
// can be read back from it.
TEST(CompanyTypes, TypeGUIDs) {
  const TGUID g = MakeCompanyTypeGUID(ctUSRep);
  EXPECT_EQ(GUIDToString(g), "{00000003-0000-0000-0000-000000000000}");
  EXPECT_EQ(CompanyTypeOfGUID(g), ctUSRep);
  EXPECT_EQ(CompanyTypeGUIDToStr(g), "ctUSRep");
  EXPECT_EQ(CompanyTypeGUIDToStr(MakeCompanyTypeGUID(ctUnknown)), "ctUnknown");
}

// Empty text counts as zero or false, but a number with stray characters raises. A GUID that
// cannot be read becomes the null GUID instead, and text is kept with its blanks. Of the words
// tried, "yes" and "T" are true while "1" is false.
TEST(TypedValues, StrToVariantOfType) {
  EXPECT_EQ(std::get<std::int32_t>(StrToVariantOfType("", dtInteger)), 0);
  EXPECT_EQ(std::get<std::int32_t>(StrToVariantOfType("-17", dtAutoInc)), -17);
  EXPECT_THROW(StrToVariantOfType("12x", dtInteger), std::exception);
  // Too large for 32 bits, so a detour through a 32-bit integer would be noticed.
  EXPECT_EQ(std::get<std::int64_t>(StrToVariantOfType("9000000000", dtInt64)), 9000000000LL);
  EXPECT_DOUBLE_EQ(std::get<double>(StrToVariantOfType("1,5", dtFloat)), 1.5);
  EXPECT_DOUBLE_EQ(std::get<double>(StrToVariantOfType("", dtDateTime)), 0.0);
  EXPECT_THROW(StrToVariantOfType("abc", dtCurrency), std::exception);
  EXPECT_TRUE(std::get<bool>(StrToVariantOfType("yes", dtBoolean)));
  EXPECT_TRUE(std::get<bool>(StrToVariantOfType("T", dtBoolean)));
  EXPECT_FALSE(std::get<bool>(StrToVariantOfType("1", dtBoolean)));
  EXPECT_FALSE(std::get<bool>(StrToVariantOfType("", dtBoolean)));
  EXPECT_TRUE(std::get<TGUID>(StrToVariantOfType("not a guid", dtGUID)).IsNull());
  EXPECT_EQ(std::get<TGUID>(StrToVariantOfType("{00000009-0000-0000-0000-000000000000}", dtGUID)).D1, 9u);
  EXPECT_EQ(std::get<std::string>(StrToVariantOfType(" text ", dtMemo)), " text ");
}

// Puts minor in the top 16 bits and major in the 16 below: Version(10, 5) is 0x0005000A00000000.
// Minor is widened before the shift, as 65000 shifted by 16 would overflow an int.
std::uint64_t Version(std::uint16_t major, std::uint16_t minor) {
  return static_cast<std::uint64_t>((static_cast<std::uint32_t>(minor) << 16) | major) << 32;
}

// Since minor lies above major, comparing the raw numbers would give the wrong order: 9 with minor
// 65000 is the larger number but the older version.
TEST(FileVersions, MajorThenMinorUnsigned) {
  EXPECT_GT(CompareFileVersions(Version(10, 5), Version(10, 4)), 0);
  EXPECT_LT(CompareFileVersions(Version(9, 65000), Version(10, 0)), 0);
  EXPECT_EQ(CompareFileVersions(Version(7, 7), Version(7, 7) | 0x1234), 0);  // first half ignored
  EXPECT_GT(CompareFileVersions(Version(40000, 0), Version(1, 0)), 0);       // unsigned major
}

// Masks are matched against the bare file name, ignoring case. A leading underscore or the prefix
// KOLV_ hides a sheet; KOLVSheet lacks the underscore and passes.
TEST(VersionInfo, DefaultsAndSheetMasks) {
  const TRVVersionInfo& v = RVVersionInfo();
  EXPECT_EQ(v.AppType, "RVEnterprise");
  EXPECT_EQ(v.VersionType, vtFull);
  EXPECT_EQ(v.AllowedModes, cmBoth);
  EXPECT_TRUE(v.UpdatePassword.empty());
  EXPECT_FALSE(IsSheetFileAllowed("_Hidden.rvx"));
  EXPECT_FALSE(IsSheetFileAllowed("kolv_Sheet.rvx"));
  EXPECT_FALSE(IsSheetFileAllowed("/some/folder/KOLV_Sheet.rvx"));
  EXPECT_TRUE(IsSheetFileAllowed("Retailer Sheet.rvx"));
  EXPECT_TRUE(IsSheetFileAllowed("KOLVSheet.rvx"));
  EXPECT_TRUE(IsMainTableAllowed("Master_General"));
}

// An edition's masks may hold character sets.
TEST(VersionInfo, SheetMasksWithSets) {
  // This is a reference to the shared object, so the copy below is needed to restore it. The
  // checks use EXPECT, which carries on after a failure, so the last line is still reached.
  TRVVersionInfo& v = RVVersionInfo();
  const TRVVersionInfo saved = v;
  v.AllowedSheetMasks = "[a-m]*.rvx";
  v.ExcludedSheetMasks = "*[!a-z].rvx";
  EXPECT_TRUE(IsSheetFileAllowed("Kmart.rvx"));
  EXPECT_FALSE(IsSheetFileAllowed("Target.rvx"));
  // Kmart2 fits the allowed mask but ends in a digit, which the excluded mask catches; exclusion
  // wins.
  EXPECT_FALSE(IsSheetFileAllowed("Kmart2.rvx"));
  v = saved;
}

}  // namespace
}  // namespace rv
