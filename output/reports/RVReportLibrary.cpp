/*
 * Exposes a report to scripts by registering methods on its script class, together with the
 * constants those methods take. Each method is a small lambda that reads its arguments from the
 * call context, checks those that will be cast or used as an index here, and forwards to the
 * report object the script called. Bad values end in a ScriptFault that reaches the script engine.
 * The options dialog is a separate, process-wide function that has to be installed before
 * ShowOptionsDlg can display anything.
 */
#include "output/reports/RVReportLibrary.h"

#include <string>
#include <utility>

#include "core/base/TextTrim.h"
#include "core/data/DataGrid.h"
#include "core/settings/TaskParams.h"
#include "output/reports/RVBasicReports.h"
#include "output/reports/RVScriptableReports.h"
#include "sheets/calc/RVCalcLibrary.h"
#include "sheets/controls/RVLinkList.h"

namespace rv {

using script::CallContext;
using script::ClassInfo;
using script::Value;

namespace {

TReportOptionsDialog& InstalledDialog() {
  // Created on first use, so it can be set from another file's start-up code whatever the
  // initialization order. It starts out as an empty function, which tests as false.
  static TReportOptionsDialog dialog;
  return dialog;
}

TRVReport& Report(CallContext& c) { return c.Self<TRVReport>(); }
std::string Text(CallContext& c, std::size_t i) { return c.Arg(i).ToString(); }
int Int(CallContext& c, std::size_t i) { return c.Arg(i).ToInt(); }

unsigned char Byte(CallContext& c, std::size_t i) {
  const int v = c.Arg(i).ToInt();
  // Checked before narrowing, since 256 would otherwise wrap to 0 and quietly give another colour.
  // The message names SetRowColor, so another method using this helper would report the wrong
  // name.
  if (v < 0 || v > 255) throw script::ScriptFault("SetRowColor: " + std::to_string(v) + " is not a colour byte (0-255)");
  return static_cast<unsigned char>(v);
}

// The link a script passed to SetColumnLink: the first link of a field's
// list (RVForm.Link), or none for Nothing and 0.
TRVLink* LinkArgument(CallContext& c, std::size_t i) {
  const Value& v = c.Arg(i);
  if (v.IsNothing() || (v.IsNumeric() && v.ToInt() == 0)) return nullptr;
  const ClassInfo* listClass = c.engine.FindClass(kLinkListClass);
  // The class has to match before the cast below, because static_cast does not check what the
  // object pointer really refers to.
  if (!v.ObjectPtr() || !listClass || v.ObjectClass() != listClass)
    throw script::ScriptFault("SetColumnLink: argument 2 is not a sheet link");
  const auto* list = static_cast<const TRVLinkList*>(v.ObjectPtr());
  // An empty list counts as no link, the same as passing Nothing.
  return list->Count() > 0 ? list->GetLink(0) : nullptr;
}

TTaskParamList* TaskParamsOf(TRVReport& report) {
  // Only a scriptable report carries task parameters. For other reports this is null, and the
  // callers answer 0 or an empty string instead of failing.
  auto* scriptable = dynamic_cast<TRVScriptableReport*>(&report);
  return scriptable ? &scriptable->TaskParams : nullptr;
}

Value None() { return Value(); }

// The number after each name matches the count of arguments its lambda reads, so the two have to
// change together. Methods without a result return the empty value from None.
void RegisterFilling(ClassInfo& cls) {
  cls.Method("AddColumn", 4, [](CallContext& c) {
        const int alignment = Int(c, 2);
        // The range is tested before the cast, so no number outside the three alignments reaches
        // the report as a TAlignment.
        if (alignment < 0 || alignment > 2)
          throw script::ScriptFault("AddColumn: " + std::to_string(alignment) + " is not an alignment");
        return Value(static_cast<std::int32_t>(
            Report(c).AddColumn(Text(c, 0), c.Arg(1).ToDouble(), static_cast<TAlignment>(alignment), Text(c, 3))));
      })
      .Method("AddRow", 0, [](CallContext& c) { return Value(static_cast<std::int32_t>(Report(c).AddRow())); })
      .Method("MergeCells", 4,
              [](CallContext& c) {
                Report(c).MergeCells(Int(c, 0), Int(c, 1), Int(c, 2), Int(c, 3));
                return None();
              })
      .Method("SetDataByIndex", 2,
              [](CallContext& c) {
                Report(c).SetDataByIndex(Int(c, 0), Text(c, 1));
                return None();
              })
      .Method("SetDataByName", 2,
              [](CallContext& c) {
                Report(c).SetDataByName(Text(c, 0), Text(c, 1));
                return None();
              })
      .Method("AddReportText", 6,
              [](CallContext& c) {
                const int section = Int(c, 0);
                // The test relies on rsTitle being the lowest and rsFooter the highest section
                // value; a section added outside that range would be refused.
                if (section < rsTitle || section > rsFooter)
                  throw script::ScriptFault("AddReportText: " + std::to_string(section) + " is not a text section");
                return Value(static_cast<std::int32_t>(
                    Report(c).AddReportText(static_cast<TRVReportTextSection>(section), Text(c, 1), Int(c, 2),
                                            Text(c, 3), Int(c, 4), static_cast<unsigned>(Int(c, 5)))));
              })
      .Method("NewPage", 2,
              [](CallContext& c) {
                Report(c).NewPage(Text(c, 0), Int(c, 1));
                return None();
              })
      .Method("SetReportTextString", 3,
              [](CallContext& c) {
                Report(c).SetReportTextString(Int(c, 0), Text(c, 1), Int(c, 2));
                return None();
              })
      .Method("RowCount", 0, [](CallContext& c) { return Value(static_cast<std::int32_t>(Report(c).RowCount())); })
      .Method("SetRowColor", 3,
              [](CallContext& c) {
                Report(c).SetRowColor(Byte(c, 0), Byte(c, 1), Byte(c, 2));
                return None();
              })
      .Method("DeleteBlankColumns", 0,
              [](CallContext& c) {
                Report(c).DeleteBlankColumns();
                return None();
              })
      .Method("SetColumnLink", 2,
              [](CallContext& c) {
                Report(c).SetColumnLink(Int(c, 0), LinkArgument(c, 1));
                return None();
              })
      .Method("FormatColumnData", 2,
              [](CallContext& c) {
                const int column = Int(c, 0);
                // With three columns, 0 to 2 pass while -1 and 3 raise a fault, so the report is
                // never asked to format a column it does not have.
                if (column < 0 || column >= static_cast<int>(Report(c).Columns.size()))
                  throw script::ScriptFault("FormatColumnData: there is no column " + std::to_string(column));
                // Formats with the running engine's own format settings, whereas the layout code
                // calls the same method without any.
                return Value(Report(c).FormatColumnData(column, Text(c, 1), c.engine.Formats()));
              })
      .Method("IndexOfColumn", 1,
              [](CallContext& c) { return Value(static_cast<std::int32_t>(Report(c).IndexOfColumn(Text(c, 0)))); })
      .Method("EnableColumn", 2,
              [](CallContext& c) {
                Report(c).EnableColumn(Int(c, 0), c.Arg(1).ToBool());
                return None();
              })
      .Method("UpdateProgress", 2, [](CallContext& c) {
        Report(c).UpdateProgress(Text(c, 0), c.Arg(1).ToDouble());
        return None();
      });
}

void RegisterServices(ClassInfo& cls) {
  cls.Method("RunQuery", 2,
             [](CallContext& c) {
               Report(c).RunQuery(Text(c, 0), DataGridArgument(c, 1, "RunQuery"));
               return None();
             })
      .Method("GetStdFields", 2,
              [](CallContext& c) {
                TRVDataGrid& data = DataGridArgument(c, 0, "GetStdFields");
                Report(c).GetStdFields(data, DataGridArgument(c, 1, "GetStdFields"));
                return None();
              })
      .Method("ShowOptionsDlg", 2,
              [](CallContext& c) {
                TTaskParamList* params = TaskParamsOf(Report(c));
                // Without task parameters the answer is 0, the same as when there is no dialog to
                // show, so a script cannot tell these cases apart.
                return Value(static_cast<std::int32_t>(params ? ShowReportOptionsDialog(*params, Int(c, 0), Int(c, 1))
                                                              : 0));
              })
      .Method("GetTaskParam", 1, [](CallContext& c) {
        const TTaskParamList* params = TaskParamsOf(Report(c));
        const TTaskParam* param = params ? params->Find(Text(c, 0)) : nullptr;
        // An unknown name gives an empty string, so to a script a missing parameter looks like one
        // with an empty value.
        return Value(param ? param->Value : std::string());
      });
}

}  // namespace

void TRVReportLibrary::Register(script::Engine& e) {
  ClassInfo& cls = e.Class(kReportClass);
  RegisterFilling(cls);
  RegisterServices(cls);
  // AddColumn casts these numbers straight to TAlignment, so they must stay equal to that enum's
  // values.
  e.DefineEnum({{"taLeftJustify", 0}, {"taRightJustify", 1}, {"taCenter", 2}});
  e.DefineEnum({{"rsTitle", rsTitle}, {"rsHeader", rsHeader}, {"rsFooter", rsFooter}});
  // The font style values are separate bits, so a script can add them up: bold and underline make
  // 1 + 4 = 5.
  for (const auto& [name, value] :
       {std::pair<const char*, int>{"fsNormal", 0}, {"fsBold", 1}, {"fsItalic", 2}, {"fsUnderline", 4},
        {"fsStrikeOut", 8}, {"DT_LEFT", DT_LEFT}, {"DT_CENTER", DT_CENTER}, {"DT_RIGHT", DT_RIGHT},
        {"DT_TOP", DT_TOP}, {"DT_VCENTER", DT_VCENTER}, {"DT_BOTTOM", DT_BOTTOM}})
    e.DefineConstant(name, Value(static_cast<std::int32_t>(value)));
}

// Replaces the dialog installed before; passing an empty function removes it, and reports then
// answer 0 again.
void SetReportOptionsDialog(TReportOptionsDialog dialog) { InstalledDialog() = std::move(dialog); }

int ShowReportOptionsDialog(TTaskParamList& params, int width, int height) {
  bool blank = true;
  // Lines that are empty after trimming do not count, so a parameter list holding only blank GUI
  // lines opens no dialog.
  for (const std::string& line : params.GUILines)
    if (!Trim(line).empty()) blank = false;
  if (blank || !InstalledDialog()) return 0;
  return InstalledDialog()(params, width, height);
}

}  // namespace rv
