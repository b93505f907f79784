// Writing one command's Data into the current worksheet, the shapes that
// name controls, list lookups and pictures fitted into cell ranges.
#include <algorithm>
#include <cmath>

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/pictures/Pictures.h"
#include "output/excel/ExcelExporter.h"
#include "platform/excel/ExcelError.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Continues the search behind the inserted text, so a replacement that contains from is not
// replaced again. from must not be empty: it would match at every position and the loop would not
// end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// Data as a cell receives it: character 254 stands for an apostrophe and
// CR LF becomes LF.
std::string CellText(const std::string& data) {
  std::string out = ReplaceAll(data, "\r\n", "\n");
  std::replace(out.begin(), out.end(), '\xFE', '\'');
  return out;
}

// One Basic string literal: "..." with "" for a quote inside.  Only such a
// translation is a formula the sheet's designer wrote.
bool IsStringLiteral(const std::string& translation) {
  const std::string t = Trim(translation);
  if (t.size() < 2 || t.front() != '"' || t.back() != '"') return false;
  // A quote inside counts only as half of a pair, and the closing quote may not serve as the
  // second half. "a""b" passes; "a"&"b" fails at its second quote, because an & follows.
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    if (t[i] != '"') continue;
    if (i + 2 < t.size() && t[i + 1] == '"') ++i;
    else return false;
  }
  return true;
}

bool IsOn(const std::string& data) { return SameText(data, "Y") || SameText(data, "True"); }

// Returns at least one element: empty text gives one empty line, and text ending in a line feed
// gives an empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) out.push_back(text.substr(start, end - start));
  out.push_back(text.substr(start));
  return out;
}

}  // namespace

// Records the shapes of the current sheet by name and rectangle. It has to run on the template
// sheet before that sheet is copied, because GetXLControlName looks the designer's names up here
// and then finds the copy's shape by its rectangle.
void TRVExcelExporter::FillCtrlPosList() {
  positions_.Clear();
  const std::vector<TShapeInfo> shapes = workbook_->Shapes(sheet_);
  for (const TShapeInfo& s : shapes) {
    if (s.Kind == TShapeKind::Group) continue;  // its items are listed
    positions_.AddPosition(s.Name, static_cast<float>(s.Rect.Left), static_cast<float>(s.Rect.Top),
                           static_cast<float>(s.Rect.Width), static_cast<float>(s.Rect.Height));
    char buf[256];
    std::snprintf(buf, sizeof buf, " - (%.3f, %.3f, %.3f, %.3f)", s.Rect.Left, s.Rect.Top, s.Rect.Width, s.Rect.Height);
    Norv_DebugStr(s.Name + buf);
  }
  AddLog("Finished FillCtrlPosList");
}

// Turns the command's control name at index into the name that shape bears on the current sheet,
// in two steps: name to stored rectangle, then rectangle to shape. An empty result, for an index
// out of range, an unknown name or no shape at that place, makes ExecuteCommand write nothing.
std::string TRVExcelExporter::GetXLControlName(const TRVXLFormControlCommand& command, int index) {
  if (index < 0 || index >= static_cast<int>(command.ControlNames.size())) return {};
  const std::string& name = command.ControlNames[static_cast<std::size_t>(index)];
  const TRVXLControlPosition* position = positions_.FindByName(name);
  if (!position) {
    Norv_DebugStr("TRVExcelExporter.GetXLControlName can't find " + name);
    return {};
  }
  // A copied worksheet keeps its shapes' geometry, not always their names.
  for (const TShapeInfo& s : workbook_->Shapes(sheet_))
    if (s.Kind != TShapeKind::Group &&
        position->SameRange(static_cast<float>(s.Rect.Left), static_cast<float>(s.Rect.Top), static_cast<float>(s.Rect.Width),
                            static_cast<float>(s.Rect.Height)))
      return s.Name;
  return {};
}

// Gives the 1-based place of value in the first column of fillRange, ignoring case and outer
// blanks, or -1. With a range over rows 5 to 8 and the match in row 7 the result is 7 - 5 + 1 = 3.
int TRVExcelExporter::FindListIndex(const std::string& fillRange, const std::string& value) {
  std::optional<TSheetRange> range = workbook_->ResolveRange(fillRange, sheet_);
  if (!range) return -1;
  const std::string wanted = Trim(value);
  for (int row = range->First.Row; row <= range->Last.Row; ++row)
    if (SameText(Trim(workbook_->Cell(range->Sheet, row, range->First.Column).Text), wanted)) return row - range->First.Row + 1;
  return -1;
}

void TRVExcelExporter::ExecuteCommand(const TRVXLCommand& command, int columnOffset, int controlIndex, int rowOffset) {
  // "NULL" leaves the target as it is, whereas empty data clears a cell further down.
  if (command.Data == "NULL") return;
  const std::string& data = command.Data;
  if (rowOffset < 1) rowOffset = 0;
  // Column letters become a 1-based number before the offset is added: "C" is 3 and with offset 2
  // gives 5. Offsets below 1 count as none, as for rows.
  const auto offsetColumn = [&](const std::string& letters) {
    const int column = ColumnLettersToNumber(letters);
    if (column < 1) throw EExcelError("\"" + letters + "\" is no column");
    return columnOffset < 1 ? column : column + columnOffset;
  };

  if (const auto* cell = dynamic_cast<const TRVXLCellCommand*>(&command)) {
    const int row = cell->Row + rowOffset, column = offsetColumn(cell->Column);
    std::string text = CellText(data);
    if (const std::size_t bar = command.Translation.find('|'); bar != std::string::npos) {
      // "|n" picks line n of the value; a missing line writes nothing.
      const int line = std::atoi(command.Translation.c_str() + bar + 1);
      const std::vector<std::string> lines = Lines(text);
      if (line < 1 || line > static_cast<int>(lines.size())) return;
      text = lines[static_cast<std::size_t>(line - 1)];
    }
    if (text.empty()) {
      workbook_->ClearCell(sheet_, row, column);
    } else if (text.front() == '=' && IsStringLiteral(command.Translation)) {
      workbook_->SetCellFormula(sheet_, row, column, text);
    } else if (text.front() == '=') {
      // A computed value is never a formula: product text stays text.
      AddLog("Cell " + CellRefText(row, column) + " gets text beginning \"=\": written as text");
      workbook_->SetCellText(sheet_, row, column, text);
    } else {
      workbook_->SetCellEntry(sheet_, row, column, text, LCID());
    }
    return;
  }
  if (const auto* picture = dynamic_cast<const TRVXLPictureCommand*>(&command)) {
    if (data.empty()) return;
    IExcelOutputSheet* sheet = CurrentOutputSheet();
    InsertExcelPicture(*workbook_, sheet_, data, picture->TopLeftRow + rowOffset, offsetColumn(picture->TopLeftColumn),
                       picture->BottomRightRow + rowOffset, offsetColumn(picture->BottomRightColumn), 0, false,
                       sheet ? sheet->PictureRoot() : std::string(), sheet ? sheet->PictureFolder() : std::string());
    return;
  }
  const auto* control = dynamic_cast<const TRVXLFormControlCommand*>(&command);
  if (!control) throw EExcelError("unknown command " + command.KindName());
  const std::string name = GetXLControlName(*control, controlIndex);
  if (name.empty()) return;
  const std::string kind = command.KindName();
  if (kind == "Checkbox" || kind == "RadioButton") {
    workbook_->SetControlChecked(sheet_, name, IsOn(data));
  } else if (kind == "Listbox" || kind == "OLEComboBox") {
    std::string fill;
    for (const TControlInfo& c : workbook_->Controls(sheet_))
      if (SameText(c.Name, name)) {
        if (c.Type == TControlType::ActiveX)
          throw EExcelError("control \"" + name + "\" is an ActiveX control: filling it is not supported");
        fill = c.FillRange;
      }
    if (fill.empty()) throw EExcelError("control \"" + name + "\" has no fill range to look \"" + data + "\" up in");
    // A value that is not in the list leaves the selection unchanged and raises nothing, unlike a
    // missing fill range.
    if (const int index = FindListIndex(fill, data); index > 0) workbook_->SetControlSelected(sheet_, name, index);
  } else if (kind == "Rectangle" || kind == "TextBox") {
    // Failures of text shapes are traced only, as the program's text
    // fallbacks are.
    try {
      if (!workbook_->SetShapeText(sheet_, name, CellText(data))) Norv_DebugStr("no text shape named " + name);
    } catch (const std::exception& e) {
      Norv_DebugStr(name + ": " + e.what());
    }
  }
}

int InsertExcelPicture(TWorkbook& workbook, int sheet, const std::string& packedPicture, int row1, int column1, int row2,
                       int column2, double rowHeightInches, bool fitRowHeight, const std::string& pictureRoot,
                       const std::string& pictureFolder) {
  TRVPicture picture;
  int result = LoadPictureFromPackedData(packedPicture, picture);
  if (result == -3) {
    // A header without image bytes names a file inside the picture folder.
    std::string jpeg;
    if (LoadJPEGFromPackedData(packedPicture, jpeg, pictureRoot, pictureFolder) == 0 && !jpeg.empty())
      picture.Graphic.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()), static_cast<int>(jpeg.size()));
  }
  // -5 goes back to the caller before row heights or the sheet are touched.
  if (result == -5) return -5;
  if (picture.Graphic.isNull() || picture.Graphic.width() < 1 || picture.Graphic.height() < 1) return 0;
  LimitGraphicSize(picture.Graphic, 1200, 1200);
  // Heights are given in inches and set in points, 72 to the inch. This precedes RangeRect, whose
  // rectangle must reflect the new rows.
  if (rowHeightInches > 0)
    for (int r = row1; r <= row2; ++r) workbook.SetRowHeight(sheet, r, rowHeightInches * 72);
  const double pw = picture.Graphic.width(), ph = picture.Graphic.height();
  TPointRect range = workbook.RangeRect({sheet, {row1, column1}, {row2, column2}});
  // Scales that would fill the width and the height. The smaller one is used so that neither side
  // outgrows the range, and the cap of 1.0 keeps a small picture from being enlarged. A 400 by 200
  // picture in a 100 by 100 range has sx 0.25 and sy 0.5, so s is 0.25 and the size 100 by 50.
  const double sx = range.Width / pw, sy = range.Height / ph;
  double s;
  if (sy >= sx) {
    s = std::min(sx, 1.0);
    if (fitRowHeight) {
      // 409 points is the greatest row height Excel accepts. The rows change the rectangle, so it
      // is read again for the centring below.
      for (int r = row1; r <= row2; ++r) workbook.SetRowHeight(sheet, r, std::min(409.0, std::round(ph * s) + 4));
      range = workbook.RangeRect({sheet, {row1, column1}, {row2, column2}});
    }
  } else {
    s = std::min(sy, 1.0);
  }
  const double w = std::round(pw * s), h = std::round(ph * s);
  // Half of the spare room goes before the picture, plus 2 points: in the example above the top is
  // 2 + floor((100 - 50) / 2) = 27 points below the range's top.
  const double left = std::floor(range.Left) + 2 + std::floor((range.Width - w) / 2);
  const double top = std::floor(range.Top) + 2 + std::floor((range.Height - h) / 2);
  workbook.AddPicture(sheet, EncodeJPEG(picture.Graphic, 90), {left, top, w, h});
  return result;
}

}  // namespace rv
