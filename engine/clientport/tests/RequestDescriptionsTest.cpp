// Every request the client port sends, read back through the engine's
// description of its body: each case calls one port operation with known
// values, reads the bytes that reached the engine as the engine's handler
// reads them (into the engine's classes), and compares the fields one by
// one with the body the test expects; every byte must belong to a field.
// Where the operation reads a reply, the scripted engine answers with a
// body written through the reply's description, and the case checks what
// the port made of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "ClientPortFixture.h"
#include "core/base/FileTime.h"
#include "core/base/Guid.h"
#include "core/base/RecordLists.h"
#include "core/codec/RVCompression.h"
#include "core/data/AddressDataGrid.h"
#include "core/data/CategoryDataGrid.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/RateDataGrid.h"
#include "engine/protocol/BriefcaseBodies.h"
#include "engine/protocol/DatabaseBodies.h"
#include "engine/protocol/FileBodies.h"
#include "engine/protocol/ProductBodies.h"
#include "engine/protocol/SessionBodies.h"
#include "engine/users/UserBodies.h"
#include "testsupport/HexText.h"

namespace rv {
namespace {

// Walks a body's fields as "name=value", records by the hex of their bytes.
class TFieldList {
public:
  // Entries stand in the order in which the body visits its fields, so comparing two lists checks
  // the order and number of fields as well as their values.
  std::vector<std::string> Fields;

  // The answer is yes whatever the argument, so a body that asks before visiting a field is told
  // to go on and the field is listed.
  bool Present(std::size_t) const { return true; }
  void Bool(const char* name, const bool& v) { Add(name, v ? "true" : "false"); }
  // std::to_string takes the byte as an int, so it is listed as a decimal number and not as a
  // character.
  void U8(const char* name, const std::uint8_t& v) { Add(name, std::to_string(v)); }
  void I32(const char* name, const std::int32_t& v) { Add(name, std::to_string(v)); }
  void I64(const char* name, const std::int64_t& v) { Add(name, std::to_string(v)); }
  void U64(const char* name, const std::uint64_t& v) { Add(name, std::to_string(v)); }
  void Double(const char* name, const double& v) {
    char text[40];
    // Seventeen significant digits are enough to tell any two different doubles apart, while a
    // value such as 45001.25 still prints in its short form. The longest result, with sign and
    // exponent, is well within the 40 characters.
    std::snprintf(text, sizeof text, "%.17g", v);
    Add(name, text);
  }
  // The quotes make empty text and leading or trailing spaces visible in a failure message.
  void Text(const char* name, const std::string& v) { Add(name, "'" + v + "'"); }
  // The w records that the body visited the field through WordText and not Text, two calls whose
  // values would otherwise look the same in the list.
  void WordText(const char* name, const std::string& v) { Add(name, "w'" + v + "'"); }
  void Texts(const char* name, const std::vector<std::string>& v) { Add(name, Joined(v)); }
  void WordTexts(const char* name, const std::vector<std::string>& v) { Add(name, "w" + Joined(v)); }
  // The word in front keeps this kind of list apart from Texts and WordTexts when a mismatch is
  // printed.
  void Lines(const char* name, const std::vector<std::string>& v) { Add(name, "lines" + Joined(v)); }
  void Guid(const char* name, const TGUID& v) { Add(name, GUIDToString(v)); }
  // Hex keeps binary content printable and lets embedded zero bytes take part in the comparison.
  void Block(const char* name, const std::string& v) { Add(name, "block:" + test::Hex(v)); }
  void Rest(const char* name, const TBodyBytes& v) { Add(name, "rest:" + test::Hex(v.Str())); }
  template <class T>
  void Part(const char* name, T& part) {
    // While the part is walked, its name and a dot go in front of each field added, so a field X
    // inside a part P is listed as P.X. Parts within parts add up, outermost first.
    prefix_.push_back(std::string(name) + ".");
    // A part that offers Encoded() is a wrapper around a Value. The fields of that value are
    // listed one by one, so a difference is shown by field name and not as a run of encoded bytes.
    if constexpr (requires { part.Encoded(); })
      part.Value.Fields(*this);
    else
      part.Fields(*this);
    // The pop has to match the push above, or the fields that follow this part would be listed as
    // if they belonged to it.
    prefix_.pop_back();
  }
  template <class T>
  void Each(const char* name, std::vector<T>& items) {
    // Items are listed as name[0], name[1] and so on, each walked as a part. The temporary string
    // lives until Part returns, so its c_str() stays valid for the call. An empty vector adds no
    // entry, and a differing item count shows up as extra or absent entries.
    for (std::size_t i = 0; i < items.size(); ++i) Part((std::string(name) + "[" + std::to_string(i) + "]").c_str(), items[i]);
  }
  template <class T>
  void Object(const char* name, T& object) {
    // Records such as grids and lists are compared by the bytes they are saved as, which needs no
    // comparison operator on their classes. State that a record does not save is therefore not
    // compared.
    TMemoryStream bytes;
    TBodyWriter(bytes).Object(name, object);
    Add(name, "object:" + test::Hex(bytes.Bytes()));
  }
  template <class T, class TSave, class TLoad>
  void Object(const char* name, T& object, TSave&& save, TLoad&& load) {
    // As above, but for bodies that bring their own way to save and load the object. Only writing
    // happens here; load is handed on because the writer's call takes both.
    TMemoryStream bytes;
    TBodyWriter(bytes).Object(name, object, save, load);
    Add(name, "object:" + test::Hex(bytes.Bytes()));
  }

private:
  static std::string Joined(const std::vector<std::string>& v) {
    // Quoting each item keeps the borders visible: the items a and b give ['a''b'], and an empty
    // list gives [].
    std::string text = "[";
    for (const std::string& s : v) text += "'" + s + "'";
    return text + "]";
  }
  void Add(const char* name, const std::string& value) {
    std::string full;
    // Prefixes are joined from the outermost part inwards, and each already ends in its dot.
    for (const std::string& p : prefix_) full += p;
    Fields.push_back(full + name + "=" + value);
  }
  // The names of the parts being walked at this moment, used as a stack by Part; it is empty at
  // the top level of a body.
  std::vector<std::string> prefix_;
};

template <class TBody>
std::vector<std::string> FieldsOf(TBody& body) {
  // A fresh list per call, so the expected body and the one read back are walked separately by the
  // same code and can be compared entry by entry.
  TFieldList list;
  body.Fields(list);
  return list.Fields;
}

template <class TBody>
std::string BodyBytes(TBody&& body) {
  // Used to script replies: the bytes the port will read come from the reply's own description, so
  // a case does not spell out a layout by hand. The forwarding reference lets a body be given as a
  // temporary.
  TMemoryStream stream;
  WriteBody(stream, body);
  return stream.Bytes();
}

// Each request is described as a TCase and run by one loop. The fixture supplies the port, the
// scripted answers and the record of what was sent.
class RequestDescriptionsTest : public test::ScriptedPortFixture {
protected:
  // The body types differ from case to case, so what depends on them is hidden behind
  // std::function and the cases can stand in one vector. Case fills the members by position, which
  // means their order here must not change without changing it there.
  struct TCase {
    // Shown by SCOPED_TRACE with each failure, which tells cases that use the same request code
    // apart.
    const char* Name;
    // Used twice: the scripted engine is told to answer this code, and the request that was sent
    // must carry it.
    std::uint16_t Code;
    std::function<std::vector<std::string>()> Expected;  // taken after the call
    std::function<void()> Call;
    // Reads the sent body as the engine does; the bytes left over go to left.
    std::function<std::vector<std::string>(const std::string& body, std::int64_t& left)> Read;
    // The result code the scripted engine gives back, which the port sees together with Reply.
    int Result = RESULT_OK;
    // Left empty where the operation is answered by its result code alone.
    std::string Reply;
    std::function<void()> After;  // what the port made of the reply
  };

  // A case whose body the engine reads into reader (bound to the engine's
  // records) and compares with expected, the body or what makes it once
  // the call is done.
  template <class TBody, class TExpected>
  static TCase Case(const char* name, TExpected expected, TBody reader, std::function<void()> call,
                    std::string reply = {}, std::function<void()> after = {}, int result = RESULT_OK) {
    // The two empty braces stand for Expected and Read, which are set below. Code comes from the
    // body type, so a case cannot pair a body with another request's code.
    TCase c{name, TBody::Code, {}, std::move(call), {}, result, std::move(reply), std::move(after)};
    c.Expected = [expected]() mutable {
      // A callable is run when Expected is called, after the port's operation. SendFile and
      // SyncPrepare need this because their expected bodies contain the state of files on disk,
      // which is not final while the table is being built.
      if constexpr (std::is_invocable_v<TExpected&>) {
        TBody body = expected();
        return FieldsOf(body);
      } else {
        // A body given as a value was copied into the lambda; the lambda is mutable because
        // FieldsOf takes a modifiable body.
        return FieldsOf(expected);
      }
    };
    // The reader is a copy, but its records are bound to objects of the test, so reading fills
    // those objects. They must outlive the case, and several cases read into the same one in turn.
    c.Read = [reader](const std::string& body, std::int64_t& left) mutable {
      TMemoryStream stream(body);
      ReadBody(stream, reader);
      // Taken after the body is read: 0 means that the description covered the whole request, and
      // a larger number is the count of bytes it did not account for.
      left = stream.Remaining();
      return FieldsOf(reader);
    };
    return c;
  }

  // Makes a new grid on each call, so what an operation does to the grid it is given cannot leak
  // into the expected bodies or another case. In a call written as *ProductGrid(), the temporary
  // owner keeps the grid alive until the port returns.
  static std::unique_ptr<TRVProductDataGrid> ProductGrid() {
    auto grid = std::make_unique<TRVProductDataGrid>();
    grid->AddColumn("Master_General", "ProductName", dtString);
    grid->AddKeyRow("M1", "D1", true);
    // Column 2 is ProductName: the two key columns, filled with M1 and D1 by the row above, come
    // first as 0 and 1.
    grid->SetCell(2, 0, "First");
    return grid;
  }
  // Called once for the expected body and once for the operation, so both start from equal values,
  // including the fields left at their defaults.
  static TRVPictureInfo Picture() {
    TRVPictureInfo info;
    info.TableName = "Master_General";
    info.ModelNumber = "M1";
    info.DashCode = "D1";
    info.FieldName = "MainPicture";
    return info;
  }
  // Builds the bytes of an archive to which nothing was added. SyncExecute is called with an empty
  // file list, and its request is expected to carry just such an archive.
  static std::string EmptyArchive() {
    TRVCompression archive;
    archive.OpenFile("", kArchiveWrite);
    TMemoryStream packed;
    archive.SaveToStream(packed);
    archive.CloseFile();
    return packed.Bytes();
  }
};

TEST_F(RequestDescriptionsTest, EveryRequestOfThePortReadsBackFieldByFieldThroughTheEnginesDescription) {
  port_.ShowPictures = false;  // the grids go as given
  const std::string local = root_ + "/local.txt";
  // The file goes through several cases in table order: its time is sent by RetrieveFile, its
  // content is then replaced by that reply, and SendFile sends the new content.
  WriteFileAtomic(local, "DATA");
  const std::uint64_t localTime = Norv_GetFileTime(local).Value();
  // The version written into this sheet is the one RetrieveForm is expected to send, though the
  // call itself names only the sheet.
  WriteSheet(prefs_.Dirs.GetFormsDir() + "Quote A.rvx", 0x0003000100000000ull);
  // The port has to read the 7 from this file, as the call to RetrieveUserPrefs passes the file
  // name alone.
  WriteFileAtomic(prefs_.Dirs.GetPreferencesDir() + "ann_Options.ini", "[INCREMENTING_VERSION]\r\nVERSION_NUMBER=7\r\n");
  // The local restore case names this file, and its content must travel inside the request.
  WriteFileAtomic(root_ + "/archive.rvz", "ARCHIVE");
  // SyncPrepare is expected to send the name Brief, which is this folder's name without its path
  // and extension.
  const std::string brief = root_ + "/Databases/Brief.RV5";
  std::filesystem::create_directories(brief);
  WriteFileAtomic(brief + "/data.db", "briefcase");
  const std::string token = "005AlphaF00D";
  // SyncPrepare leaves a copy of the archive it sends here, and the expected body is read from
  // that copy.
  const std::string archiveCopy = root_ + "/brief.rvz";

  // What the port is given ...
  auto grid = ProductGrid();
  auto keyGrid = ProductGrid();  // one product asked for by its key
  // The row is put back with its keys only, so ProductName stays empty. RetrieveProduct is given a
  // grid whose cell says First, and this shows that only the key is to be sent.
  keyGrid->ClearRows();
  keyGrid->AddKeyRow("M1", "D1", true);
  TRVModelDashList pairs;
  pairs.Add("M1", "D1");
  // The second pair has no dash code, which checks that an empty part of a key survives the trip.
  pairs.Add("M2", "");
  TRVDatabaseSizeList sizes, sentSizes;
  // The 5 and 6 must not reach the engine, which is expected to see zeros, and the reply's numbers
  // must then take their place.
  sizes.Add("Alpha", 5, 6);
  sentSizes.Add("Alpha", 0, 0);  // the port asks with the sizes cleared
  TRVUserDef def;
  def.Name = "kim";
  def.FullName = "Kim Lee";
  TNorvXMLDom dom;
  dom.AddElement("Addresses", nullptr, "");
  TRVProductList chosen;
  chosen.Add("M1", "D1", "One");
  TRVProduct product("M1", "D1", "One");
  TMemoryStream restoreSource("STREAMED");
  TGUID address;
  // An assertion that ends the test, since going on would compare two requests built from an
  // address that was never parsed.
  ASSERT_TRUE(TryStringToGUID("{01234567-89AB-CDEF-0123-456789ABCDEF}", address));
  // ... and what the engine reads into, in its own classes.
  TRVProductDataGrid readGrid, readSheetGrid;
  TRVAddressDataGrid readAddresses;
  TRVCategoryDataGrid readCategories;
  TRVRateDataGrid readRates;
  TRVModelDashList readPairs;
  TRVDatabaseSizeList readSizes;
  TRVUserDef readDef;
  TNorvXMLDom readDom;
  TRVProductList readChosen;

  // What the port reads back.
  std::string text;
  // Shared by many of the cases below, so what one leaves in it is still there when the next
  // begins.
  std::vector<std::string> list;
  TRVFileList files;
  TRVProductList sheetList;
  // This stamp is what the port must send as SheetSince in RetrieveProductLists, which tells the
  // engine how old the client's list is.
  sheetList.SetTimeStamp(45001.25);
  const TRVQuoteInfoList noSheets;
  TRVProductList replyList;
  // The one product of the scripted RetrieveProductList reply; the case expects to count exactly
  // this one.
  replyList.Add("M7", "", "Seven");

  // Building the table prepares expected bodies and replies but calls no operation; those run
  // later, one after another, in the order written here. Since the cases capture local objects by
  // reference and share files, moving one can change what a later one sees.
  const std::vector<TCase> cases = {
      Case("Logon", TLogonRequest{.Password = "pw9"}, TLogonRequest{},
           [&] {
             // Starts as false, so the true checked after the call can only have come from the
             // reply.
             bool administrator = false;
             port_.Logon("pw9", administrator, &list);
             EXPECT_TRUE(administrator);
           },
           BodyBytes(TLogonReply{.IsAdministrator = true, .Databases = {"Alpha", "Beta"}}),
           [&] { EXPECT_EQ(list, (std::vector<std::string>{"Alpha", "Beta"})); }),
      Case("Logoff", TLogoffRequest{}, TLogoffRequest{}, [&] { port_.Logoff(); }),
      Case("GetVersion", TGetVersionRequest{.Selector = 0}, TGetVersionRequest{}, [&] { port_.GetVersion(text); },
           BodyBytes(TGetVersionReply{.Selector = 0, .Text = "RVEngine 5"}),
           [&] { EXPECT_EQ(text, "RVEngine 5"); }),
      Case("GetServerApplicationType", TServerAppTypeRequest{}, TServerAppTypeRequest{},
           [&] { port_.GetServerApplicationType(text); }, BodyBytes(TTextReply{.Text = "Server"}),
           [&] { EXPECT_EQ(text, "Server"); }),
      Case("CheckMasterSync", TCheckMasterSyncRequest{}, TCheckMasterSyncRequest{}, [&] { port_.CheckMasterSync(); }),
      Case("GetAvailableDatabases", TGetAvailableDatabasesRequest{}, TGetAvailableDatabasesRequest{},
           [&] {
             // The Logon case left Alpha and Beta in the list; clearing it means the check sees
             // this reply's names alone.
             list.clear();
             port_.GetAvailableDatabases(list);
           },
           BodyBytes(TTextsReply{.Texts = {"Alpha"}}), [&] { EXPECT_EQ(list, std::vector<std::string>{"Alpha"}); }),
      Case("ChangeDatabase", TChangeDatabaseRequest{.Name = "Alpha"}, TChangeDatabaseRequest{},
           [&] { port_.ChangeDatabase("Alpha"); }),
      Case("OpenQuoteSheet", TOpenQuoteSheetRequest{.SheetName = "Quote A", .Version = 0x0001000200000000},
           TOpenQuoteSheetRequest{}, [&] { port_.OpenQuoteSheet("Quote A", 0x0001000200000000); }),
      Case("SetSheet", TOpenQuoteSheetRequest{.SheetName = "Quote B", .Version = 5}, TOpenQuoteSheetRequest{},
           [&] { port_.SetSheet("Quote B", 5); }),
      Case("RetrieveUserInfo", TRetrieveUserInfoRequest{}, TRetrieveUserInfoRequest{},
           [&] {
             // A fresh definition is filled, so the full name checked below has to come from the
             // reply and not from def, which was used to write it.
             TRVUserDef got;
             port_.RetrieveUserInfo(got);
             EXPECT_EQ(got.FullName, "Kim Lee");
           },
           BodyBytes(TRetrieveUserInfoReply{.Version = 5, .User = def})),
      Case("RetrieveUserDefList", TRetrieveUserDefListCompressedRequest{}, TRetrieveUserDefListCompressedRequest{},
           [&] {
             TRVUserDefList got;
             port_.RetrieveUserDefList(got);
             // The engine answers that the list is up to date and sends no body, so the port must
             // accept an empty reply and leave the list as it was.
             EXPECT_EQ(got.Count(), 0);
           },
           "", {}, RESULT_LIST_UPTODATE),
      Case("AddNewUser",
           TAddNewUserRequest{.Name = "kim",
                              .Password = "pw9",
                              .Administrator = true,
                              .IsGroup = false,
                              .FullName = "Kim Lee",
                              .CompanyName = "Acme",
                              .Telephone = "555-0100",
                              .Email = "kim@example.com"},
           TAddNewUserRequest{},
           [&] { port_.AddNewUser("kim", "pw9", true, false, "Kim Lee", "Acme", "555-0100", "kim@example.com"); }),
      Case("UpdateUser", TUpdateUserRequest{.Name = "kim", .User = def}, TUpdateUserRequest{.User = readDef},
           [&] { port_.UpdateUser("kim", def); }),
      Case("GetUpdateUsers", TGetUpdateUsersRequest{}, TGetUpdateUsersRequest{},
           [&] {
             TMemoryStream got;
             port_.GetUpdateUsers(got);
             // The reply's bytes are handed over as they came, without being interpreted.
             EXPECT_EQ(got.Bytes(), "LIST");
           },
           BodyBytes(TBytesReply{.Bytes = std::string("LIST")})),
      Case("RetrieveForm",
           TRetrieveFormRequest{.SheetName = "Quote A", .Version = 0x0003000100000000ull, .Supplement = 0},
           TRetrieveFormRequest{}, [&] { port_.RetrieveForm("Quote A"); },
           BodyBytes(TRetrieveFormReply{.Files = {{"Quote A.suf", "SUPPLEMENT"}}}), [&] {
             // A file named in the reply must be written to the forms folder under that name.
             EXPECT_EQ(ReadWholeFile(prefs_.Dirs.GetFormsDir() + "Quote A.suf"), "SUPPLEMENT");
           }),
      Case("RetrieveUserPrefs", TRetrieveUserPrefsRequest{.FileName = "ann_Options.ini", .Version = 7},
           TRetrieveUserPrefsRequest{}, [&] { port_.RetrieveUserPrefs("ann_Options.ini"); }, "", {},
           RESULT_USERPREFS_OLDFILE),
      Case("GetQuoteList", TGetQuoteListRequest{}, TGetQuoteListRequest{},
           [&] {
             TRVQuoteInfoList sheets;
             port_.GetQuoteList(sheets);
           },
           BodyBytes(TGetQuoteListReply{.Sheets = std::as_const(noSheets)})),
      Case("GetTemplates", TGetTemplatesRequest{}, TGetTemplatesRequest{}, [&] { port_.GetTemplates(list); },
           BodyBytes(TLinesReply{.Lines = {"a.rvt|Shop|A|", "b.rvt|Shop|B|"}}),
           [&] { EXPECT_EQ(list, (std::vector<std::string>{"a.rvt|Shop|A|", "b.rvt|Shop|B|"})); }),
      Case("CreateCustomSheet",
           TCreateCustomSheetRequest{.Template = "Tmpl", .Company = "Shop", .Name = "Spring", .Description = "Desc"},
           TCreateCustomSheetRequest{}, [&] { port_.CreateCustomSheet("Tmpl", "Shop", "Spring", "Desc", text); },
           BodyBytes(TTextReply{.Text = "Custom1"}), [&] { EXPECT_EQ(text, "Custom1"); }),
      Case("RenameCustomSheet",
           TRenameCustomSheetRequest{.SheetName = "Spring", .Company = "Shop", .Name = "Summer", .Description = "D2"},
           TRenameCustomSheetRequest{}, [&] { port_.RenameCustomSheet("Spring", "Shop", "Summer", "D2"); }),
      Case("DeleteSheets", TDeleteSheetsRequest{.Obsolete = "a;b;", .Deleted = ""}, TDeleteSheetsRequest{},
           [&] {
             // Names are trimmed and each is closed by a semicolon, so these two become "a;b;".
             // The null pointer for the second list is sent as empty text.
             const std::vector<std::string> obsolete = {"a", "  b "};
             port_.DeleteSheets(&obsolete, nullptr);
           }),
      Case("GetCommonDefaults", TGetCommonDefaultsRequest{.First = "First", .Second = "Second"},
           TGetCommonDefaultsRequest{}, [&] { port_.GetCommonDefaults("First", "Second", list); },
           BodyBytes(TTextsReply{.Texts = {"K=V"}}), [&] { EXPECT_EQ(list, std::vector<std::string>{"K=V"}); }),
      Case("SetCommonDefault",
           TSetCommonDefaultRequest{.First = "First", .Second = "Second", .Key = "Key", .Value = "Value"},
           TSetCommonDefaultRequest{}, [&] { port_.SetCommonDefault("First", "Second", "Key", "Value"); }),
      Case("UseCommonDefaults", TUseCommonDefaultsRequest{}, TUseCommonDefaultsRequest{},
           [&] { EXPECT_TRUE(port_.UseCommonDefaults()); }, BodyBytes(TUseCommonDefaultsReply{.Use = true})),
      Case("RunQuery", TRunQueryRequest{.Database = "Alpha", .Sql = "select 1"}, TRunQueryRequest{},
           [&] {
             TRVDataGrid result;
             port_.RunQuery("Alpha", "select 1", result);
             // Reads the cell that ProductGrid filled, showing that a grid of product data can be
             // loaded into the plain grid class the caller passes.
             EXPECT_EQ(result.GetCell(2, 0), "First");
           },
           BodyBytes(TGridReply{.Grid = *grid})),
      Case("CreateDatabase", TCreateDatabaseRequest{.Name = "New"}, TCreateDatabaseRequest{},
           [&] { port_.CreateDatabase("New"); }),
      Case("DeleteDatabase", TDeleteDatabaseRequest{.Name = "Old"}, TDeleteDatabaseRequest{},
           [&] { port_.DeleteDatabase("Old"); }),
      Case("OptimizeDatabase", TOptimizeDatabaseRequest{.Name = "Alpha"}, TOptimizeDatabaseRequest{},
           [&] { port_.OptimizeDatabase("Alpha"); }),
      Case("RepairDatabase", TRepairDatabaseRequest{.Name = "Alpha"}, TRepairDatabaseRequest{},
           [&] { port_.RepairDatabase("Alpha"); }),
      Case("DuplicateDatabase", TDuplicateDatabaseRequest{.Source = "Alpha", .Target = "Copy"},
           TDuplicateDatabaseRequest{}, [&] { port_.DuplicateDatabase("Alpha", "Copy"); }),
      Case("RenameDatabase", TRenameDatabaseRequest{.Source = "Copy", .Target = "Gamma"}, TRenameDatabaseRequest{},
           [&] { port_.RenameDatabase("Copy", "Gamma"); }),
      Case("DeleteQuotes", TDeleteQuotesRequest{.Name = "Alpha", .Flags = 5}, TDeleteQuotesRequest{},
           [&] { port_.DeleteQuotes("Alpha", 5); }),
      Case("DownloadDatabase", TBackupDatabaseRequest{.Name = "Alpha", .Mode = 1, .Password = "", .Options = 7},
           TBackupDatabaseRequest{}, [&] { port_.DownloadDatabase("Alpha", true); }),
      Case("BackupDatabase", TBackupDatabaseRequest{.Name = "Alpha", .Mode = 1, .Password = "pw9", .Options = 1},
           TBackupDatabaseRequest{}, [&] { port_.BackupDatabase("Alpha", 1, "pw9", 1, root_ + "/backup.rvz"); },
           BodyBytes(TBytesReply{.Bytes = std::string("ARCHIVE")}),
           [&] { EXPECT_EQ(ReadWholeFile(root_ + "/backup.rvz"), "ARCHIVE"); }),
      Case("RestoreDatabase",
           TRestoreDatabaseRequest{.Mode = 0, .Name = "Alpha", .Password = "pw9", .ArchiveFile = "RVSYSTEM\\a.rvz"},
           TRestoreDatabaseRequest{}, [&] { port_.RestoreDatabase(false, "Alpha", "pw9", "RVSYSTEM\\a.rvz"); }),
      Case("RestoreDatabase local",
           TRestoreDatabaseRequest{.Mode = 1, .Name = "Alpha", .Password = "pw9", .Archive = std::string("ARCHIVE")},
           TRestoreDatabaseRequest{}, [&] { port_.RestoreDatabase(true, "Alpha", "pw9", root_ + "/archive.rvz"); }),
      Case("RestoreDatabaseFromStream",
           TRestoreDatabaseRequest{.Mode = 1, .Name = "Alpha", .Password = "pw9", .Archive = std::string("STREAMED")},
           TRestoreDatabaseRequest{}, [&] { port_.RestoreDatabaseFromStream("Alpha", "pw9", restoreSource); }),
      Case("ExportMaster list",
           TExportMasterRequest{.Name = "Alpha",
                                .Target = "out.xml",
                                .Options = 0,
                                .Format = 2,
                                .HasProducts = true,
                                .Products = pairs,
                                .DbName = "DB"},
           TExportMasterRequest{.Products = readPairs},
           [&] { port_.ExportMaster("Alpha", "out.xml", 0, 2, &pairs, "DB"); }),
      Case("ExportMaster",
           TExportMasterRequest{.Name = "Alpha", .Target = "out.xml", .Options = 0, .Format = 2, .DbName = "DB"},
           TExportMasterRequest{.Products = readPairs},
           [&] { port_.ExportMaster("Alpha", "out.xml", 0, 2, nullptr, "DB"); }),
      Case("MergeDatabases",
           TMergeDatabasesRequest{.Sources = {"A", "B"}, .Destination = "C", .Mode = 1, .MergeSheets = true},
           TMergeDatabasesRequest{}, [&] { port_.MergeDatabases({"A", "B"}, "C", 1, true); }),
      Case("GetDatabaseSizes", TGetDatabaseSizesRequest{.List = sentSizes, .Options = 1},
           TGetDatabaseSizesRequest{.List = readSizes},
           [&] {
             // The flag true is sent as Options 1, and the same list serves as the question and
             // the answer.
             port_.GetDatabaseSizes(sizes, true);
             // The 10 is from the reply; 5 would mean that the caller's old number was kept, and 0
             // that the cleared list was never filled.
             EXPECT_EQ(sizes.GetItem(0).DataSize, 10);
           },
           [] {
             // The lambda is called on the spot, so only the finished bytes stay in the case and
             // this local list may go out of scope.
             TRVDatabaseSizeList answer;
             answer.Add("Alpha", 10, 20);
             return BodyBytes(TGetDatabaseSizesReply{.List = answer});
           }()),
      Case("GetServerTime", TGetServerTimeRequest{}, TGetServerTimeRequest{}, [&] { port_.GetServerTime(); },
           BodyBytes(TGetServerTimeReply{.Now = 45000.0})),
      Case("GetServerVar", TGetServerVarRequest{.Name = "Sec\\Name"}, TGetServerVarRequest{},
           [&] { port_.GetServerVar("Sec\\Name", text); }, BodyBytes(TGetServerVarReply{.Value = "v"}),
           [&] { EXPECT_EQ(text, "v"); }),
      Case("GetExtraClientVar", TGetExtraClientVarRequest{.Section = "Sec", .Name = "Key", .Kind = 2},
           TGetExtraClientVarRequest{}, [&] { EXPECT_TRUE(port_.GetExtraClientVar("Sec", "Key", text, 2)); },
           BodyBytes(TExtraClientVar{.Section = "Sec", .Name = "Key", .Kind = 2, .Value = "on"}),
           [&] { EXPECT_EQ(text, "on"); }),
      Case("GetExtraClientVarBool", TGetExtraClientVarRequest{.Section = "Sec", .Name = "Flag", .Kind = 3},
           TGetExtraClientVarRequest{}, [&] { EXPECT_TRUE(port_.GetExtraClientVarBool("Sec", "Flag", true)); }, "",
           {}, RESULT_NO_VALUE),
      Case("RetrieveFileList", TRetrieveFileListRequest{.Mask = "RVSYSTEM\\System\\Forms\\*.rvx", .Recurse = true},
           TRetrieveFileListRequest{}, [&] { port_.RetrieveFileList("RVSYSTEM\\System\\Forms\\*.rvx", true, files); },
           [] {
             // Built in a lambda because the list inside the reply needs a separate Add before the
             // body can be written.
             TFileListReply answer;
             answer.List.Add({"a.rvx", {}, "1"});
             return BodyBytes(answer);
           }(),
           [&] {
             // Guards the access to item 0 below. Inside a lambda a failed ASSERT leaves just the
             // lambda, so the loop goes on to the next case.
             ASSERT_EQ(files.Count(), 1);
             EXPECT_EQ(files.GetItem(0).FileName, "a.rvx");
           }),
      Case("RetrieveFile", TRetrieveFileRequest{.Name = "RVSYSTEM\\System\\a.txt", .Time = localTime},
           TRetrieveFileRequest{}, [&] { port_.RetrieveFile(local, "RVSYSTEM\\System\\a.txt", true); },
           BodyBytes(TRetrieveFileReply{.Time = localTime, .Content = std::string("NEW")}),
           [&] { EXPECT_EQ(ReadWholeFile(local), "NEW"); }),
      Case("RetrieveFile no local time", TRetrieveFileRequest{.Name = "RVSYSTEM\\System\\a.txt", .Time = 0},
           TRetrieveFileRequest{}, [&] { port_.RetrieveFile(local, "RVSYSTEM\\System\\a.txt", false); }, "", {},
           RESULT_FILETIMES_MATCH),
      Case("SendFile",
           [&] {
             // Evaluated after the call, because while the table is being built the file still
             // holds DATA. By the time this case runs, the RetrieveFile case has put NEW there.
             return TSendFileRequest{
                 .Name = "RVSYSTEM\\System\\b.txt", .Time = Norv_GetFileTime(local).Value(), .Content = std::string("NEW")};
           },
           TSendFileRequest{}, [&] { port_.SendFile(local, "RVSYSTEM\\System\\b.txt"); }),
      Case("RetrieveSystemVersionList", TRetrieveSystemVersionListRequest{}, TRetrieveSystemVersionListRequest{},
           [&] { port_.RetrieveSystemVersionList(list); }, BodyBytes(TLinesReply{.Lines = {"a(1).rvx"}}),
           [&] { EXPECT_EQ(list, std::vector<std::string>{"a(1).rvx"}); }),
      Case("UpdateHistory", TUpdateHistoryRequest{.Databases = {"one", "two"}}, TUpdateHistoryRequest{},
           [&] { port_.UpdateHistory({"one", "two"}); }),
      Case("GetTableNames", TGetTableNamesRequest{.Name = "Alpha"}, TGetTableNamesRequest{},
           [&] {
             // The list still holds what an earlier case put there, so it is emptied for the
             // comparison with the single name T.
             list.clear();
             port_.GetTableNames("Alpha", list);
           },
           BodyBytes(TTextsReply{.Texts = {"T"}}), [&] { EXPECT_EQ(list, std::vector<std::string>{"T"}); }),
      Case("RetrieveProductList", TRetrieveProductListRequest{.Master = true, .Since = 0},
           TRetrieveProductListRequest{},
           [&] {
             TRVProductList got;
             port_.RetrieveProductList(true, got);
             EXPECT_EQ(got.Count(), 1);
           },
           [&] {
             TProductListReply answer;
             // A copy is added, so replyList keeps its own item and the reply's list has one of
             // its own.
             answer.List.AddCopy(*replyList.GetItem(0));
             return BodyBytes(answer);
           }()),
      Case("RetrieveProductLists", TRetrieveProductListsRequest{.MasterSince = -1, .SheetSince = 45001.25},
           TRetrieveProductListsRequest{},
           [&] { EXPECT_EQ(port_.RetrieveProductLists(nullptr, &sheetList), RESULT_LIST_UPTODATE); },
           [] {
             TRetrieveProductListsRequest asked{.MasterSince = -1, .SheetSince = 45001.25};
             // The reply is constructed from the request it answers, so the same two times as in
             // the expected request are given here. MasterSince -1 goes with the null pointer
             // passed for the master list.
             TRetrieveProductListsReply answer(asked);
             // Only the sheet list's own result says up to date; the case leaves the overall
             // result at RESULT_OK. The port must therefore find the code it returns inside the
             // body.
             answer.Sheet.Result = RESULT_LIST_UPTODATE;
             return BodyBytes(answer);
           }()),
      Case("RetrieveMultipleProducts",
           TRetrieveProductsRequest{.Master = false, .Grid = *grid, .Tail = {.WithPictures = false, .AllDashCodes = true}},
           TRetrieveProductsRequest{.Grid = readGrid},
           [&] { port_.RetrieveMultipleProducts(false, "Master_General", *ProductGrid(), true); },
           BodyBytes(TGridReply{.Grid = *grid})),
      Case("RetrieveProduct",
           TRetrieveProductsRequest{
               .Master = true, .Grid = *keyGrid, .Tail = {.WithPictures = false, .AllDashCodes = false}},
           TRetrieveProductsRequest{.Grid = readGrid},
           [&] {
             // This grid has a name in its cell, while the request is expected to hold keyGrid, a
             // row with nothing but M1 and D1.
             auto asked = ProductGrid();
             port_.RetrieveProduct(true, "Master_General", "M1", "D1", *asked, false);
           },
           BodyBytes(TGridReply{.Grid = *grid})),
      Case("RetrieveRetailProducts",
           TRetrieveRetailProductsRequest{
               .MasterGrid = *grid, .SheetGrid = *grid, .Tail = {.WithPictures = false, .AllDashCodes = false}},
           TRetrieveRetailProductsRequest{.MasterGrid = readGrid, .SheetGrid = readSheetGrid},
           [&] { port_.RetrieveRetailProducts("Retail_A", *ProductGrid(), *ProductGrid(), false); },
           BodyBytes(TRetrieveRetailProductsReply{.MasterGrid = *grid, .SheetGrid = *grid})),
      Case("SetProducts", TSetProductsRequest{.Master = true, .ReplaceRows = 1, .Grid = *grid, .AllowNew = 2},
           TSetProductsRequest{.Grid = readGrid}, [&] { port_.SetProducts(true, *ProductGrid(), 1, 2); },
           BodyBytes(TSetProductsReply{.Revised = {"45000.5"}})),
      Case("DeleteProducts", TDeleteProductsRequest{.Master = false, .Grid = *grid},
           TDeleteProductsRequest{.Grid = readGrid}, [&] { port_.DeleteProducts(false, *ProductGrid()); }),
      Case("GetStandardFields", TGetStandardFieldsRequest{.Products = pairs},
           TGetStandardFieldsRequest{.Products = readPairs},
           [&] {
             // Starts without columns or rows, so its whole shape has to come from the reply's
             // grid.
             TRVDataGrid fields;
             port_.GetStandardFields(pairs, fields);
           },
           BodyBytes(TGridReply{.Grid = *grid})),
      Case("SetPicture", TSetPictureRequest{.Picture = Picture(), .Data = std::string("JPEGDATA")},
           TSetPictureRequest{}, [&] { port_.SetPicture(Picture(), "JPEGDATA"); }),
      Case("DeletePicture", TDeletePictureRequest{.Picture = Picture()}, TDeletePictureRequest{},
           [&] { port_.DeletePicture(Picture()); }),
      Case("EnumMasterPictures", TEnumMasterPicturesRequest{.ModelNumber = "M1", .DashCode = "D1"},
           TEnumMasterPicturesRequest{}, [&] { port_.EnumMasterPictures("M1", "D1", list); },
           BodyBytes(TTextsReply{.Texts = {"a.jpg"}}), [&] { EXPECT_EQ(list, std::vector<std::string>{"a.jpg"}); }),
      Case("SelectAltPicture",
           TSelectAltPictureRequest{.ModelNumber = "M1", .DashCode = "D1", .Field = "AltPicture", .Index = 3},
           TSelectAltPictureRequest{}, [&] { port_.SelectAltPicture("M1", "D1", "AltPicture", 3); }),
      Case("RetrieveAddressLists", TRetrieveAddressListsRequest{.CompaniesSince = 1.5, .ContactsSince = 2.5},
           TRetrieveAddressListsRequest{},
           [&] {
             TRVAddressList companies, contacts;
             // The two stamps differ, so sending them in the wrong order would show as a mismatch
             // between CompaniesSince and ContactsSince.
             companies.SetTimeStamp(1.5);
             contacts.SetTimeStamp(2.5);
             port_.RetrieveAddressLists(companies, contacts);
           },
           BodyBytes(TRetrieveAddressListsReply{.HasCompanies = true, .HasContacts = false})),
      Case("SetAddresses", TSetAddressesRequest{.Grid = *grid}, TSetAddressesRequest{.Grid = readAddresses},
           [&] { port_.SetAddresses(*ProductGrid()); }, BodyBytes(TGridReply{.Grid = *grid})),
      Case("DeleteAddress", TDeleteAddressRequest{.Kind = 2, .Address = address}, TDeleteAddressRequest{},
           [&] { port_.DeleteAddress(2, address); }),
      Case("RetrieveCategories", TRetrieveCategoriesRequest{.Since = 3.5}, TRetrieveCategoriesRequest{},
           [&] {
             TRVCategoryList categories;
             // The port takes the time it sends from the list it is asked to refresh, and the
             // answer that nothing is newer comes without a body.
             categories.SetTimeStamp(3.5);
             port_.RetrieveCategories(categories);
           },
           "", {}, RESULT_LIST_UPTODATE),
      Case("UpdateCategories", TUpdateCategoriesRequest{.Grid = *grid}, TUpdateCategoriesRequest{.Grid = readCategories},
           [&] { port_.UpdateCategories(*ProductGrid()); }, BodyBytes(TGridReply{.Grid = *grid})),
      Case("RetrieveRates", TRetrieveRatesRequest{.Grid = *grid}, TRetrieveRatesRequest{.Grid = readRates},
           [&] { port_.RetrieveRates(*ProductGrid()); }, BodyBytes(TGridReply{.Grid = *grid})),
      Case("SetRates", TSetRatesRequest{.Grid = *grid}, TSetRatesRequest{.Grid = readRates},
           [&] { port_.SetRates(*ProductGrid()); }),
      Case("ImportAddresses",
           TImportAddressesRequest{.Database = "Alpha", .Document = dom, .Categories = {"Cat A", "Cat B"}},
           TImportAddressesRequest{.Document = readDom},
           [&] {
             const std::vector<std::string> categories = {"Cat A", "Cat B"};
             TRVXmlFeedSubList categoryMap;
             port_.ImportAddresses("Alpha", dom, &categories, nullptr, &categoryMap);
             // The request carried two category names, but the reply maps only Cat A, so one entry
             // shows that the map was filled from the reply and not from the names sent.
             EXPECT_EQ(categoryMap.Count(), 1);
           },
           [] {
             TImportAddressesReply answer;
             TGUID id;
             // The id only has to be well formed, as the case checks the number of mapped
             // categories and not their ids.
             TryStringToGUID("{00000000-0000-0000-0000-000000000002}", id);
             answer.Categories.Add("Cat A", id);
             return BodyBytes(answer);
           }()),
      Case("ImportData", TImportDataRequest{.Database = "Alpha", .Merge = true, .Grid = *grid},
           TImportDataRequest{.Grid = readGrid}, [&] { port_.ImportData("Alpha", true, *ProductGrid()); }),
      Case("SyncPrepare",
           [&] { return TSyncPrepareRequest{.Name = "Brief", .Archive = ReadWholeFile(archiveCopy)}; },
           TSyncPrepareRequest{},
           [&] {
             // Goes in as the briefcase's path with a closing slash and comes back as the token
             // from the reply, so the caller's variable changes its meaning during the call.
             std::string folder = brief + "/";
             port_.SyncPrepare(folder, {}, archiveCopy);
             EXPECT_EQ(folder, token);
           },
           BodyBytes(TSyncPrepareReply{.Compared = false, .Token = token}), {}, RESULT_NEWDB),
      Case("SyncExecute", TSyncExecuteRequest{.Token = token, .Products = chosen, .Pictures = EmptyArchive()},
           TSyncExecuteRequest{.Products = readChosen},
           [&] { port_.SyncExecute(token, chosen, TRVFileList(), TRVQuoteInfoList()); }),
      Case("SyncViewItem",
           TSyncViewItemRequest{.Token = token, .Product = product, .PictureFields = {"MainPicture"}},
           TSyncViewItemRequest{},
           [&] {
             // Two separate grids, because the reply holds the briefcase's and the server's
             // version of the product side by side.
             auto briefcase = ProductGrid(), server = ProductGrid();
             port_.SyncViewItem("Master_General", token, product, *briefcase, *server, {"MainPicture"});
           },
           BodyBytes(TSyncViewItemReply{.BriefcaseGrid = *grid, .ServerGrid = *grid})),
  };

  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The answer has to be in place before the call, as the port waits for a reply within it.
    Answer(c.Code, c.Result, c.Reply);
    // Forgets the requests of the cases before, so that the count and index below refer to this
    // call alone.
    ClearSent();
    // An exception ends the whole test here, because later cases rely on files and variables that
    // this one may have left half done.
    ASSERT_NO_THROW(c.Call());
    const auto sent = Sent();
    // One operation must send exactly one request. It is an ASSERT because sent[0] is read next
    // and would not exist if nothing had been sent.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Code, c.Code);
    // Starts at a value that cannot pass, so the check below succeeds only if Read really stored
    // the number of bytes left.
    std::int64_t left = -1;
    // Reads the raw bytes that were sent through the engine's side of the description, so the
    // comparison does not rely on what the port believes it wrote.
    const std::vector<std::string> fields = c.Read(sent[0].Body, left);
    EXPECT_EQ(left, 0) << "bytes the engine's description does not read";
    // Expected is called only now, when the operation is over and the files some bodies are built
    // from have their final content.
    EXPECT_EQ(fields, c.Expected());
    // Many cases have no such check, and calling an empty std::function would throw.
    if (c.After) c.After();
  }
}

}  // namespace
}  // namespace rv
