// The merge of product databases (1062), sent as the client sends it, on
// small databases built through the engine's own saves.
#include "EngineRequestFixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/data/AddressDataGrid.h"
#include "core/data/CategoryDataGrid.h"
#include "core/data/PictureInfo.h"
#include "engine/storage/RVDBUtils.h"
#include "engine/storage/RVFieldText.h"
#include "platform/db/Table.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that picture bytes compare exactly. A file that cannot be opened gives an
// empty string, which then fails the comparison in the test.
std::string ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One master product as the fixture stores it.
struct TProduct {
  // The constructor is not explicit, so a braced pair such as {"SAME", "src"} makes an undeleted
  // product revised at 45000. Both strings are taken by value and moved in.
  TProduct(std::string model, std::string name, double revised = 45000, std::string status = {})
      : Model(std::move(model)), Name(std::move(name)), Revised(revised), Status(std::move(status)) {}
  // Returns the product itself, so references can be set in the middle of an initializer list. A
  // null GUID stands for no reference and is saved as a blank cell.
  TProduct& Refs(const TGUID& category, const TGUID& vendor, const TGUID& rep = {}, const TGUID& repContact = {}) {
    Category = category;
    Vendor = vendor;
    Rep = rep;
    RepContact = repContact;
    return *this;
  }
  // Gives the product a Carton value in Master_Packing. Without it the cell is blank and, as the
  // first test's carton check shows, the product has no row in that table.
  TProduct& Packed(std::string carton) {
    Carton = std::move(carton);
    return *this;
  }
  std::string Model, Name;
  // A date as a day number. Mode 1 compares it between source and destination: 45002 replaces
  // 45001, while 45000 does not replace 45000.
  double Revised;
  std::string Status;  // stdDBStatusCode; "4" marks a deleted product
  TGUID Category, Vendor, Rep, RepContact;
  std::string Carton;
};

}  // namespace

// Arranges databases through the running engine, sends the merge as a client request and then
// reads the result over a separate connection to the database files. The checks therefore see what
// was stored and not what the engine holds in memory. Helpers that go through Db or Session need a
// session on that database first.
class EngineMergeTest : public EngineRequestFixture {
protected:
  // Sheets other than the master get one table of their own: the key and
  // standard fields and a price.
  void SetUp() override {
    EngineRequestFixture::SetUp();
    // Field definitions come from this callback instead of the sheet files. The master sheet gets
    // the fixture's product tables; for another sheet the table is named by the MainTable of its
    // header, so each sheet has a table of its own.
    InstallSheetContentLoader([](const std::string&, const std::vector<std::string>&, TRVOpenFormData& d) {
      if (SameText(SheetBaseName(d.FileName), RVVersionInfo().MasterSheetName))
        ProductMasterDefs(d.FieldDefs);
      else
        SheetTableDefs(d.Header.MainTable, d.FieldDefs);
    });
  }

  // Replaces whatever the lists held with exactly one definition list, so that a caller can fetch
  // it with GetList(0).
  static void SheetTableDefs(const std::string& table, TRVFieldDefListObjectList& lists) {
    lists.Clear();
    auto l = std::make_unique<TRVFieldDefList>();
    l->VersionDate = 40000;
    // These two fields are the product key that the grids' AddKeyRow fills, so a sheet's rows can
    // be matched to products by model and dash code.
    l->KeyFields = {"ModelNumber", "DashCode"};
    for (const TRVStdField& f : RVStdFieldNames) l->AddFieldDef(table, "", std::string(f.Name), "", f.DataType, f.Size, "");
    l->AddFieldDef(table, "", "Price", "", dtFloat, 0, "");
    lists.Add(std::move(l));
  }

  // A table made before the engine starts, as the definitions give it but
  // with one field more, which no other database has.
  void TableWithStrayField(const std::string& database, const TRVFieldDefList& defs) {
    // The folder has to exist before the database in it is opened. Callers do this ahead of
    // StartServing, so that the engine meets the table already made with its additional field.
    fs::create_directories(Dbs() + database + ".RV5");
    db::TableDesc desc = TableDescFromDefs(defs);
    desc.fields.push_back(db::FieldDesc{"Stray", db::FieldType::ftString, 20, ""});
    db::Database d(Dbs() + database + ".RV5/");
    d.Open();
    d.CreateTable(desc);
  }

  // Gives an empty pointer when the engine does not have the database open, which one test uses to
  // see that a database was closed. The helpers below dereference the result unchecked, so they
  // need an open database.
  std::shared_ptr<TRVDatabase> Db(const std::string& name) { return engine_->Databases().FindDatabase(name); }
  TRVUserPtr Session(const TRVUserID& id) { return engine_->Users().FindUser(id, id.Origin()); }

  // The category goes in with a null ID, and the ID it ends up with is read from the grid's first
  // row after the update. An inactive one differs in the state passed, 2 instead of 1.
  TGUID Category(const std::string& database, const std::string& name, bool active = true) {
    TRVCategoryDataGrid grid;
    grid.AddCategory(TGUID{}, name, active ? 1 : 2);
    Db(database)->UpdateCategories(grid, nullptr);
    return grid.GetCategoryID(0);
  }
  // Adds a company of type 1 and returns the identifier that AddAddress puts in id. For an
  // inactive company the same identifier is then deleted through the engine, as a user's delete
  // would do it.
  TGUID Company(const std::string& database, const std::string& name, bool active = true) {
    TGUID id;
    Db(database)->AddAddress(true, MakeCompanyTypeGUID(1), id, name);
    if (!active) Db(database)->DeleteAddress(true, id);
    return id;
  }
  // The first argument is false for a contact, and the second is then the identifier of the owning
  // company, where Company passes a company type.
  TGUID Contact(const std::string& database, const TGUID& company, const std::string& name) {
    TGUID id;
    Db(database)->AddAddress(false, company, id, name);
    return id;
  }

  // Saves the products as they are (no version stamps) through the
  // session, which is on the database.
  void Save(const TRVUserID& session, const std::vector<TProduct>& products) {
    // The grid spans two tables, Master_General and Master_Packing, so one save can fill both. All
    // columns are added before a cell is set.
    TRVProductDataGrid grid;
    grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
    grid.AddColumn("Master_General", "stdProductName", dtString);
    grid.AddColumn("Master_General", "stdDBStatusCode", dtInteger);
    for (const char* f : {"RVCategory", "AddrVendorLCCompany", "AddrUSRepCompany", "AddrUSRepContact"})
      grid.AddColumn("Master_General", f, dtGUID);
    grid.AddColumn("Master_Packing", "Carton", dtString);
    // A null GUID becomes an empty cell and not a GUID of zeros, so that the product has no
    // reference to rewrite.
    const auto guid = [](const TGUID& g) { return g.IsNull() ? std::string() : GUIDToString(g); };
    for (const TProduct& p : products) {
      const int r = grid.AddKeyRow(p.Model, "", true);
      // Finds the column by table and field name for each cell, so the code does not depend on
      // where the grid has placed its columns.
      const auto set = [&](const char* table, const char* field, const std::string& value) {
        grid.SetCell(grid.IndexOfColumn(table, field), r, value);
      };
      set("Master_General", "stdLastRevised", std::to_string(p.Revised));
      set("Master_General", "stdProductName", p.Name);
      set("Master_General", "stdDBStatusCode", p.Status);
      set("Master_General", "RVCategory", guid(p.Category));
      set("Master_General", "AddrVendorLCCompany", guid(p.Vendor));
      set("Master_General", "AddrUSRepCompany", guid(p.Rep));
      set("Master_General", "AddrUSRepContact", guid(p.RepContact));
      set("Master_Packing", "Carton", p.Carton);
    }
    // A failed assertion leaves this helper but not the test that called it, which goes on with
    // its next line.
    ASSERT_EQ(Session(session)->SaveProducts(true, grid, false, false, true, false), RESULT_OK);
  }

  // Writes a history row straight to the table through the engine's open database, without quoting
  // a product. The data is stored as bytes, so that zero bytes and control characters in it are
  // kept.
  void History(const std::string& database, const std::string& sheet, const std::string& model, double time,
               const std::string& data) {
    db::Table t(Db(database)->Global.Database(), "Sheet_History");
    OpenTable(t);
    t.Append();
    t.Set(t.FieldIndex("SheetName"), db::Value::Text(sheet));
    t.Set(t.FieldIndex("ModelNumber"), db::Value::Text(model));
    t.Set(t.FieldIndex("DashCode"), db::Value::Text(""));
    t.Set(t.FieldIndex("QuoteTime"), db::Value::Float(time));
    t.Set(t.FieldIndex("data"), db::Value::Bytes(data));
    t.Post(true);
  }

  // Sends the request and returns its result code. The order of the writes is the request's
  // layout: sources, destination, mode, sheet flag. For a product that is active in both
  // databases, mode 0 keeps the destination's, mode 1 takes the source's if it was revised later,
  // and mode 2 takes the source's. A product missing or deleted in the destination is copied in
  // each of the three modes.
  int Merge(const TRVUserID& id, const std::vector<std::string>& sources, const std::string& destination,
            std::uint8_t mode, bool sheets = false) {
    return Send(id, REQUEST_MERGE_DATABASES, [&](TStream& s) {
             Norv_WritePackedStrings(sources, s);
             Norv_WritePackedStr(destination, s);
             s.WriteU8(mode);
             s.WriteU8(sheets ? 1 : 0);
           })->Result;
  }

  db::QueryResult Read(const std::string& database, const std::string& sql) {
    // Each call opens a connection of its own, so the query sees what has reached the file,
    // independent of the engine's sessions and caches.
    db::Database d(Dbs() + database + ".RV5/");
    d.Open();
    return d.Query(sql);
  }
  // Column 0 of the query's rows, by column 1 ("" when absent).
  std::map<std::string, std::string> ReadMap(const std::string& database, const std::string& sql) {
    // Column 0 is the key and column 1 the value. Rows with the same key collapse into the last
    // one, so the map's size counts distinct keys. Values stored as bytes are taken for GUIDs and
    // turned into text, to compare with GUIDToString. Looking up a missing key with at() throws
    // and so fails the test.
    std::map<std::string, std::string> values;
    for (const auto& row : Read(database, sql).rows)
      values[row[0].Str()] = row[1].kind() == db::Value::Kind::kBytes ? GUIDToString(GuidOfValue(row[1])) : row[1].Str();
    return values;
  }

  std::string Pictures(const std::string& database) const { return engine_->PictureFolder() + database + ".PC5/"; }
  // The name is made by the engine's own function from table, model, blank dash code and field, so
  // the files written here are the ones that a merge looks for.
  std::string MainPicture(const std::string& model) const {
    return MakePictureFileName("Master_General", model, "", "MainPicture");
  }
  void Picture(const std::string& database, const std::string& model, const std::string& bytes) {
    fs::create_directories(Pictures(database));
    WriteFileAtomic(Pictures(database) + MainPicture(model), bytes);
  }
};

// Alpha is merged into three equally filled destinations, one for each mode, so that a single
// table of expected names covers the modes side by side.
TEST_F(EngineMergeTest, EachModeAgainstActiveDeletedAndRevisedProducts) {
  // Empty folders are enough here: they are made before the engine starts, and boss can then
  // change to each of them as a database.
  for (const char* name : {"Dest0", "Dest1", "Dest2"}) fs::create_directories(Dbs() + name + ".RV5");
  StartServing();
  const TRVUserID boss = OnDatabase("boss", "pw2");
  // Each model is one case against the destination's row: NEW is missing there, SAME has the same
  // date, NEWER is 45002 against 45001, OLDER is 44990 against 45000, and GONE has the same date
  // but is deleted there.
  Save(boss, {TProduct("NEW", "src").Packed("box"),
              {"SAME", "src", 45000},
              {"NEWER", "src", 45002},
              {"OLDER", "src", 44990},
              {"GONE", "src", 45000}});
  Picture("Alpha", "NEW", "new from source");
  Picture("Alpha", "SAME", "same from source");
  for (const char* name : {"Dest0", "Dest1", "Dest2"}) {
    ASSERT_EQ(engine_->ChangeDatabase(boss, name), RESULT_OK);
    Save(boss, {TProduct("SAME", "dst").Packed("dst box"), {"NEWER", "dst", 45001}, {"OLDER", "dst", 45000},
                {"GONE", "dst", 45000, "4"}});
    // The old picture is then made read-only, so the merge has to replace a file that does not
    // permit writing.
    Picture(name, "NEW", "stale");
    ::chmod((Pictures(name) + MainPicture("NEW")).c_str(), 0444);
    Picture(name, "SAME", "same in destination");
  }
  // A session on a destination during the merge sees the merged products
  // afterwards, and is not left locked.
  const TRVUserID clerk = OnDatabase("clerk", "pw1", "Dest2", 2);
  // The number in the database's name is also the mode, so Dest1 is merged with mode 1. The loop
  // further down relies on this pairing.
  for (std::uint8_t mode = 0; mode <= 2; ++mode)
    ASSERT_EQ(Merge(boss, {"Alpha"}, "Dest" + std::to_string(mode), mode), RESULT_OK) << int(mode);

  struct TCase {
    const char* model;
    const char* byMode[3];  // the product's name in each mode's destination
  };
  // NEWER separates mode 0 from mode 1, and SAME and OLDER separate mode 1 from mode 2. GONE is
  // taken even by mode 0 in spite of equal dates, because a deleted product does not count as
  // present.
  const TCase cases[] = {
      {"NEW", {"src", "src", "src"}},   {"SAME", {"dst", "dst", "src"}},  {"NEWER", {"dst", "src", "src"}},
      {"OLDER", {"dst", "dst", "src"}}, {"GONE", {"src", "src", "src"}},
  };
  for (int mode = 0; mode <= 2; ++mode) {
    const std::string dest = "Dest" + std::to_string(mode);
    const auto names = ReadMap(dest, "SELECT ModelNumber, stdProductName FROM Master_General");
    // Four products were there and NEW is added, which makes five; the merge must not drop any
    // that it keeps.
    EXPECT_EQ(names.size(), 5u) << dest;
    for (const TCase& c : cases) EXPECT_EQ(names.at(c.model), c.byMode[mode]) << dest << " " << c.model;
    // A product copied without rows in a table leaves the destination's
    // rows there.
    const auto cartons = ReadMap(dest, "SELECT ModelNumber, Carton FROM Master_Packing");
    EXPECT_EQ(cartons, (std::map<std::string, std::string>{{"NEW", "box"}, {"SAME", "dst box"}})) << dest;
    // A copied product is active again; its pictures replace the
    // destination's, a kept product keeps its own.
    EXPECT_NE(ReadMap(dest, "SELECT ModelNumber, stdDBStatusCode FROM Master_General").at("GONE"), "4") << dest;
    EXPECT_EQ(ReadText(Pictures(dest) + MainPicture("NEW")), "new from source") << dest;
    // The picture follows the product: SAME is copied in mode 2 alone, so its picture changes only
    // there.
    EXPECT_EQ(ReadText(Pictures(dest) + MainPicture("SAME")), mode == 2 ? "same from source" : "same in destination")
        << dest;
  }
  // The source is read, never written.
  EXPECT_EQ(ReadMap("Alpha", "SELECT ModelNumber, stdProductName FROM Master_General").at("SAME"), "src");

  // Asks for the whole master list, since the time sent is 0. The clerk's session was on Dest2
  // before the merge, so a list kept from that time would still lack NEW.
  const auto answer = Send(clerk, REQUEST_RETRIEVE_PRODUCTLIST, [](TStream& s) {
    s.WriteU8(1);
    s.WriteDouble(0);
  });
  ASSERT_EQ(answer->Result, RESULT_OK);
  TRVProductList list;
  list.LoadFromStream(answer->Reply);
  ASSERT_TRUE(list.Find("NEW", ""));
  EXPECT_EQ(list.Find("SAME", "")->ProductName, "src");
  EXPECT_TRUE(engine_->Databases().LockedNames().empty());
}

// Equal records have different identifiers in the two databases. The merge has to pair them by
// name and then write the destination's identifiers into the copied products.
TEST_F(EngineMergeTest, CategoriesAndAddressesAreMatchedAndReferencesRewritten) {
  StartServing();
  const TRVUserID boss = OnDatabase("boss", "pw2");
  // This second session is there to open Beta, without which the helpers that go through
  // Db("Beta") would have no database to work on.
  OnDatabase("boss", "pw2", "Beta", 2);
  const TGUID toys = Category("Alpha", "Toys");
  Category("Alpha", "Old", false);
  // The second name begins like the first but is another company: matching may overlook case and
  // punctuation, not the added 2.
  const TGUID acme = Company("Alpha", "Acme Inc."), acme2 = Company("Alpha", "Acme Inc 2");
  const TGUID gone = Company("Alpha", "Gone Co", false);
  const TGUID ann = Contact("Alpha", acme, "Ann");
  Contact("Alpha", acme2, "Bob");
  Contact("Alpha", gone, "Cy");
  // An identifier that belongs to no company. There is nothing to map it to, so P2 must arrive
  // with it unchanged.
  const TGUID unknown = CreateGUID();
  Save(boss, {TProduct("P1", "src").Refs(toys, acme2, acme, ann), TProduct("P2", "src").Refs({}, unknown)});

  const TGUID toysThere = Category("Beta", "Toys");
  const TGUID acmeThere = Company("Beta", "ACME, Inc");  // the same address, spelt otherwise
  const TGUID annThere = Contact("Beta", acmeThere, "Ann");

  ASSERT_EQ(Merge(boss, {"Alpha"}, "Beta", 0), RESULT_OK);
  // Toys is matched and keeps Beta's identifier. Old is inactive in the source, so it is not
  // copied.
  EXPECT_EQ(ReadMap("Beta", "SELECT CategoryName, ID FROM Master_Categories"),
            (std::map<std::string, std::string>{{"Toys", GUIDToString(toysThere)}}));
  const auto companies = ReadMap("Beta", "SELECT CompanyName, CompanyIDNum FROM Master_Companies");
  // One company was matched and one added. Gone Co, deleted in the source, is missing, and so is
  // its contact Cy in the check below.
  ASSERT_EQ(companies.size(), 2u);
  EXPECT_EQ(companies.at("ACME, Inc"), GUIDToString(acmeThere));
  const std::string acme2There = companies.at("Acme Inc 2");
  // An added company gets a new identifier in the destination instead of bringing the source's
  // along.
  EXPECT_NE(acme2There, GUIDToString(acme2));
  const auto contacts = ReadMap("Beta", "SELECT ContactName, ContactCompanyIDNum FROM Master_Contacts");
  // Ann was already there and is not doubled. Bob is new and has to point to the identifier that
  // his company received in Beta.
  EXPECT_EQ(contacts, (std::map<std::string, std::string>{{"Ann", GUIDToString(acmeThere)}, {"Bob", acme2There}}));

  struct TReference {
    const char* model;
    const char* field;
    std::string expected;
  };
  // P1 covers both kinds of mapping: its vendor was added by the merge, while its category,
  // representative and contact were matched to existing records. P2 covers the reference that
  // cannot be mapped.
  const TReference references[] = {
      {"P1", "RVCategory", GUIDToString(toysThere)},       {"P1", "AddrVendorLCCompany", acme2There},
      {"P1", "AddrUSRepCompany", GUIDToString(acmeThere)}, {"P1", "AddrUSRepContact", GUIDToString(annThere)},
      {"P2", "AddrVendorLCCompany", GUIDToString(unknown)},
  };
  for (const TReference& r : references)
    EXPECT_EQ(ReadMap("Beta", std::string("SELECT ModelNumber, ") + r.field + " FROM Master_General").at(r.model),
              r.expected)
        << r.model << " " << r.field;

  // Merged again, nothing is added twice.
  ASSERT_EQ(Merge(boss, {"Alpha"}, "Beta", 2), RESULT_OK);
  EXPECT_EQ(ReadMap("Beta", "SELECT CompanyName, CompanyIDNum FROM Master_Companies"), companies);
  EXPECT_EQ(ReadMap("Beta", "SELECT ContactName, ContactCompanyIDNum FROM Master_Contacts"), contacts);
}

TEST_F(EngineMergeTest, AContactMovesOnceWhenIdentifiersCross) {
  // The destination's Acme and Bolt carry each other's identifiers of the
  // source: each contact stays with the company it belongs to, whichever
  // company is merged first.
  StartServing();
  const TRVUserID boss = OnDatabase("boss", "pw2");
  OnDatabase("boss", "pw2", "Beta", 2);
  const TGUID acme = Company("Alpha", "Acme"), bolt = Company("Alpha", "Bolt");
  Contact("Alpha", acme, "Ann");
  Contact("Alpha", bolt, "Bob");
  Company("Beta", "Acme");
  Company("Beta", "Bolt");
  {
    // The identifiers are exchanged directly in the file. Afterwards Beta's Acme has the one that
    // Alpha uses for Bolt, and Beta's Bolt the one that Alpha uses for Acme.
    db::Database d(Dbs() + "Beta.RV5/");
    d.Open();
    for (const auto& [name, id] : {std::pair{"Acme", bolt}, std::pair{"Bolt", acme}})
      d.Execute("UPDATE Master_Companies SET CompanyIDNum = ? WHERE CompanyName = ?",
                {GuidValue(id), db::Value::Text(name)}, {"Master_Companies"});
  }
  // Ann belongs to acme in Alpha and must end at bolt, the identifier of Beta's Acme. Rewriting
  // contacts company by company could turn acme into bolt and then, at the next company, bolt back
  // into acme.
  ASSERT_EQ(Merge(boss, {"Alpha"}, "Beta", 0), RESULT_OK);
  EXPECT_EQ(ReadMap("Beta", "SELECT ContactName, ContactCompanyIDNum FROM Master_Contacts"),
            (std::map<std::string, std::string>{{"Ann", GUIDToString(bolt)}, {"Bob", GUIDToString(acme)}}));
}

TEST_F(EngineMergeTest, HistoryRowsAndTheEditVersionCounter) {
  StartServing();
  const TRVUserID boss = OnDatabase("boss", "pw2");
  OnDatabase("boss", "pw2", "Beta", 2);
  // The length is given because the text starts with a zero byte, at which a plain C string would
  // end. The 17 bytes also include control characters and one byte above 127, all of which must
  // arrive unchanged.
  const std::string blob("\x00\x1E\x1F quoted data \xB6", 17);
  History("Alpha", "Toys", "M1", 45000.25, "one");
  History("Alpha", "Toys", "M2", 45000.5, blob);
  History("Beta", "TOYS", "m1", 45000.25, "kept");  // the same row, spelt otherwise
  // The source's counter is ahead, 500 against 10, so the merge must raise the destination's to
  // 500.
  Db("Alpha")->RaiseEditVersion(500);
  Db("Beta")->RaiseEditVersion(10);
  ASSERT_EQ(Merge(boss, {"Alpha"}, "Beta", 0), RESULT_OK);
  // The second merge shows that a row copied by the first is recognised and not appended again.
  ASSERT_EQ(Merge(boss, {"Alpha"}, "Beta", 0), RESULT_OK);
  const auto rows = Read("Beta", "SELECT ModelNumber, data FROM Sheet_History ORDER BY ModelNumber");
  // Two rows remain out of three: M1 and m1 agree in sheet, model, dash code and time when case is
  // ignored, and the destination's row wins. Capital letters sort first here, so M2 comes before
  // m1.
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0][0].Str(), "M2");
  EXPECT_EQ(rows.rows[0][1].Str(), blob);
  EXPECT_EQ(rows.rows[1][1].Str(), "kept");
  EXPECT_EQ(Read("Beta", "SELECT LastEditNum FROM RVVersions").rows.at(0).at(0).AsInteger(), 500);
  // A destination ahead of its source keeps its counter.
  Db("Beta")->RaiseEditVersion(900);
  ASSERT_EQ(Merge(boss, {"Alpha"}, "Beta", 0), RESULT_OK);
  EXPECT_EQ(Read("Beta", "SELECT LastEditNum FROM RVVersions").rows.at(0).at(0).AsInteger(), 900);
}

// Each refused request must fail as a whole: nothing reaches Beta, even from a valid source named
// before a bad one, and no database stays locked.
TEST_F(EngineMergeTest, RefusedRequestsMergeNothing) {
  StartServing();
  const TRVUserID boss = OnDatabase("boss", "pw2");
  OnDatabase("boss", "pw2", "Beta", 2);
  const TRVUserID clerk = OnDatabase("clerk", "pw1", "Alpha", 3);
  Category("Alpha", "Toys");
  Save(boss, {{"P1", "src"}});
  const TRVUserDefPtr def = engine_->UserDefs().FindName("clerk");
  // Returns a reference into the user's definition, so a case can take access away by assigning 0
  // and the loop can give it back by assigning 1.
  const auto access = [&](const char* database) -> std::uint8_t& {
    return def->Rights.GetItem(def->Rights.IndexOfDatabase(database)).Access;
  };
  struct TCase {
    const char* what;
    TRVUserID caller;
    std::vector<std::string> sources;
    std::string destination;
    std::uint8_t mode;
    std::function<void()> arrange;
    int expected;
  };
  // In the case with Alpha and Nope, Alpha by itself could be merged, so all names have to be
  // checked before the first copy. Mode 3 is the first value past the known ones. In the last case
  // " beta " is the destination again, despite case and spaces, so no source is left and the
  // request succeeds without doing anything.
  const std::vector<TCase> cases = {
      {"without the database right", clerk, {"Alpha"}, "Beta", 0, [&] { def->AllowDatabaseFuncs = false; },
       ERROR_NOADMINRIGHTS},
      {"a source he cannot open", clerk, {"Alpha"}, "Beta", 0, [&] { access("Alpha") = 0; }, ERROR_DATABASE_INACCESSIBLE},
      {"a destination he cannot open", clerk, {"Alpha"}, "Beta", 0, [&] { access("Beta") = 0; }, ERROR_DATABASE_INACCESSIBLE},
      {"an unknown source", boss, {"Alpha", "Nope"}, "Beta", 0, {}, ERROR_INVALID_DATABASE},
      {"an unknown destination", boss, {"Alpha"}, "Nope", 0, {}, ERROR_INVALID_DATABASE},
      {"a name that leaves the folder", boss, {"../Alpha"}, "Beta", 0, {}, ERROR_INVALID_DATABASENAME},
      {"an unknown mode", boss, {"Alpha"}, "Beta", 3, {}, ERROR_INVALID_PARAMS},
      {"only the destination as source", boss, {"Beta", " beta "}, "Beta", 0, {}, RESULT_OK},
  };
  for (const TCase& c : cases) {
    // The rights are restored before each case, since the arrange step of an earlier one may have
    // taken them away.
    def->AllowDatabaseFuncs = true;
    access("Alpha") = access("Beta") = 1;
    if (c.arrange) c.arrange();
    EXPECT_EQ(Merge(c.caller, c.sources, c.destination, c.mode), c.expected) << c.what;
    EXPECT_TRUE(Read("Beta", "SELECT ModelNumber FROM Master_General").rows.empty()) << c.what;
    EXPECT_TRUE(Read("Beta", "SELECT ID FROM Master_Categories").rows.empty()) << c.what;
    EXPECT_TRUE(engine_->Databases().LockedNames().empty()) << c.what;
  }
}

// Sources are merged one after the other, each as a unit: what Alpha brought stays, while
// everything Gamma had already added is taken back.
TEST_F(EngineMergeTest, AFailingSourceLeavesNothingOfItself) {
  // Gamma's products carry a field the destination's table lacks, so they
  // cannot be stored there: Gamma fails after its category and company.
  TRVFieldDefListObjectList defs;
  ProductMasterDefs(defs);
  TableWithStrayField("Gamma", defs.GetList(0));
  StartServing();
  const TRVUserID boss = OnDatabase("boss", "pw2");
  Save(boss, {{"A1", "from Alpha"}});
  ASSERT_EQ(engine_->ChangeDatabase(boss, "Gamma"), RESULT_OK);
  // These two would be accepted by Beta on their own, so they show whether the failure at the
  // products also undoes the steps before it.
  Category("Gamma", "Gamma toys");
  Company("Gamma", "Gamma Co");
  Save(boss, {{"G1", "from Gamma"}});
  History("Gamma", "Toys", "G1", 45000, "g");
  // Going back to Alpha leaves no session of this test on Gamma, so the merge has to open that
  // database itself.
  ASSERT_EQ(engine_->ChangeDatabase(boss, "Alpha"), RESULT_OK);
  const TRVUserID clerk = OnDatabase("clerk", "pw1", "Beta", 2);

  EXPECT_EQ(Merge(boss, {"Alpha", "Gamma"}, "Beta", 0), ERROR_GENERICERROR);
  EXPECT_EQ(ReadMap("Beta", "SELECT ModelNumber, stdProductName FROM Master_General"),
            (std::map<std::string, std::string>{{"A1", "from Alpha"}}));
  // Alpha has no categories, companies or history, so a row found in one of these tables can come
  // only from Gamma.
  for (const char* sql : {"SELECT ID FROM Master_Categories", "SELECT CompanyIDNum FROM Master_Companies",
                          "SELECT ModelNumber FROM Sheet_History"})
    EXPECT_TRUE(Read("Beta", sql).rows.empty()) << sql;
  // Every lock is gone: sessions on the databases work again, and Gamma,
  // opened for the merge only, is closed.
  EXPECT_TRUE(engine_->Databases().LockedNames().empty());
  EXPECT_FALSE(Db("Gamma"));
  EXPECT_EQ(Send(clerk, REQUEST_RETRIEVE_PRODUCTLIST, [](TStream& s) {
              s.WriteU8(1);
              s.WriteDouble(0);
            })->Result, RESULT_OK);
  // A further merge into the same destination succeeds, so the failed one has not left it
  // unusable.
  EXPECT_EQ(Merge(boss, {"Alpha"}, "Beta", 2), RESULT_OK);
}

// Three sheets cover the outcomes: Toys can be merged, Broken has a field in its table that Beta's
// cannot take, and Absent has no table in Alpha.
TEST_F(EngineMergeTest, SheetTablesOnRequest) {
  WriteSheet("Toys", 0x0001000100000000ull, "Sheet_Toys");
  WriteSheet("Broken", 0x0001000100000000ull, "Sheet_Broken");
  WriteSheet("Absent", 0x0001000100000000ull, "Sheet_Absent");
  TRVFieldDefListObjectList broken;
  SheetTableDefs("Sheet_Broken", broken);
  // The table is made before the engine starts, so opening the sheet later finds it with the
  // additional field.
  TableWithStrayField("Alpha", broken.GetList(0));
  StartServing();
  const TRVUserID boss = OnDatabase("boss", "pw2");
  Save(boss, {{"T1", "toy"}});
  // Broken first: the session leaves it for Toys, which it keeps open.
  for (const char* sheet : {"Broken", "Toys"}) {
    ASSERT_EQ(engine_->OpenQuoteSheet(boss, sheet), RESULT_OK) << sheet;
    const std::string table = std::string("Sheet_") + sheet;
    TRVProductDataGrid grid;
    grid.AddColumn(table, "stdLastRevised", dtDateTime);
    grid.AddColumn(table, "Price", dtFloat);
    const int r = grid.AddKeyRow("T1", "", true);
    grid.SetCell(grid.IndexOfColumn(table, "stdLastRevised"), r, "45000");
    grid.SetCell(grid.IndexOfColumn(table, "Price"), r, "1.5");
    // The first argument is false to save into the open sheet's table, where the fixture's Save
    // passes true for the master tables.
    ASSERT_EQ(Session(boss)->SaveProducts(false, grid, false, false, true, false), RESULT_OK) << sheet;
  }
  // Looks in SQLite's own list of tables, because a query on a table that does not exist would
  // fail instead of giving no rows.
  const auto tableExists = [&](const char* table) {
    return !Read("Beta", std::string("SELECT name FROM sqlite_master WHERE name = '") + table + "'").rows.empty();
  };
  ASSERT_EQ(Merge(boss, {"Alpha"}, "Beta", 0, false), RESULT_OK);
  EXPECT_FALSE(tableExists("Sheet_Toys"));
  // A sheet that cannot be merged is left; the others follow.
  ASSERT_EQ(Merge(boss, {"Alpha"}, "Beta", 0, true), RESULT_OK);
  // The price is a floating-point column, so it is cast to text in the query for ReadMap to
  // compare it as a string.
  EXPECT_EQ(ReadMap("Beta", "SELECT ModelNumber, CAST(Price AS TEXT) FROM Sheet_Toys"),
            (std::map<std::string, std::string>{{"T1", "1.5"}}));
  // Two results are accepted: the table was not created in Beta, or it was created and holds no
  // rows.
  EXPECT_TRUE(!tableExists("Sheet_Broken") || Read("Beta", "SELECT ModelNumber FROM Sheet_Broken").rows.empty());
  EXPECT_FALSE(tableExists("Sheet_Absent"));
  // Sheets opened for the merge only are closed again.
  EXPECT_LT(engine_->OpenForms().IndexOfForm("Broken"), 0);
  EXPECT_GE(engine_->OpenForms().IndexOfForm("Toys"), 0);
}

}  // namespace rv
