/*
 * Binds the calculator's own objects to a script engine: Excel commands, field links, rates,
 * grids, addresses and the quote header, with a few global functions. Register sets up the grid
 * class tree and then runs one helper per group. Functions that depend on the host or on
 * UseAltData hold a reference to the library and look at both at the time of the call, so the
 * library must outlive the scripts. Wrong use mostly ends in a ScriptFault, while rate look-ups
 * answer a default instead.
 */
#include "sheets/calc/RVCalcLibrary.h"

#include <QImage>

#include <filesystem>

#include "core/base/Guid.h"
#include "core/base/NumberUtils.h"
#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "core/data/Addresses.h"
#include "core/data/CategoryDataGrid.h"
#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/QuoteInfo.h"
#include "core/pictures/Pictures.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"
#include "platform/text/PathGuard.h"
#include "sheets/calc/NorvScriptLibrary.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/controls/RVControlInterfaces.h"
#include "sheets/controls/RVConversions.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/RVRateList.h"
#include "sheets/definitions/RVXLCommands.h"

namespace rv {

using script::CallContext;
using script::ClassInfo;
using script::ScriptFault;
using script::Value;

namespace {

// TNorvScriptLibrary adds the list's members under this same name, so both texts must agree for
// CreateStringList and FreeStringList to work on one class.
constexpr const char* kStringListClass = "TStringList";

std::string Text(const CallContext& c, std::size_t i) { return c.Arg(i).ToString(c.engine.Formats()); }

// Lets functions that need settings work without a host, on the headless defaults.
const SheetEnvironment& EnvironmentOf(ICalculationHost* host) {
  return host ? host->CalcEnvironment() : SheetEnvironment::Headless();
}

// ---- XLDefs -----------------------------------------------------------------

// What Command answers for a page or command that does not exist: its Data
// reads as no value and takes no writes, so a page routine that asks for
// a command the sheet lacks goes on.  Never written, so one serves every
// engine.
TRVXLCommand& MissingCommand() {
  // One shared object whose address is the mark: the Data property compares addresses to tell it
  // from a real command.
  static TRVXLCellCommand missing;
  return missing;
}

void RegisterExcel(script::Engine& e) {
  ClassInfo& command = e.Class(kXLCommandClass);
  e.Class(kXLDefinitionsClass).Method("Command", 2, [&command](CallContext& c) {
    const TRVXLDefinitions& defs = c.Self<TRVXLDefinitions>();
    const int pageIndex = c.Arg(0).ToInt(), commandIndex = c.Arg(1).ToInt();
    TRVXLCommand* found = &MissingCommand();
    // Both indexes count from 0 and are tested before use; one out of range leaves found at the
    // missing command.
    if (pageIndex >= 0 && pageIndex < defs.GetPageCount()) {
      const TRVXLPage& page = defs.GetPage(pageIndex);
      if (commandIndex >= 0 && commandIndex < page.GetCommandCount()) found = &page.GetCommand(commandIndex);
    }
    return Value::Object(found, &command);
  });
  command.Property(
      "Data",
      [](CallContext& c) {
        TRVXLCommand& cmd = c.Self<TRVXLCommand>();
        // Tested by address and not by content, as a real command may have empty Data too and must
        // then read as a text.
        return &cmd == &MissingCommand() ? Value() : Value(cmd.Data);
      },
      [](CallContext& c, const Value& v) {
        TRVXLCommand& cmd = c.Self<TRVXLCommand>();
        // The write is dropped silently. Storing it would change the object shared by all engines.
        if (&cmd == &MissingCommand()) return;
        // A translation reading NULL meets the language's Null before the
        // Excel output's constant of that text; both mean the text "NULL",
        // which leaves the command's target alone.
        cmd.Data = v.IsNull() ? std::string("NULL") : v.ToString(c.engine.Formats());
      });
}

// ---- global functions -------------------------------------------------------

std::string TryDateToStr(const std::string& text, const SheetEnvironment& env, const script::FormatSettings& fs) {
  // Reads the text as a number, the date's day count, and shows it in the environment's display
  // format. A text that is no number, or a format that yields nothing, gives the text back
  // unchanged.
  try {
    const std::string shown = FormatDateTime(env.DisplayDateFormat, Norv_StrToFloat(text, fs), fs);
    return shown.empty() ? text : shown;
  } catch (const std::exception&) {
    return text;
  }
}

// The JPEG the packed value holds (or the file its header names in the
// sheet's picture folder), recompressed at quality unless quality < 1.
// Nothing is written when no picture loads; the file name is taken only
// inside the host's folder.
void SavePictureAsJpeg(ICalculationHost* host, const std::string& packed, const std::string& fileName, int quality) {
  const std::string folder = host ? host->CalcPictureFolder() : std::string();
  // A missing host leaves folder empty as well, so both cases stop the script here.
  if (folder.empty()) throw ScriptFault("SavePictureAsJpeg: this script has no folder to save pictures in");
  std::string target;
  try {
    // The target is settled before the picture is loaded, so a refused file name is reported even
    // when the value holds no picture.
    target = ResolveInside(folder, fileName);
  } catch (const EPathRefused&) {
    throw ScriptFault("SavePictureAsJpeg: the file name '" + fileName + "' leads outside the output folder");
  }
  const SheetEnvironment& env = EnvironmentOf(host);
  std::string jpeg;
  try {
    LoadJPEGFromPackedData(packed, jpeg, env.PictureFolder, env.PictureDatabase);
  } catch (const std::exception&) {
    return;  // a value that holds no picture saves nothing
  }
  if (jpeg.empty()) return;
  // Below 1 the loaded bytes are written as they are, without the loss of a second compression.
  // Otherwise the picture is decoded and encoded anew, with values above 100 taken as 100; bytes
  // that do not decode write nothing.
  if (quality >= 1) {
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()), static_cast<int>(jpeg.size()), "JPEG"))
      return;
    jpeg = EncodeJPEG(image, quality > 100 ? 100 : quality);
  }
  std::error_code ec;
  // The file name may lead into a subfolder that is not there yet. An error lands in ec and is not
  // raised here, which leaves it to the write below.
  std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ec);
  WriteFileAtomic(target, jpeg);
}

bool PicInStr(const std::string& text) {
  if (Trim(text).empty()) return false;
  try {
    TRVPictureInfo info;
    // Both tests must hold: the text was read with result 2000, and the search for the picture
    // ended in a step other than kPictureNotFound.
    return info.LoadFromString(text) == 2000 && info.FoundStep != kPictureNotFound;
  } catch (const std::exception&) {
    return false;
  }
}

// Frees a grid or string list the script made; refuses what the host
// holds and what is already freed, so that nothing in use is freed.
void FreeScriptObject(CallContext& c, const ClassInfo& cls, const char* function) {
  const Value& v = c.Arg(0);
  // RawObject is asked for only when the value is an object, so other kinds give nullptr and the
  // first fault below.
  script::ObjBox* box = v.IsObject() ? v.RawObject() : nullptr;
  if (!box || box->isClass) throw ScriptFault(std::string(function) + " expects an object as its argument");
  // An earlier free left cls empty. This must come before the next test, which reads through cls.
  if (!box->cls) throw ScriptFault(std::string(function) + ": the object is already freed");
  // IsA also accepts classes below cls, so FreeDataGrid would take a script-owned grid of a
  // derived class.
  if (!box->cls->IsA(&cls)) throw ScriptFault(std::string(function) + " expects a " + cls.Name() + ", not a " + box->cls->Name());
  // Objects made with Value::Owned carry an owner. One bound with Value::Object, as Command does
  // for a host's command, is refused here.
  if (!box->owner) throw ScriptFault(std::string(function) + ": the object belongs to the program, not to the script");
  // Every copy of the reference shares the box: all of them now answer
  // "no members" instead of reaching freed memory.
  box->cls = nullptr;
  box->ptr = nullptr;
  // Dropped last, when the box no longer points at the object, so no copy of the value can reach
  // it while it is destroyed.
  box->owner.reset();
}

// The lambdas take lib by reference, so a Host set after registration is still seen.
void RegisterGlobals(script::Engine& e, TRVCalcLibrary& lib) {
  e.DefineFunction("ConvertUnits", 2, [](CallContext& c) { return Value(ConvertUnits(Text(c, 0), Text(c, 1))); });
  e.DefineFunction("SetUseAltData", 1, [&lib](CallContext& c) {
    // Takes effect for reads and writes of a link list's Data that follow in the script.
    lib.UseAltData = c.Arg(0).ToBool();
    return Value();
  });
  e.DefineFunction("TryDateToStr", 1, [&lib](CallContext& c) {
    return Value(TryDateToStr(Text(c, 0), EnvironmentOf(lib.Host), c.engine.Formats()));
  });
  e.DefineFunction("SavePictureAsJpeg", 3, [&lib](CallContext& c) {
    SavePictureAsJpeg(lib.Host, Text(c, 0), Text(c, 1), c.Arg(2).ToInt());
    return Value();
  });
  e.DefineFunction("CountItemsInStr", 2, [](CallContext& c) {
    // Only the first character of the delimiter is used: "; " counts as ';'.
    const std::string delimiter = Text(c, 1);
    // Without a delimiter there is nothing to count.
    return Value(delimiter.empty() ? 0 : Norv_CountItemsInStr(Text(c, 0), delimiter[0]));
  });
  e.DefineFunction("PicInStr", 1, [](CallContext& c) { return Value(PicInStr(Text(c, 0))); });
}

// ---- link lists -------------------------------------------------------------

TRVLink& FirstLink(const TRVLinkList& list, std::string_view member) {
  // Stands in front of the access to link 0, so a field without links gives a message that names
  // the member.
  if (list.Count() == 0) throw ScriptFault("TRVLinkList." + std::string(member) + ": the field has no links");
  return *list.GetLink(0);
}

void RegisterLinks(script::Engine& e, TRVCalcLibrary& lib) {
  e.Class(kControlLinkListClass).Method("XMLTag", 1, [](CallContext& c) {
    return Value(c.Self<TRVControlLinkList>().FindLink(Text(c, 0), 0)->XMLTagName);
  });
  e.Class(kLinkListClass)
      .Property(
          "Data",
          [&lib](CallContext& c) {
            const TRVLink& first = FirstLink(c.Self<TRVLinkList>(), "Data");
            // Reading answers from the first link alone; with UseAltData it takes that link's
            // master data instead of its data string.
            return Value(lib.UseAltData ? first.MasterData() : first.GetDataString());
          },
          [&lib](CallContext& c, const Value& v) {
            TRVLinkList& list = c.Self<TRVLinkList>();
            // Called for its fault alone: writing to a field without links stops the script just
            // as reading does.
            FirstLink(list, "Data");
            const std::string text = v.ToString(c.engine.Formats());
            // Writing goes through the list and not the first link; the flag chooses the same kind
            // of data as in the read above.
            if (lib.UseAltData) list.SetMasterData(text);
            else list.SetData(text);
          })
      .Method("FormatData", 1, [](CallContext& c) {
        const TRVLink& first = FirstLink(c.Self<TRVLinkList>(), "FormatData");
        std::string text = Text(c, 0);
        // The cast gives nullptr when the link has no control or one that is no edit, and the text
        // then comes back as passed.
        if (auto* edit = dynamic_cast<IRvcEditInterface*>(first.Control())) {
          std::string shown;
          edit->FormatData(text, shown);
          text = std::move(shown);
        }
        return Value(text);
      });
}

// ---- FixedRates -------------------------------------------------------------

// The node Rate and Text read: by Name when abbr is "EmptyParam", else by
// abbr and then, with a name, that node's direct child of that name.
TRVInternalRateNode* FindRate(const TRVInternalRateList& rates, const std::string& section, const std::string& abbr,
                              const std::string& name) {
  TRVRateSection* s = rates.FindSection(section);
  if (!s) return nullptr;
  // With "EmptyParam" the name is searched in the section. With abbr "A" and an empty name the
  // answer is A's own node; with abbr "A" and name "B" it is A's direct child B, or nullptr when A
  // has no such child.
  if (SameText(abbr, "EmptyParam")) return s->FindByName(name);
  TRVInternalRateNode* node = s->FindByAbbr(abbr);
  if (!node || name.empty()) return node;
  // The first child of that name wins; deeper levels are not searched.
  for (int i = 0; i < node->ChildCount(); ++i) {
    TRVInternalRateNode* child = node->GetRate(i);
    if (child && SameText(child->Name, name)) return child;
  }
  return nullptr;
}

// Rate look-ups answer 0 or '' whatever goes wrong, as sheet scripts
// expect; in debug mode the failure is traced.
template <class F>
Value RateAnswer(TRVCalcLibrary& lib, CallContext& c, const Value& none, F f) {
  try {
    // Taking the receiver and converting the arguments inside f both happen within the try, so a
    // std::exception from either also ends in the default answer.
    return f(c.Self<TRVInternalRateList>());
  } catch (const std::exception& ex) {
    // Tracing needs both a host to write to and the Debug flag of its environment.
    if (lib.Host && EnvironmentOf(lib.Host).Debug)
      lib.Host->TraceNote("FixedRates." + std::string(c.member) + ": " + ex.what());
    return none;
  }
}

void RegisterRates(script::Engine& e, TRVCalcLibrary& lib) {
  ClassInfo& rates = e.Class(kRateListClass);
  // The defaults are copied into the lambdas: Rate falls back to a number so that a calculation
  // can go on, the other members to an empty text.
  const Value zero(0.0), empty{std::string()};
  rates.Method("Title", 1, [&lib, empty](CallContext& c) {
    return RateAnswer(lib, c, empty, [&](TRVInternalRateList& r) {
      TRVRateSection* s = r.FindSection(Text(c, 0));
      // Title answers the section's Date field, or an empty text for an unknown section.
      return Value(s ? s->Date : std::string());
    });
  });
  rates.Method("Rate", 3, [&lib, zero](CallContext& c) {
    return RateAnswer(lib, c, zero, [&](TRVInternalRateList& r) {
      TRVInternalRateNode* node = FindRate(r, Text(c, 0), Text(c, 1), Text(c, 2));
      return Value(node ? node->AsFloat() : 0.0);
    });
  });
  rates.Method("Text", 3, [&lib, empty](CallContext& c) {
    return RateAnswer(lib, c, empty, [&](TRVInternalRateList& r) {
      TRVInternalRateNode* node = FindRate(r, Text(c, 0), Text(c, 1), Text(c, 2));
      return Value(node ? node->Text : std::string());
    });
  });
  // FullName goes from abbreviation to name, and Abbr below goes the other way. Both search in one
  // section and give an empty text when section or node is missing.
  rates.Method("FullName", 2, [&lib, empty](CallContext& c) {
    return RateAnswer(lib, c, empty, [&](TRVInternalRateList& r) {
      TRVRateSection* s = r.FindSection(Text(c, 0));
      TRVInternalRateNode* node = s ? s->FindByAbbr(Text(c, 1)) : nullptr;
      return Value(node ? node->Name : std::string());
    });
  });
  rates.Method("Abbr", 2, [&lib, empty](CallContext& c) {
    return RateAnswer(lib, c, empty, [&](TRVInternalRateList& r) {
      TRVRateSection* s = r.FindSection(Text(c, 0));
      TRVInternalRateNode* node = s ? s->FindByName(Text(c, 1)) : nullptr;
      return Value(node ? node->Abbr : std::string());
    });
  });
}

// ---- grids ------------------------------------------------------------------

std::vector<std::string> CustomIndexNames(const Value& names) {
  const script::ArrBuf* a = names.IsArray() ? names.RawArray() : nullptr;
  // Accepts arrays of one dimension only; upper has one entry per dimension.
  if (!a || a->upper.size() != 1)
    throw ScriptFault("RVReportLib.SortOnCustomIndex function expects second argument as a variant vector");
  std::vector<std::string> out;
  for (const Value& item : a->items) {
    // Items are not converted, so a number among the names is a fault. It comes before the grid is
    // touched, and the order of the rows stays as it was.
    if (!item.IsString()) throw ScriptFault("Illegal argument to RVReportLib.SortOnCustomIndex function");
    out.push_back(item.RawString());
  }
  return out;
}

void RegisterGrids(script::Engine& e) {
  ClassInfo& grid = e.Class(kDataGridClass);
  grid.Method("GetData", 3, [](CallContext& c) {
    // The script's argument order differs from the C++ one: its first argument goes behind the
    // field name, which is its second.
    return Value(c.Self<TRVDataGrid>().GetData("*", Text(c, 1), c.Arg(0).ToInt(), c.Arg(2).ToInt()));
  });
  grid.Method("SetData", 4, [](CallContext& c) {
    TRVDataGrid& g = c.Self<TRVDataGrid>();
    const std::string field = Text(c, 1);
    // The column is looked up first so that an unknown field ends in a fault that names it, and no
    // negative column reaches SetDataInCol.
    const int col = g.IndexOfColumn("*", field);
    if (col < 0) throw ScriptFault("SetData: the grid has no column " + field + " (list index out of bounds)");
    g.SetDataInCol(col, c.Arg(0).ToInt(), Text(c, 3), c.Arg(2).ToInt());
    return Value();
  });
  grid.Method("GetDataInCol", 3, [](CallContext& c) {
    // The first two arguments change places on the way to the C++ call.
    return Value(c.Self<TRVDataGrid>().GetDataInCol(c.Arg(1).ToInt(), c.Arg(0).ToInt(), c.Arg(2).ToInt()));
  });
  grid.Method("RowCount", 0, [](CallContext& c) { return Value(c.Self<TRVDataGrid>().RowCount()); });
  grid.Method("ColumnCount", 0, [](CallContext& c) { return Value(c.Self<TRVDataGrid>().ColumnCount()); });
  grid.Method("NumItemsInString", 1,
              [](CallContext& c) { return Value(TRVDataGrid::NumItemsInString(Text(c, 0))); });
  grid.Method("StrInPosition", 2, [](CallContext& c) {
    return Value(c.Self<TRVDataGrid>().StrInPosition(Text(c, 0), c.Arg(1).ToInt()));
  });
  grid.Method("GetCategoryName", 1, [](CallContext& c) {
    // The member is registered on the base grid class, so a script may call it on other grids as
    // well. Those, a text that is no GUID and an unknown category all give an empty text.
    auto* categories = dynamic_cast<TRVCategoryDataGrid*>(&c.Self<TRVDataGrid>());
    TGUID id;
    if (!categories || !TryStringToGUID(Trim(Text(c, 0)), id)) return Value(std::string());
    const int row = categories->FindCategory(id);
    return Value(row < 0 ? std::string() : categories->GetCategoryName(row));
  });
  grid.Method("SortByCustomIndex", 1, [](CallContext& c) {
    // The names are checked and copied in full before the sort begins.
    c.Self<TRVDataGrid>().SortByCustomIndex(CustomIndexNames(c.Arg(0)));
    return Value();
  });

  // Scripts write M.ModelNumber for the product's field, so without a row
  // these read the field as every other member name does.
  ClassInfo& product = e.Class(kProductGridClass);
  // Makes one handler for ModelNumber and DashCode, with read as the routine for the row form.
  // M.ModelNumber has no arguments and goes to the class's dynamic handler, while M.ModelNumber(3)
  // calls GetModelNumber(3).
  auto keyOf = [&product](std::string (*read)(TRVProductDataGrid&, int)) {
    return [&product, read](CallContext& c) {
      // Dynamic is asked at the call, so a handler put on the class after registration counts too.
      // Without one, the bare name is a fault.
      if (c.args.empty() && product.Dynamic()) return product.Dynamic()->fn(c);
      if (c.args.empty()) throw ScriptFault(std::string(c.member) + " expects a row");
      return Value(read(c.Self<TRVProductDataGrid>(), c.Arg(0).ToInt()));
    };
  };
  product.Method("ModelNumber", 0, 1,
                 keyOf([](TRVProductDataGrid& g, int row) { return g.GetModelNumber(row); }));
  product.Method("DashCode", 0, 1, keyOf([](TRVProductDataGrid& g, int row) { return g.GetDashCode(row); }));
  // The row is required here. Model number "M1" with dash code "D2" gives "M1 (D2)".
  product.Method("ModelDash", 1, [](CallContext& c) {
    TRVProductDataGrid& g = c.Self<TRVProductDataGrid>();
    const int row = c.Arg(0).ToInt();
    return Value(g.GetModelNumber(row) + " (" + g.GetDashCode(row) + ")");
  });
}

// ---- addresses and the header -------------------------------------------------

void RegisterAddressesAndHeader(script::Engine& e) {
  e.Class(kAddressListClass).Method("GetValueByName", 2, [](CallContext& c) {
    const std::string field = Trim(Text(c, 0)), idText = Trim(Text(c, 1));
    // Tested before the GUID is parsed, so a blank ID gives an empty text and only a filled one
    // that is no GUID stops the script.
    if (field.empty() || idText.empty()) return Value(std::string());
    TGUID id;
    if (!TryStringToGUID(idText, id)) throw ScriptFault("GetValueByName: '" + idText + "' is not a valid GUID");
    const TRVAddressList& list = c.Self<TRVAddressList>();
    const int index = list.IndexOfID(id);
    // An ID that is not in the list is no error and reads as an empty text.
    return Value(index < 0 ? std::string() : list.GetItem(index)->GetFieldValueByName(field));
  });
  e.Class(kQuoteInfoClass)
      .Method("Title", 0,
              [](CallContext& c) {
                const TRVQuoteInfo& q = c.Self<TRVQuoteInfo>();
                return Value(q.Company + " : " + q.Name);
              })
      .Method("MainTable", 0, [](CallContext& c) { return Value(c.Self<TRVQuoteInfo>().MainTable); });
}

// What these functions create carries an owner, which is what FreeScriptObject asks for. Freeing
// is optional for a script, since the object also goes with its last reference.
void RegisterScratchObjects(script::Engine& e) {
  ClassInfo& grid = e.Class(kDataGridClass);
  ClassInfo& strings = e.Class(kStringListClass);
  e.DefineFunction("CreateDataGrid", 0,
                   [&grid](CallContext&) { return Value::Owned(std::make_shared<TRVDataGrid>(), &grid); });
  e.DefineFunction("FreeDataGrid", 1, [&grid](CallContext& c) {
    FreeScriptObject(c, grid, "FreeDataGrid");
    return Value();
  });
  // The list gets its members from TNorvScriptLibrary, so that library must be registered on the
  // same engine.
  e.DefineFunction("CreateStringList", 0, [](CallContext& c) { return NewScriptStringList(c.engine); });
  e.DefineFunction("FreeStringList", 1, [&strings](CallContext& c) {
    FreeScriptObject(c, strings, "FreeStringList");
    return Value();
  });
}

}  // namespace

void TRVCalcLibrary::Register(script::Engine& engine) {
  // A script run after registration starts on the ordinary data until it calls SetUseAltData
  // itself.
  UseAltData = false;
  // The grid classes first, so that members registered on a parent apply
  // to the grids below it.
  ClassInfo& grid = engine.Class(kDataGridClass);
  ClassInfo& product = engine.Class(kProductGridClass);
  // UpcastOf turns the object's pointer into one to the parent type, so members registered on the
  // parent receive a pointer they can use.
  product.Inherits(grid, &script::UpcastOf<TRVProductDataGrid, TRVDataGrid>);
  engine.Class(kSourceGridClass)
      .Inherits(product, &script::UpcastOf<TRVProductTransferSourceDataGrid, TRVProductDataGrid>);
  engine.Class(kCategoryGridClass).Inherits(grid, &script::UpcastOf<TRVCategoryDataGrid, TRVDataGrid>);

  // The helpers look classes up by name on this same engine, and so add their members to the grid
  // classes linked above.
  RegisterExcel(engine);
  RegisterGlobals(engine, *this);
  RegisterLinks(engine, *this);
  RegisterRates(engine, *this);
  RegisterGrids(engine);
  RegisterAddressesAndHeader(engine);
  RegisterScratchObjects(engine);
}

TRVDataGrid& DataGridArgument(script::CallContext& c, std::size_t index, const char* routine) {
  const script::Value& v = c.Arg(index);
  const script::ClassInfo* gridClass = &c.engine.Class(kDataGridClass);
  const script::ClassInfo* cls = v.ObjectClass();
  // Refuses values that are no object, objects without a class and classes outside the grid tree.
  // The IsA test also ensures that the loop below meets gridClass before it runs out of parents.
  if (!v.ObjectPtr() || !cls || !cls->IsA(gridClass))
    throw script::ScriptFault(std::string(routine) + ": argument " + std::to_string(index + 1) + " is not a data grid");
  // Counts the steps up to the base grid: 0 for a plain grid, 1 for a product or category grid, 2
  // for a transfer source grid.
  int depth = 0;
  for (const script::ClassInfo* p = cls; p != gridClass; p = p->Parent()) ++depth;
  // The pointer has lost its type, so it must be moved up step by step to the base before the
  // cast. Casting the derived object's address directly would be wrong wherever the base lies at
  // another address.
  return *static_cast<TRVDataGrid*>(cls->UpcastBy(v.ObjectPtr(), depth));
}

}  // namespace rv
