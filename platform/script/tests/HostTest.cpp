// What hosts register: functions, classes with methods and (indexed)
// properties, inheritance, constructors, dynamic members, constants,
// objects and variables bound by reference.
#include <gtest/gtest.h>

#include <map>

#include "platform/script/Engine.h"

namespace rv::script {
namespace {

// A small host model: a grid whose fields scripts reach by name.
struct Grid {
  virtual ~Grid() = default;
  std::map<std::string, std::vector<std::string>> cells;  // field -> items
  int rows = 3;
};
struct Tag {
  virtual ~Tag() = default;
  std::string tag = "tagged";
};
// Two bases, so the part a member expects is not at the object's address.
struct ProductGrid : Tag, Grid {
  std::string model = "M-100";
};

struct Command {
  std::string data;
};
struct Sheet {
  // Command(row, column) maps onto these four entries. Scripts receive the address of an entry, so
  // the vector must not be resized while a script can still hold one.
  std::vector<Command> commands = std::vector<Command>(4);
};

// The counter goes up only in this constructor and down in the destructor, so a Writer must be
// held through a shared pointer and not copied. A count of zero then proves that the last
// reference is gone.
struct Writer {
  explicit Writer(int* alive) : alive(alive) { ++*alive; }
  ~Writer() { --*alive; }
  int* alive;
  std::string text;
};

class HostFixture : public ::testing::Test {
protected:
  // The order matters: the grid class must exist before the product class inherits from it, and
  // the classes before the objects bound with them. Some callbacks capture ClassInfo references,
  // which have to stay valid while further classes are added.
  void SetUp() override {
    ClassInfo& grid = e.Class("TRVDataGrid");
    grid.Method("RowCount", 0, [](CallContext& c) { return Value(c.Self<Grid>().rows); });
    // The first argument is accepted but not read. An unknown field gives an empty text, an item
    // of zero or less gives the first entry, and an item past the end throws from at().
    grid.Method("GetData", 3, [](CallContext& c) -> Value {
      auto& g = c.Self<Grid>();
      auto it = g.cells.find(c.Arg(1).ToString());
      if (it == g.cells.end()) return Value("");
      const int item = c.Arg(2).ToInt();
      return Value(item <= 0 ? it->second[0] : it->second.at(static_cast<std::size_t>(item)));
    });
    // Fields the host knows only at run time: M.Price, M.Price[2], M.Price = x.
    grid.DynamicMembers(
        [](CallContext& c) -> Value {
          auto& g = c.Self<Grid>();
          auto it = g.cells.find(std::string(c.member));
          if (it == g.cells.end()) return Value("");
          // Without an index the first item is meant, so M.Price gives "12.5" and M.Price[2] gives
          // "b". An index past the end yields an empty text, unlike GetData, which throws.
          const std::size_t item = c.args.empty() ? 0 : static_cast<std::size_t>(c.Arg(0).ToInt());
          // M and U are bound to the same object, so the name used in the script is the only thing
          // that tells the two apart here.
          std::string prefix = c.objectName == "U" ? "U:" : "";
          return Value(prefix + (item < it->second.size() ? it->second[item] : std::string()));
        },
        [](CallContext& c, const Value& v) {
          // Writing through operator[] creates an unknown field, whereas the reader uses find and
          // leaves the map unchanged.
          auto& items = c.Self<Grid>().cells[std::string(c.member)];
          const std::size_t item = c.args.empty() ? 0 : static_cast<std::size_t>(c.Arg(0).ToInt());
          // Grows the list just far enough and fills gaps with empty texts: M.Weight = 3 followed
          // by M.Weight[2] = "x" leaves "3", "", "x".
          if (items.size() <= item) items.resize(item + 1);
          items[item] = v.IsNull() ? std::string() : v.ToString();
        });
    ClassInfo& product = e.Class("TRVProductDataGrid");
    // Inherited methods ask for a Grid, which lies behind Tag inside ProductGrid. The upcast
    // function moves the pointer there; without it RowCount would read its number from the wrong
    // address.
    product.Inherits(grid, &UpcastOf<ProductGrid, Grid>);
    product.Method("ModelNumber", 1, [](CallContext& c) { return Value(c.Self<ProductGrid>().model); });

    ClassInfo& command = e.Class("TRVXLCommand");
    command.Property(
        "Data", [](CallContext& c) { return Value(c.Self<Command>().data); },
        [](CallContext& c, const Value& v) { c.Self<Command>().data = v.ToString(); });
    ClassInfo& sheet = e.Class("TRVXLDefinitions");
    sheet.Method("Command", 2, [&command](CallContext& c) {
      auto& s = c.Self<Sheet>();
      // Two columns per row: (0, 1) is entry 1, (1, 0) is entry 2, and (5, 5) is 15 and refused. A
      // negative sum becomes a huge unsigned number and fails the same check.
      const auto i = static_cast<std::size_t>(c.Arg(0).ToInt() * 2 + c.Arg(1).ToInt());
      if (i >= s.commands.size()) throw ScriptFault("no such command");
      // Hands out a pointer into the sheet and not a copy, so that assigning to .Data on the
      // result changes the host's own command.
      return Value::Object(&s.commands[i], &command);
    });
    sheet.Property(
        "Item", [](CallContext& c) { return Value(c.Self<Sheet>().commands.at(static_cast<std::size_t>(c.Arg(0).ToInt())).data); },
        [](CallContext& c, const Value& v) {
          c.Self<Sheet>().commands.at(static_cast<std::size_t>(c.Arg(0).ToInt())).data = v.ToString();
        },
        true);

    ClassInfo& writer = e.Class("TWriter");
    // The script shares ownership of the new object, in contrast to the bound objects below, which
    // remain the fixture's.
    writer.Constructor("Create", 0, [this, &writer](CallContext&) {
      return Value::Owned(std::make_shared<Writer>(&writersAlive), &writer);
    });
    writer.Method("Write", 1, [](CallContext& c) {
      c.Self<Writer>().text += c.Arg(0).ToString();
      return Value();
    });
    // No setter is given, which is what makes an assignment to Text fail as read-only.
    writer.Property("Text", [](CallContext& c) { return Value(c.Self<Writer>().text); });

    master.cells["Price"] = {"12.5", "a", "b"};
    e.BindObject("M", Value::Object(&master, &product));
    e.BindObject("U", Value::Object(&master, &product));
    e.BindObject("XLDefs", Value::Object(&defs, &sheet));
  }

  // Turns every outcome into one text: the first compile error, the runtime error with its line,
  // or the final value of r. Exceptions other than RuntimeError pass through and fail the test.
  // The engine is reused, so host registrations carry over from one call to the next within a
  // test.
  std::string Run(const std::string& source) {
    e.SetSource(source);
    const auto& errors = e.Compile();
    if (!errors.empty()) return "compile error " + std::to_string(errors[0].line) + ":" + errors[0].message;
    try {
      e.Run();
    } catch (RuntimeError& err) {
      return "runtime error " + std::to_string(err.Line()) + ": " + err.what();
    }
    return e.GetVariable("r").ToString();
  }

  Engine e;
  ProductGrid master;
  Sheet defs;
  int writersAlive = 0;
};

TEST_F(HostFixture, MethodsPropertiesAndInheritedMembers) {
  EXPECT_EQ(Run("r = M.RowCount & \"/\" & M.GetData(0, \"Price\", 2) & \"/\" & M.ModelNumber(0)"), "3/b/M-100");
  // The field holds the text "12.5"; the multiplication converts it to a number, and the setter
  // stores the result 25 as text again.
  EXPECT_EQ(Run("XLDefs.Command(0, 1).Data = M.Price * 2\nr = XLDefs.Command(0, 1).Data"), "25");
  EXPECT_EQ(defs.commands[1].data, "25");
  EXPECT_EQ(Run("XLDefs.Item[2] = \"x\"\nXLDefs.Item(3) = \"y\"\nr = XLDefs.Item[2] & XLDefs.Item(3)"), "xy");
  // The text "12.5" equals the number 12.5 in a comparison. The name defsDone is never assigned,
  // so r ends up empty.
  EXPECT_EQ(Run("If M.Price = 12.5 Then XLDefs.Command(1, 0).Data = 5\nr = defsDone"), "");
  EXPECT_EQ(defs.commands[2].data, "5");
}

TEST_F(HostFixture, DynamicMembersSeeTheirNameAndObject) {
  EXPECT_EQ(Run("r = M.Price & \"|\" & M.Price[2] & \"|\" & U.Price & \"|\" & M.Missing"), "12.5|b|U:12.5|");
  EXPECT_EQ(Run("M.Weight = 3\nM.Weight[2] = \"x\"\nr = M.Weight"), "3");
  EXPECT_EQ(master.cells["Weight"], (std::vector<std::string>{"3", "", "x"}));
  // Member names reach the host as written; the host decides about case.
  EXPECT_EQ(Run("m.price = 1\nr = M.price & M.PRICE"), "1");
  // Reading M.PRICE went through find and added nothing, so the one lower-case entry comes from
  // the assignment.
  EXPECT_EQ(master.cells.count("price"), 1u);
}

TEST_F(HostFixture, AMethodAndAnIndexedPropertyShareAName) {
  // As the member pre-scan of sheet scripts registers them: M.Price and M.Price[2].
  ClassInfo& cls = e.Class("TScanned");
  cls.Method("Price", 0, [](CallContext&) { return Value("whole"); });
  // Brackets select the indexed property, while the bare name and empty parentheses both reach the
  // method.
  cls.Property("Price", [](CallContext& c) { return Value("item" + c.Arg(0).ToString()); }, {}, true);
  int dummy = 0;
  e.BindObject("P", Value::Object(&dummy, &cls));
  EXPECT_EQ(Run("r = P.Price & \",\" & P.Price[2] & \",\" & P.Price()"), "whole,item2,whole");
}

TEST_F(HostFixture, MemberFaults) {
  EXPECT_EQ(Run("x = 1\nr = M.GetData(0)"), "runtime error 2: Wrong number of arguments for 'GetData': expected 3, got 1");
  EXPECT_EQ(Run("r = XLDefs.Nope"), "runtime error 1: Unknown member 'Nope' of TRVXLDefinitions");
  EXPECT_EQ(Run("r = XLDefs.Command(5, 5).Data"), "runtime error 1: no such command");
  EXPECT_EQ(Run("Set o = Nothing\nr = o.Data"), "runtime error 2: Object variable 'o' is Nothing (.Data)");
  EXPECT_EQ(Run("o = 5\nr = o.Data"), "runtime error 2: Object required 'o': found Integer before .Data");
  EXPECT_EQ(Run("w = TWriter.Create\nw.Text = 1"), "runtime error 2: Property 'Text' of TWriter is read-only");
}

TEST_F(HostFixture, ScriptOwnedObjectsLiveWhileReferenced) {
  EXPECT_EQ(Run("Set w = TWriter.Create\nw.Write \"a\"\nw.Write(1)\nr = w.Text"), "a1");
  EXPECT_EQ(writersAlive, 1);  // the global w still holds it
  EXPECT_EQ(Run("Sub S\n w = TWriter.Create()\n w.Write \"x\"\nEnd Sub\nS\nr = 1"), "1");
  EXPECT_EQ(writersAlive, 0);  // the new program dropped the old global, the local went with its routine
}

TEST_F(HostFixture, AssigningAHostObjectNameMakesAScriptVariable) {
  // The script's own variable hides the name from the script; the host's
  // object is not replaced.
  EXPECT_EQ(Run("Function T\n a = 1\n m = 2\n T = a + m\nEnd Function\nr = T() & M.Price"), "312.5");
  EXPECT_EQ(Run("M = 5\nr = M"), "5");
  EXPECT_EQ(Run("r = M.Price"), "12.5");
  e.DefineConstant("vtFull", Value(0));
  // The assignment inside S creates a local of that routine, so the constant still reads 0 outside
  // it.
  EXPECT_EQ(Run("Sub S\n vtFull = 2\nEnd Sub\nS\nr = vtFull"), "0");
}

TEST_F(HostFixture, FunctionsConstantsAndReplacingStandardOnes) {
  e.DefineFunction("Twice", 1, [](CallContext& c) { return Value(c.Arg(0).ToInt() * 2); });
  e.DefineFunction("Sum", 0, kAnyCount, [](CallContext& c) {
    std::int64_t s = 0;
    for (const Value& v : c.args) s += v.ToInt64();
    return Value::Int(s);
  });
  e.DefineEnum({{"taLeftJustify", 0}, {"taRightJustify", 1}, {"taCenter", 2}});
  e.DefineConstant("AppType", Value("RVEnterprise"));
  // The pieces are 8, 0 for the empty sum, 6, 2 for taCenter and the application name, joined
  // without separators.
  EXPECT_EQ(Run("r = Twice(4) & Sum() & Sum(1, 2, 3) & taCenter & AppType"), "806" "2RVEnterprise");
  // A host library may replace a standard function (here with a different argument count).
  e.DefineFunction("Mid", 3, [](CallContext& c) { return Value("host:" + c.Arg(0).ToString()); });
  EXPECT_EQ(Run("r = Mid(\"abc\", 1, 1)"), "host:abc");
  EXPECT_EQ(Run("r = Mid(\"abc\", 1)"), "compile error 1:Wrong number of arguments for 'Mid': expected 3, got 2");
  // Host errors stop the script at the calling line.
  e.DefineFunction("Refuse", 0, [](CallContext&) -> Value { throw std::runtime_error("Field X.0 not found."); });
  // Run catches only RuntimeError, so this also proves that the engine wraps the host's exception
  // and adds the calling line.
  EXPECT_EQ(Run("x = 1\n\nRefuse"), "runtime error 3: Field X.0 not found.");
}

// The engine writes straight into these locals, so they must outlive each run that uses them.
// Values are converted to the bound type: Handled = 1 becomes true, and text that is no number is
// refused for Row.
TEST_F(HostFixture, VariablesBoundByReference) {
  std::int32_t row = 2;
  double offset = 0.5;
  bool handled = false;
  std::string data = "in";
  Value any;
  e.BindVariable("Row", row);
  e.BindVariable("YOffset", offset);
  e.BindVariable("Handled", handled);
  e.BindVariable("szData", data);
  e.BindVariable("Anything", any);
  int reads = 0;
  // The getter runs on every read, so Counter + Counter is 1 + 2. The null setter makes the name
  // read-only.
  e.BindVariable("Counter", [&] { return Value(++reads); }, nullptr);
  EXPECT_EQ(Run("Sub Page0\n Row = Row + 1\n YOffset = YOffset * 3\n Handled = 1\n szData = szData & \"-out\"\n Anything = Array(1)\nEnd Sub\nPage0\nr = Row"),
            "3");
  EXPECT_EQ(row, 3);
  EXPECT_DOUBLE_EQ(offset, 1.5);
  EXPECT_TRUE(handled);
  EXPECT_EQ(data, "in-out");
  EXPECT_TRUE(any.IsArray());
  // The host changes a field between runs; the script sees it.
  row = 40;
  e.Run();
  EXPECT_EQ(row, 41);
  EXPECT_EQ(Run("r = Counter + Counter"), "3");
  EXPECT_EQ(Run("Counter = 1"), "runtime error 1: 'Counter' is read-only");
  EXPECT_EQ(Run("Row = \"x\""), "runtime error 1: Type mismatch: cannot convert \"x\" to a number");
}

TEST_F(HostFixture, NamesBoundAfterCompilingAreSeenByReads) {
  // An unknown object name is no compile error; it is looked up when the statement runs. That lets
  // the same compiled program fail first and succeed once the object is bound.
  e.SetSource("Function Rows()\n Rows = dgMaster.RowCount\nEnd Function\nr = Rows()\n");
  ASSERT_TRUE(e.Compile().empty());
  EXPECT_THROW(e.Run(), RuntimeError);  // dgMaster is not bound yet
  Grid other;
  other.rows = 7;
  e.BindObject("dgMaster", Value::Object(&other, e.FindClass("TRVDataGrid")));
  e.Run();
  EXPECT_EQ(e.GetVariable("r").ToInt(), 7);
  // Engine-kept variables set from the host between runs.
  e.DefineVariable("NUM_PRODUCTS", Value(3));
  e.SetSource("r = NUM_PRODUCTS * 2");
  e.Run();
  // The value set here must survive into the next run of the same source: 5 * 2 gives 10, where
  // the defined value would give 6.
  e.SetVariable("NUM_PRODUCTS", Value(5));
  e.Run();
  EXPECT_EQ(e.GetVariable("r").ToInt(), 10);
}

TEST_F(HostFixture, CallsWithoutParenthesesAndChains) {
  int rowsAdded = 0;
  ClassInfo& report = e.Class("TRVReport");
  report.Method("AddRow", 0, [&](CallContext&) { return Value(++rowsAdded); });
  report.Method("AddColumn", 4, [](CallContext& c) { return Value(c.Arg(0).ToString() + c.Arg(3).ToString()); });
  int dummy = 0;
  e.BindObject("Report", Value::Object(&dummy, &report));
  // AddRow runs in all three forms, also as a bare name inside an expression, so x is 3. AddColumn
  // joins its first and last arguments to "Price@".
  EXPECT_EQ(Run("Report.AddRow\nReport.AddRow()\nx = Report.AddRow\niCol = Report.AddColumn(\"Price\", 1.0, 1,\"@\")\nr = iCol & x"),
            "Price@3");
  EXPECT_EQ(rowsAdded, 3);
}

TEST_F(HostFixture, ARoutineMayShareItsNameWithAHostObject) {
  // The CSV import binds the line's fields as the object Data and runs the
  // script's own Sub Data for each line.
  e.BindObject("Data", Value::Object(&master, e.FindClass("TRVProductDataGrid")));
  e.SetSource("Dim seen\nSub Data\n seen = seen & Data.RowCount & \";\"\nEnd Sub\nSub Addresses\n Data\nEnd Sub\n");
  ASSERT_TRUE(e.Compile().empty());
  // Run by name and the bare statement in Addresses both reach the Sub, while Data.RowCount inside
  // it reaches the object. Each call appends "3;" to the global seen.
  e.Run("Data");
  e.Run("Addresses");
  EXPECT_EQ(e.GetVariable("seen").ToString(), "3;3;");
}

// The registered functions capture this, so the library must live as long as the engine can call
// them; it is therefore handed over as a shared pointer.
struct Globals final : Library {
  std::map<std::string, Value> store;
  void Register(Engine& e) override {
    e.DefineFunction("SetGlobal", 2, [this](CallContext& c) {
      store[c.Arg(0).ToString()] = c.Arg(1);
      return Value();
    });
    e.DefineFunction("GetGlobal", 1, [this](CallContext& c) {
      auto it = store.find(c.Arg(0).ToString());
      // A missing key gives an empty value, which counts as 0 in an addition. The first run
      // therefore stores 1 and the second 2.
      return it == store.end() ? Value() : it->second;
    });
  }
};

TEST(Libraries, KeepTheirStateAcrossRuns) {
  Engine e;
  e.AddLibrary(std::make_shared<Globals>());
  e.SetSource("SetGlobal \"n\", GetGlobal(\"n\") + 1\nr = GetGlobal(\"n\")");
  e.Run();
  e.Run();
  EXPECT_EQ(e.GetVariable("r").ToInt(), 2);
}

}  // namespace
}  // namespace rv::script
