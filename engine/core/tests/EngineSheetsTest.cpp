// Opening sheets for users (1013), the rates a database keeps in line with
// its sheets, custom sheets (1060) and their header updates.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <thread>

#include "core/base/Guid.h"
#include "core/base/PackedStrings.h"
#include "core/base/TextTrim.h"
#include "engine/core/tests/EngineFixture.h"
#include "core/codes/RequestCodes.h"
#include "platform/stream/AtomicFile.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVNumberEdits.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

// Read in binary, so two reads of a file compare byte for byte. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The version a sheet file carries itself (a custom sheet's header, read,
// answers its template's).
std::string OwnVersion(const std::string& path) {
  // Searches the raw text instead of using TRVQuoteInfo, which would answer the template's version
  // for a custom sheet. Without the tag the result is empty.
  const std::string text = ReadAll(path);
  const std::size_t at = text.find("<FileVersion>");
  if (at == std::string::npos) return {};
  // The tag is 13 characters long, so at + 13 is the value's first character, and the value runs
  // to the next '<'. With the tag at 0 and "00010001" after it, that '<' is at 21 and the length
  // is 21 - 0 - 13 = 8.
  return text.substr(at + 13, text.find('<', at + 13) - at - 13);
}

// Adds two callers and readers for what they see: User() asks the engine for a session, while
// Rates() and RateDates() query the database through Shell, apart from the engine's own objects.
// Tests that need a TRVSystemManager, or a different set of log-ons, do the start steps themselves
// instead of calling StartOnAlpha().
class EngineSheets : public EngineFixture {
protected:
  // The engine with clerk and boss logged on, both on Alpha.
  TRVEngine& StartOnAlpha() {
    // Written before Start: without a users file the engine knows the server account alone, and
    // neither log-on below would succeed.
    WriteUsersFile();
    TRVEngine& e = Start();
    // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT's bare
    // return. A failed log-on is reported, but the test goes on.
    EXPECT_EQ(LogOn(clerk_, "pw1"), RESULT_OK);
    EXPECT_EQ(LogOn(boss_, "pw2"), RESULT_OK);
    EXPECT_EQ(e.ChangeDatabase(clerk_, "Alpha"), RESULT_OK);
    EXPECT_EQ(e.ChangeDatabase(boss_, "Alpha"), RESULT_OK);
    return e;
  }
  // Looks the session up afresh on each call. Tests dereference the result unchecked, so the
  // caller must be logged on.
  TRVUserPtr User(const TRVUserID& id) { return engine_->Users().FindUser(id, id.Origin()); }
  // One line per rate with '|' between the columns, sorted so that a test can compare the whole
  // table as one string. Whole numbers read back with a decimal, 5 as "5.0".
  std::string Rates() {
    return Shell("Alpha", "SELECT RateSheetName, RateFieldName, RateFriendlyName, RateValue FROM Master_Rates "
                          "ORDER BY RateSheetName, RateFieldName;");
  }
  // Two readings are equal only if no rate was stamped anew between them.
  std::string RateDates() { return Shell("Alpha", "SELECT RateFieldName, RateDate FROM Master_Rates ORDER BY 1;"); }

  const TRVUserID clerk_ = Caller("clerk", 1);
  const TRVUserID boss_ = Caller("boss", 2, "i2");
};

// Follows one sheet through its three cases. The loads_ counter, keyed by the upper-case name,
// tells a read of the file from a shared entry.
TEST_F(EngineSheets, OpenSheetsForNewOpenAndChangedFile) {
  WriteSheet("Quote1", 0x0001000100000000ull, "Quote1_Data");
  TRVEngine& e = StartOnAlpha();
  int changed = 0;
  // The engine's own handler is kept and called from the counting one. Replacing it outright would
  // stop the engine from closing users off a changed sheet.
  const auto closeForAll = e.OpenForms().OnFormChanged;
  e.OpenForms().OnFormChanged = [&](const std::string& file) {
    ++changed;
    closeForAll(file);
  };

  // New: read once, the user's sheet, the sheet's table in the database.
  ASSERT_EQ(e.OpenQuoteSheet(clerk_, "Quote1"), RESULT_OK);
  EXPECT_EQ(loads_["QUOTE1"], 1);
  EXPECT_EQ(User(clerk_)->SheetName, "Quote1");
  // The master sheet holds index 0, so the first sheet a user opens gets 1.
  EXPECT_EQ(e.OpenForms().IndexOfForm("Quote1"), 1);
  EXPECT_NE(Shell("Alpha", ".tables"), "");
  EXPECT_NE(Shell("Alpha", ".tables").find("Quote1_Data"), std::string::npos);

  // Open: the entry is shared, the file is not read again (any case, with
  // or without the extension).
  ASSERT_EQ(e.OpenQuoteSheet(boss_, "QUOTE1.rvx"), RESULT_OK);
  EXPECT_EQ(loads_["QUOTE1"], 1);
  std::shared_ptr<TRVOpenFormData> first, again;
  // A negative answer means the sheet was already open, at that index: -1 for index 1. The shared
  // entry is still handed out through the second argument.
  EXPECT_EQ(e.OpenForms().AddOpenForm(Forms() + "Quote1.rvx", first), -1);
  EXPECT_EQ(changed, 0);

  // Changed: a new version is read again, once, and the sheet's users are
  // closed off it.
  WriteSheet("Quote1", 0x0001000200000000ull, "Quote1_Data");
  // A sheet that was read answers its index unnegated. The test keeps the index, because the next
  // call, which finds the sheet open, must answer its negative.
  const int index = e.OpenForms().AddOpenForm(Forms() + "Quote1.rvx", again);
  EXPECT_GE(index, 0);
  // Compares addresses. As first still owns the old entry, the new one cannot have been given the
  // same memory.
  EXPECT_NE(again, first);
  EXPECT_EQ(again->Header.FileVersion, 0x0001000200000000ull);
  EXPECT_EQ(loads_["QUOTE1"], 2);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(e.OpenForms().AddOpenForm(Forms() + "Quote1.rvx", again), -index);
  EXPECT_EQ(changed, 1);
}

TEST_F(EngineSheets, RefusedAndMissingSheetsAnswer3017) {
  WriteSheet("Quote1", 0x0001000100000000ull, "Quote1_Data");
  TRVEngine& e = StartOnAlpha();
  ASSERT_EQ(e.OpenQuoteSheet(clerk_, "Quote1"), RESULT_OK);
  ASSERT_EQ(e.OpenQuoteSheet(boss_, "Quote1"), RESULT_OK);
  // The path names are refused even where they lead to a file that exists, as "../Forms/Quote1"
  // does. The rest are a name without a file, an empty and a blank name, and one with a control
  // character in it.
  for (const char* name : {"Missing", "../Forms/Quote1", "x/Quote1", "..\\Quote1", "", "  ", "Quo\x01te1"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(e.OpenQuoteSheet(clerk_, name), ERROR_CANNOT_OPEN_FORMFILE);
    // Another user still has the sheet open: the caller keeps it.
    EXPECT_EQ(User(clerk_)->SheetName, "Quote1");
  }
  // None of the refused names caused another read of Quote1.
  EXPECT_EQ(loads_["QUOTE1"], 1);

  // Without another user the sheet is left, even when the next cannot open.
  EXPECT_EQ(e.ChangeDatabase(boss_, ""), RESULT_OK);
  EXPECT_EQ(e.OpenQuoteSheet(clerk_, "Missing"), ERROR_CANNOT_OPEN_FORMFILE);
  EXPECT_EQ(User(clerk_)->SheetName, "");
  // With its last user gone the sheet also leaves the open list. The master sheet stays at index
  // 0, although no user is on it.
  EXPECT_EQ(e.OpenForms().IndexOfForm("Quote1"), -1);
  EXPECT_EQ(e.OpenForms().IndexOfForm(RVVersionInfo().MasterSheetName), 0);

  // Not logged on, or on no database.
  EXPECT_EQ(e.OpenQuoteSheet(Caller("nobody", 9), "Quote1"), ERROR_USER_NOTLOGGEDON);
  // Boss still has a session but no database since the change above, so the answer differs from
  // that for a caller without a session.
  EXPECT_EQ(e.OpenQuoteSheet(boss_, "Quote1"), ERROR_CANNOT_FIND_DATABASE);
}

TEST_F(EngineSheets, OpenRequestReadsNameAndVersion) {
  WriteSheet("Quote1", 0x0001000100000000ull, "Quote1_Data");
  WriteUsersFile();
  TRVSystemManager manager;
  TRVEngine& e = Start(&manager);
  ASSERT_EQ(LogOn(clerk_, "pw1"), RESULT_OK);
  ASSERT_EQ(e.ChangeDatabase(clerk_, "Alpha"), RESULT_OK);
  TMemoryStream request, reply, shortRequest;
  // The payload is the packed name followed by 8 bytes of version. The 0x1234 sent here is not the
  // sheet's version, and the sheet opens all the same.
  Norv_WritePackedStr("Quote1", request);
  request.WriteU64(0x1234);
  EXPECT_EQ(manager.ExecuteRequest(clerk_, REQUEST_OPENQUOTESHEET, &request, reply), RESULT_OK);
  EXPECT_EQ(User(clerk_)->SheetName, "Quote1");
  // Without its 8 bytes the payload is short: nothing is opened.
  Norv_WritePackedStr(RVVersionInfo().MasterSheetName, shortRequest);
  // The name alone is readable and belongs to a sheet that exists. The request must still fail as
  // a whole, which the unchanged sheet name confirms.
  EXPECT_EQ(manager.ExecuteRequest(clerk_, REQUEST_OPENQUOTESHEET, &shortRequest, reply), ERROR_GENERICERROR);
  EXPECT_EQ(User(clerk_)->SheetName, "Quote1");
  // Logged on only.
  EXPECT_EQ(manager.ExecuteRequest(Caller("nobody", 9), REQUEST_OPENQUOTESHEET, &request, reply),
            ERROR_USER_NOTLOGGEDON);
}

// One thread holds an optimize of Beta inside its handler while this thread asks for a sheet on
// Alpha. The refusal shows that the lock covers the whole system and not just the database being
// optimized.
TEST_F(EngineSheets, OpenDuringOptimizeAnswers3039) {
  WriteSheet("Quote1", 0x0001000100000000ull, "Quote1_Data");
  WriteUsersFile();
  TRVSystemManager manager;
  TRVEngine& e = Start(&manager);
  ASSERT_EQ(LogOn(clerk_, "pw1"), RESULT_OK);
  ASSERT_EQ(LogOn(boss_, "pw2"), RESULT_OK);
  ASSERT_EQ(e.ChangeDatabase(clerk_, "Alpha"), RESULT_OK);
  // The optimize is held inside its handler until the sheet request is done.
  std::mutex m;
  std::condition_variable cv;
  // Both flags are read and written under m: inside tells the test that the handler is running,
  // release lets the handler go on.
  bool inside = false, release = false;
  manager.SetHandler(REQUEST_OPTIMIZEDATABASE, [&](const TRVUserID& id, TStream&, TStream&) {
    {
      // The wait gives up m while it sleeps, so the test thread can take it and see inside. The
      // block ends before OptimizeDatabase is called, so the real work runs without m.
      std::unique_lock lock(m);
      inside = true;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
    }
    std::vector<std::string> errors;
    return e.OptimizeDatabase(id, "Beta", errors);
  });
  std::atomic<int> optimized{0};
  // Needs its own thread, since ExecuteRequest does not return until the handler has been
  // released.
  std::thread optimize([&] {
    TMemoryStream request, reply;
    Norv_WritePackedStr("Beta", request);
    optimized = manager.ExecuteRequest(boss_, REQUEST_OPTIMIZEDATABASE, &request, reply);
  });
  {
    std::unique_lock lock(m);
    // Without this wait the sheet request could arrive before the optimize had begun, and succeed.
    // The predicate also covers a notify sent before the wait started.
    cv.wait(lock, [&] { return inside; });
  }
  TMemoryStream request, reply;
  Norv_WritePackedStr("Quote1", request);
  request.WriteU64(0);
  // EXPECT and not ASSERT until the join: returning early would destroy a thread that is still
  // joinable, which ends the whole program.
  EXPECT_EQ(manager.ExecuteRequest(clerk_, REQUEST_OPENQUOTESHEET, &request, reply), ERROR_USER_LOCKED);
  // A refused request still fills the reply, here with a packed text on the lock. The bytes go
  // into a new stream so that reading starts at the first one.
  TMemoryStream text(reply.Bytes());
  EXPECT_NE(Norv_ReadPackedStr(text).find("System locked by"), std::string::npos);
  EXPECT_EQ(User(clerk_)->SheetName, "");
  {
    std::lock_guard lock(m);
    // Set under m, so the handler cannot test the flag, miss the notify and then sleep for good.
    release = true;
  }
  cv.notify_all();
  // After the join the optimize has returned and its result is stored, so the second try below
  // meets no lock.
  optimize.join();
  EXPECT_EQ(optimized, RESULT_OK);
  request.SetPosition(0);
  EXPECT_EQ(manager.ExecuteRequest(clerk_, REQUEST_OPENQUOTESHEET, &request, reply), RESULT_OK);
}

// Checks SyncDatabaseRates both through OpenQuoteSheet and called directly with grids built here.
// The sheet decides which rates exist and what they are called; the database keeps the values.
TEST_F(EngineSheets, DatabaseRatesFollowTheSheet) {
  WriteSheet("Quote1", 0x0001000100000000ull, "Quote1_Data");
  // Keyed by the upper-case sheet name. Each entry is the rate's sheet, its field, its friendly
  // name and its default.
  sheetRates_["QUOTE1"] = {{"Quote1", "Duty", "Duty rate", 5}, {"Quote1", "Freight", "Freight", 2.5}};
  TRVEngine& e = StartOnAlpha();
  ASSERT_EQ(e.OpenQuoteSheet(clerk_, "Quote1"), RESULT_OK);
  EXPECT_EQ(Rates(), "Quote1|Duty|Duty rate|5.0\nQuote1|Freight|Freight|2.5\n");

  // Unchanged: nothing is saved, so the change stamps stay (a save would
  // stamp a later time than any before).
  const std::string dates = RateDates();
  ASSERT_EQ(e.OpenQuoteSheet(boss_, "Quote1"), RESULT_OK);
  auto database = e.Databases().FindDatabase("Alpha");
  ASSERT_TRUE(database);
  // Boss's open found the sheet already open; this call runs the comparison once more by hand.
  // Neither may touch a stamp.
  TRVEngine::SyncDatabaseRates(*database, e.OpenForms().Get(e.OpenForms().IndexOfForm("Quote1"))->Rates);
  EXPECT_EQ(RateDates(), dates);

  // A new version of the sheet with another rate is brought in on its
  // next open.
  sheetRates_["QUOTE1"].push_back({"Quote1", "Handling", "Handling", 4});
  WriteSheet("Quote1", 0x0001000200000000ull, "Quote1_Data");
  ASSERT_EQ(e.OpenQuoteSheet(boss_, "Quote1"), RESULT_OK);
  EXPECT_EQ(Rates(), "Quote1|Duty|Duty rate|5.0\nQuote1|Freight|Freight|2.5\nQuote1|Handling|Handling|4.0\n");

  // A stored value stays; a renamed rate follows the sheet; a rate the sheet
  // dropped goes; a new one comes in with its default; a second rate table
  // of the sheet keeps its own stored values.
  Shell("Alpha", "UPDATE Master_Rates SET RateValue = '7' WHERE RateFieldName = 'Duty';");
  TRVRateDataGrid other;
  // The fourth number is the stored value, the sixth the default. This grid stands for values
  // already in the database, so it sets 9 as the value and leaves the default at 0.
  other.AddRate("Other", "Levy", "Levy", 9, 0, 0);
  database->SaveRates(other);
  TRVRateDataGrid sheet;
  // Duty keeps its stored 7 over the default 5, and "DUTY RATE" renames nothing because it differs
  // in case only. Insurance is new and takes its default 1. Levy keeps 9 over the default 3.
  // Freight and Handling are missing from this grid, so their rows go.
  sheet.AddRate("Quote1", "Duty", "DUTY RATE", 0, 0, 5);
  sheet.AddRate("Quote1", "Insurance", "Insurance", 0, 0, 1);
  sheet.AddRate("Other", "Levy", "Levy", 0, 0, 3);
  TRVEngine::SyncDatabaseRates(*database, sheet);
  EXPECT_EQ(Rates(), "Other|Levy|Levy|9.0\nQuote1|Duty|Duty rate|7.0\nQuote1|Insurance|Insurance|1.0\n");
  // This name differs by more than case, so it replaces the stored one while the value stays 7.
  sheet.SetFriendlyName(sheet.FindRate("Quote1", "Duty"), "Customs duty");
  TRVEngine::SyncDatabaseRates(*database, sheet);
  EXPECT_EQ(Rates(), "Other|Levy|Levy|9.0\nQuote1|Duty|Customs duty|7.0\nQuote1|Insurance|Insurance|1.0\n");
  // A sheet without rates changes nothing.
  TRVRateDataGrid none;
  // An empty grid must not be taken for a sheet that dropped all its rates, or every row of Quote1
  // would be deleted.
  EXPECT_EQ(TRVEngine::SyncDatabaseRates(*database, none), RESULT_OK);
  EXPECT_EQ(Rates(), "Other|Levy|Levy|9.0\nQuote1|Duty|Customs duty|7.0\nQuote1|Insurance|Insurance|1.0\n");
}

// A sheet's table and rates must be put right whenever the sheet is asked for, not just when its
// file is first read: here Quote1 has been opened before its table disappears.
TEST_F(EngineSheets, EmptiedDatabaseGetsTheOpenSheetBack) {
  WriteSheet("Quote1", 0x0001000100000000ull, "Quote1_Data");
  sheetRates_["QUOTE1"] = {{"Quote1", "Duty", "Duty rate", 5}};
  TRVEngine& e = StartOnAlpha();
  ASSERT_EQ(e.OpenQuoteSheet(clerk_, "Quote1"), RESULT_OK);
  ASSERT_EQ(e.OpenQuoteSheet(boss_, "Quote1"), RESULT_OK);
  // The sheet's table and the rates go; asking for the sheet again brings
  // both back.
  ASSERT_EQ(e.DeleteQuotes(boss_, "Alpha", 8), RESULT_OK);
  // Confirms that the table is really gone; otherwise finding it after the next open would prove
  // nothing.
  ASSERT_EQ(Shell("Alpha", ".tables").find("Quote1_Data"), std::string::npos);
  ASSERT_EQ(e.OpenQuoteSheet(clerk_, "Quote1"), RESULT_OK);
  EXPECT_NE(Shell("Alpha", ".tables").find("Quote1_Data"), std::string::npos);
  EXPECT_EQ(Rates(), "Quote1|Duty|Duty rate|5.0\n");
}

TEST_F(EngineSheets, OpeningADatabaseBringsInTheMasterRates) {
  // Set before Start, because the master sheet is read while the engine starts. OpenQuoteSheet is
  // not called here: being on a database is enough to get these rates stored.
  sheetRates_["RVMASTER"] = {{"RVMaster", "Markup", "Mark-up", 1.25}};
  WriteUsersFile();
  TRVEngine& e = Start();
  ASSERT_EQ(LogOn(clerk_, "pw1"), RESULT_OK);
  ASSERT_EQ(e.ChangeDatabase(clerk_, "Alpha"), RESULT_OK);
  EXPECT_EQ(Rates(), "RVMaster|Markup|Mark-up|1.25\n");
}

// The identifier is four sums, each over 4 bytes of the GUID and taken modulo 256, written as two
// upper-case hex digits. The third GUID gives 4+3+2+1 = 0A, 6+5+8+7 = 1A, then 672 - 512 = A0 and
// AA, together "0A1AA0AA". With all bytes FF each sum is 1020, which wraps to FC.
TEST_F(EngineSheets, SheetIdentifierFoldsTheGuidBytes) {
  const TGUID guids[] = {TGUID{}, TGUID{0xFFFFFFFFu, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                         TGUID{0x01020304u, 0x0506, 0x0708, {0x90, 0xA0, 0xB0, 0xC0, 0x11, 0x22, 0x33, 0x44}},
                         CreateGUID(), CreateGUID()};
  for (const TGUID& g : guids) {
    TMemoryStream bytes;
    WriteGUID(bytes, g);
    std::string hex;
    // The unsigned type matters: as a negative char, 90 would be widened to ffffff90 and cut to
    // "ff" by the three-character buffer.
    for (const unsigned char c : bytes.Bytes()) {
      char two[3];
      std::snprintf(two, sizeof two, "%02x", c);
      hex += two;
    }
    // Works out the same sums in Python, so the expected value does not come from the code under
    // test. Unpacking and packing again gives back the same 16 bytes.
    const std::string script = "import struct,sys; b=bytes.fromhex('" + hex +
                               "'); d1,d2,d3=struct.unpack('<IHH',b[:8]); "
                               "m=struct.pack('<IHH',d1,d2,d3)+b[8:]; "
                               "print(''.join('%02X' % (sum(m[i:i+4]) % 256) for i in range(0,16,4)))";
    const auto r = test::RunCommand("/usr/bin/python3 -c " + test::ShellQuote(script));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(FoldGuidToSheetID(g), test::TrimLineBreaks(r.output)) << GUIDToString(g);
  }
}

// The file name takes at most 16 characters of the sheet's name, while the header keeps the name
// in full.
TEST_F(EngineSheets, CustomSheetNamesAndHeader) {
  WriteSheet("Catalogue", 0x0001000300000000ull, "Catalogue_Data", ".rvt");
  TRVEngine& e = StartOnAlpha();
  struct TCase {
    std::string name;
    std::string expected;  // the file name after "Custom_<id>_"
  } cases[] = {{"Spring", "Spring.rvx"},
               {std::string(28, 'N'), std::string(16, 'N') + ".rvx"},
               {"Autumn range extra words here", "Autumn range ext.rvx"},
               {"Short" + std::string(11, ' ') + "tail", "Short.rvx"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file;
    // The empty last argument asks for a new identifier. The blanks around the company and the
    // description must not reach the header.
    e.OpenForms().CreateCustomSheet("Catalogue", "  ACME ", c.name, " For buyers ", file, "");
    ASSERT_EQ(file.substr(0, 7), "Custom_");
    const std::string id = file.substr(7, 8);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(file.substr(15), "_" + c.expected);
    if (c.name.size() == 28) {
      // "Custom_" is 7 characters, the identifier 8, the underscore 1 and the cut name 16, which
      // makes 32 before the 4 of ".rvx".
      EXPECT_EQ(file.size(), 32u + 4u);
    }
    TRVQuoteInfo header;
    header.LoadFromFile(Forms() + file);
    EXPECT_EQ(header.Name, Trim(c.name));
    EXPECT_EQ(header.Company, "ACME");
    EXPECT_EQ(header.Description, "For buyers");
    // The custom sheet gets a table of its own, named by the identifier in its file name, so it
    // does not share the template's.
    EXPECT_EQ(header.MainTable, "Custom_" + id);
    EXPECT_EQ(header.Template, "Catalogue.rvt");
  }
  // A given identifier is kept.
  std::string file;
  // The template is found by its name in any case and without its extension.
  e.OpenForms().CreateCustomSheet("catalogue", "ACME", "Fixed", "", file, "0A0B0C0D");
  EXPECT_EQ(file, "Custom_0A0B0C0D_Fixed.rvx");
}

TEST_F(EngineSheets, CustomSheetRequestRefusesBadNamesAndWritesNothing) {
  WriteSheet("Catalogue", 0x0001000300000000ull, "Catalogue_Data", ".rvt");
  WriteUsersFile();
  TRVSystemManager manager;
  Start(&manager);
  ASSERT_EQ(LogOn(boss_, "pw2"), RESULT_OK);
  // Sends template, company, name and description as packed strings in that order. The reply is
  // read as a file name on success only.
  const auto create = [&](const std::string& t, const std::string& c, const std::string& n, std::string* file) {
    TMemoryStream request, reply;
    for (const std::string& s : {t, c, n, std::string("About")}) Norv_WritePackedStr(s, request);
    const int result = manager.ExecuteRequest(boss_, REQUEST_CREATE_CUSTOMSHEET, &request, reply);
    if (file && result == RESULT_OK) {
      TMemoryStream r(reply.Bytes());
      *file = Norv_ReadPackedStr(r);
    }
    return result;
  };
  // Sorted, because a directory is listed in no set order and two listings could differ without
  // any change.
  const auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(Forms())) names.push_back(f.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto before = listing();
  struct TCase {
    // Three cases leave out a text the request needs (a blank one counts as missing), four carry a
    // path in the template or the name, and the last name is a lone control character.
    std::string templateName, company, name;
  } refused[] = {{"", "ACME", "Spring"},          {"Catalogue", " ", "Spring"},   {"Catalogue", "ACME", ""},
                 {"../Catalogue", "ACME", "S"},   {"Catalogue", "ACME", "a/b"},   {"Catalogue", "ACME", "..\\x"},
                 {"/etc/passwd", "ACME", "S"},    {"Catalogue", "ACME", "\x01"}};
  for (const TCase& c : refused) {
    SCOPED_TRACE(c.templateName + "|" + c.company + "|" + c.name);
    EXPECT_EQ(create(c.templateName, c.company, c.name, nullptr), ERROR_INVALID_PARAMS);
  }
  EXPECT_EQ(listing(), before);
  // A template that does not exist fails with the reader's text.
  EXPECT_EQ(create("Nowhere", "ACME", "Spring", nullptr), ERROR_GENERICERROR);
  // This request passed the check of its texts and failed later, when the template was looked for.
  // It must leave no half-made file either.
  EXPECT_EQ(listing(), before);

  std::string file;
  // Blanks around the template's name are trimmed before it is looked up.
  ASSERT_EQ(create(" Catalogue ", "ACME", "Spring", &file), RESULT_OK);
  EXPECT_TRUE(std::filesystem::exists(Forms() + file));
  // The new sheet is in the list at once; the test does not have to refresh it.
  EXPECT_GE(engine_->OpenForms().SheetList.IndexOfFileName(SheetBaseName(file)), 0);
}

// Three values are told apart: "nil" in any case keeps the stored text, an empty text clears it,
// and anything else replaces it.
TEST_F(EngineSheets, HeaderUpdatesKeepNilTextsAndStampTheVersion) {
  WriteSheet("Catalogue", 0x0001000300000000ull, "Catalogue_Data", ".rvt");
  TRVEngine& e = StartOnAlpha();
  std::string file;
  e.OpenForms().CreateCustomSheet("Catalogue", "ACME", "Spring", "For buyers", file, "");
  TRVQuoteInfo before;
  before.LoadFromFile(Forms() + file);
  // An old version in place of the one just stamped: any stamp now differs.
  std::string text = ReadAll(Forms() + file);
  const std::string version = OwnVersion(Forms() + file);
  ASSERT_NE(version, "");
  // Changes the value after the 13-character tag and nothing else. The check that follows makes
  // sure the old version really is in the file.
  text.replace(text.find("<FileVersion>" + version) + 13, version.size(), "00010001");
  WriteFileAtomic(Forms() + file, text);
  ASSERT_EQ(OwnVersion(Forms() + file), "00010001");

  ASSERT_EQ(e.UpdateCustomSheet(file, "nil", "NIL", "Nil"), RESULT_OK);
  TRVQuoteInfo after;
  after.LoadFromFile(Forms() + file);
  EXPECT_EQ(after.Company, "ACME");
  EXPECT_EQ(after.Name, "Spring");
  EXPECT_EQ(after.Description, "For buyers");
  EXPECT_EQ(after.Template, "Catalogue.rvt");
  EXPECT_EQ(after.MainTable, before.MainTable);
  // All three texts were kept, yet the version is stamped: each successful update counts as a new
  // version.
  EXPECT_NE(OwnVersion(Forms() + file), "00010001");

  // The file name is also accepted without its extension. Here the description is emptied while
  // the name stays.
  ASSERT_EQ(e.UpdateCustomSheet(SheetBaseName(file), "Other Co", "nil", ""),
            RESULT_OK);
  after.LoadFromFile(Forms() + file);
  EXPECT_EQ(after.Company, "Other Co");
  EXPECT_EQ(after.Name, "Spring");
  EXPECT_EQ(after.Description, "");
  // The list in memory must follow the file, without a refresh by the test.
  const int listed = e.OpenForms().SheetList.IndexOfFileName(SheetBaseName(file));
  ASSERT_GE(listed, 0);
  EXPECT_EQ(e.OpenForms().SheetList.GetItem(listed).Company, "Other Co");

  // Missing, refused, and a sheet that is more than its header: 3013, the
  // file untouched.
  const std::string master = ReadAll(Forms() + "RVMaster.rvx");
  // RVMaster exists and its name is in order; it is refused because it is a whole sheet, which a
  // header update must not rewrite.
  for (const char* name : {"Missing", "../RVMaster", "a/b", "RVMaster"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(e.UpdateCustomSheet(name, "X", "Y", "Z"), ERROR_INVALIDFILENAME);
  }
  EXPECT_EQ(ReadAll(Forms() + "RVMaster.rvx"), master);
}

// A custom sheet's file names its template, and loading follows it: the pages and the version come
// from the template, the sheet's name from the custom file.
TEST_F(EngineSheets, CustomSheetLoadsItsTemplate) {
  TRVEngine& e = StartOnAlpha();
  {
    TRVForm templ;
    templ.QuoteInfo().Name = "Catalogue";
    templ.QuoteInfo().MainTable = "Catalogue_Data";
    templ.AddPage("Front");
    templ.AddPage("Back");
    templ.SaveToFile(Forms() + "Catalogue.rvt", false, true);
  }
  std::string file;
  e.OpenForms().CreateCustomSheet("Catalogue", "ACME", "Spring", "", file, "");
  // The sheet, the header reader and the sheet list all find the ".rvt".
  TRVForm sheet;
  sheet.LoadFromFile(Forms() + file);
  EXPECT_EQ(sheet.PageCount(), 2);
  EXPECT_EQ(sheet.QuoteInfo().Name, "Spring");
  TRVQuoteInfo header;
  header.LoadFromFile(Forms() + file);
  TRVQuoteInfo templateHeader;
  templateHeader.LoadFromFile(Forms() + "Catalogue.rvt");
  EXPECT_EQ(header.FileVersion, templateHeader.FileVersion);
  e.OpenForms().UpdateSheetList(true);
  e.OpenForms().UpdateSheetList(false);
  EXPECT_GE(e.OpenForms().SheetList.IndexOfFileName(SheetBaseName(file)), 0);
}

// A sheet designed in code: one float edit per field of table (the first
// carrying a rate), saved as a plain sheet file.
void DesignedSheet(const std::string& file, const std::string& name, const std::string& table,
                   const std::vector<std::string>& fields) {
  TRVForm sheet;
  sheet.QuoteInfo().Name = name;
  sheet.QuoteInfo().MainTable = table;
  TRVPage& page = sheet.AddPage("Page");
  // Raised by 30 before each use, so the edits sit at 40, 70 and so on, and top == 40 is true for
  // the first field only.
  int top = 10;
  for (const std::string& field : fields) {
    auto edit = std::make_unique<TRvcFloatEdit>();
    edit->Name = "ed" + field;
    edit->Top = top += 30;
    edit->RVLink().SetDataName(field);
    edit->RVLink().SetDataTable(table);
    if (top == 40) {
      edit->RateName = field + "Rate";
      edit->RateDefault = 5;
    }
    // The page owns the edit from here on, so everything on it has to be set before this line.
    page.AddControl(std::move(edit));
  }
  sheet.SaveToFile(file, false, true);
}

TEST_F(EngineSheets, SheetFilesAreReadForTheirTablesRatesAndColumns) {
  // Takes out the fixture's loader so that the sheets' real content is read. It and the sheet
  // files must be in place before Start, which reads the master sheet and its add-on.
  InstallSheetContentLoader({});  // the engine's own reader
  DesignedSheet(Forms() + "RVMaster.rvx", "RVMaster", "Master_General", {"Price", "Cost"});
  DesignedSheet(Forms() + "Extras.rvx", "Extras", "Master_Packing", {"Carton"});
  DesignedSheet(Forms() + "Quote1.rvx", "Quote1", "Quote1_Data", {"Retail", "Margin"});
  TRVEngine& e = StartOnAlpha();
  ASSERT_EQ(e.InitResult(), RESULT_OK);

  // The master sheet with its add-on merged: both tables, the keys first.
  const auto master = e.OpenForms().GetMasterData();
  ASSERT_TRUE(master);
  std::vector<std::string> tables;
  master->FieldDefs.GetTableNames(tables);
  EXPECT_EQ(tables, (std::vector<std::string>{"Master_General", "Master_Packing"}));
  // Points into the list that master owns, so it is valid only as long as master is held.
  const TRVFieldDefList* general = nullptr;
  for (int l = 0; l < master->FieldDefs.GetCount(); ++l)
    if (master->FieldDefs.GetList(l).TableName() == "Master_General") general = &master->FieldDefs.GetList(l);
  ASSERT_TRUE(general);
  // The sheet has no edit for ModelNumber; the engine puts this key in front of the sheet's own
  // fields.
  EXPECT_EQ(general->GetFieldDef(0).FieldName, "ModelNumber");
  EXPECT_GE(general->IndexOfField("Price"), 0);
  EXPECT_EQ(master->Header.Name, "RVMaster");
  // The sheet's rate grid (one row per rate edit, the add-on's included)
  // is what the database stores.
  EXPECT_EQ(master->Rates.RowCount(), 2);
  // Built in the grid's order and compared with a sorted query, so the grid has to be in table
  // order too: Master_General before Master_Packing.
  std::string sheetRates;
  for (int r = 0; r < master->Rates.RowCount(); ++r)
    sheetRates += master->Rates.GetRateTable(r) + "|" + master->Rates.GetRateName(r) + "\n";
  const std::string storedRates = "SELECT RateSheetName, RateFieldName FROM Master_Rates ORDER BY 1, 2;";
  EXPECT_EQ(Shell("Alpha", storedRates), sheetRates);
  EXPECT_NE(Shell("Alpha", "SELECT name FROM pragma_table_info('Master_Packing');").find("Carton"),
            std::string::npos);

  // A sheet opened for a user: its table in the database, its rate stored.
  ASSERT_EQ(e.OpenQuoteSheet(clerk_, "quote1"), RESULT_OK);
  // The session holds the sheet's own spelling, not the "quote1" that was asked for.
  EXPECT_EQ(User(clerk_)->SheetName, "Quote1");
  const std::string columns = Shell("Alpha", "SELECT name FROM pragma_table_info('Quote1_Data');");
  EXPECT_NE(columns.find("Retail"), std::string::npos);
  EXPECT_NE(columns.find("Margin"), std::string::npos);
  // The rate is stored under its table and field, Quote1_Data and Retail, and not under the edit's
  // RateName, "RetailRate".
  EXPECT_NE(Shell("Alpha", storedRates).find("Quote1_Data|Retail\n"), std::string::npos);

  // The sheet alone (no add-on): its tables, appended once; its columns.
  std::vector<std::string> list{"master_general"};
  e.OpenForms().GetSheetTables("RVMaster", list);
  e.OpenForms().GetSheetTables("Quote1", list);
  EXPECT_EQ(list, (std::vector<std::string>{"master_general", "Quote1_Data"}));
  TRVProductDataGrid grid;
  e.OpenForms().LoadSheetProductColumns("Quote1", grid);
  EXPECT_GE(grid.IndexOfColumn("Quote1_Data", "Retail"), 0);
  EXPECT_EQ(grid.RowCount(), 1);
  // A custom sheet opens as its template with its own main table.
  DesignedSheet(Forms() + "Catalogue.rvt", "Catalogue", "Catalogue_Data", {"Retail"});
  std::string custom;
  ASSERT_EQ(e.CreateCustomSheet("Catalogue", "ACME", "Spring", "", custom), RESULT_OK);
  ASSERT_EQ(e.OpenQuoteSheet(clerk_, custom), RESULT_OK);
  // The 8 characters after "Custom_" in the file name are the identifier. The table named by it
  // has the template's Retail column, although the template itself names Catalogue_Data.
  const std::string table = "Custom_" + custom.substr(7, 8);
  EXPECT_NE(Shell("Alpha", "SELECT name FROM pragma_table_info('" + table + "');").find("Retail"), std::string::npos);

  // These readers report a bad name by throwing, where OpenQuoteSheet answers an error code. The
  // second name leads to an existing file and is refused for its path.
  EXPECT_THROW(e.OpenForms().GetSheetTables("Missing", list), std::exception);
  EXPECT_THROW(e.OpenForms().GetSheetTables("../Forms/Quote1", list), std::exception);
}

}  // namespace
}  // namespace rv
