#include "output/reports/RVBasicReports.h"

#include <array>

#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

constexpr std::array<const char*, 8> kOptionNames = {
#define RV_REPORT_OPTION(name) #name,
#include "output/reports/RVReportOptions.def"
#undef RV_REPORT_OPTION
};

constexpr std::array<const char*, 3> kAlignmentNames = {"taLeftJustify", "taRightJustify", "taCenter"};

struct TStyleName {
  const char* name;
  unsigned bit;
};
constexpr std::array<TStyleName, 4> kStyleNames = {
    {{"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}}};

// Calls f for every name of a "[a, b]" set text.
template <class F>
void EachSetName(std::string_view text, F f) {
  std::string body = Trim(text);
  if (!body.empty() && body.front() == '[') body.erase(0, 1);
  if (!body.empty() && body.back() == ']') body.pop_back();
  for (const std::string& name : SplitNames(body, ',')) f(name);
}

}  // namespace

std::vector<std::string> SplitNames(std::string_view text, char delimiter) {
  std::vector<std::string> pieces;
  Norv_StrToStrings(text, std::string_view(&delimiter, 1), pieces);
  std::vector<std::string> names;
  for (const std::string& piece : pieces)
    if (std::string name = Trim(piece); !name.empty()) names.push_back(std::move(name));
  return names;
}

TRVReportOptions ReportOptionsFromText(std::string_view text) {
  TRVReportOptions options = 0;
  EachSetName(text, [&options](const std::string& name) {
    for (std::size_t i = 0; i < kOptionNames.size(); ++i)
      if (SameText(name, kOptionNames[i])) {
        options |= 1u << i;
        return;
      }
    throw ERVReportException("Invalid report option: " + name);
  });
  return options;
}

std::string ReportOptionsToText(TRVReportOptions options) {
  std::string text = "[";
  for (std::size_t i = 0; i < kOptionNames.size(); ++i) {
    if (!(options & (1u << i))) continue;
    if (text.size() > 1) text += ',';
    text += kOptionNames[i];
  }
  return text + "]";
}

const char* AlignmentName(TAlignment alignment) {
  const auto i = static_cast<std::size_t>(alignment);
  return i < kAlignmentNames.size() ? kAlignmentNames[i] : kAlignmentNames[0];
}

TAlignment AlignmentFromName(std::string_view name) {
  const std::string trimmed = Trim(name);
  for (std::size_t i = 0; i < kAlignmentNames.size(); ++i)
    if (SameText(trimmed, kAlignmentNames[i])) return static_cast<TAlignment>(i);
  throw ERVReportException("Invalid alignment: " + trimmed);
}

unsigned FontStyleFromText(std::string_view text) {
  unsigned style = 0;
  EachSetName(text, [&style](const std::string& name) {
    for (const TStyleName& s : kStyleNames)
      if (SameText(name, s.name)) {
        style |= s.bit;
        return;
      }
    throw ERVReportException("Invalid font style: " + name);
  });
  return style;
}

int TRVReport::AddColumn(std::string caption, double width, TAlignment alignment, std::string format) {
  TRVReportColumn column;
  column.Caption = std::move(caption);
  column.Width = width;
  column.Alignment = alignment;
  column.Format = std::move(format);
  Columns.push_back(std::move(column));
  return static_cast<int>(Columns.size()) - 1;
}

int TRVReport::IndexOfColumn(std::string_view caption) const {
  for (std::size_t i = 0; i < Columns.size(); ++i)
    if (SameText(Columns[i].Caption, caption)) return static_cast<int>(i);
  return -1;
}

void TRVReport::Clear() {
  Title.clear();
  ShortTitle.clear();
  DisplayTitle.clear();
  ReportTypes.clear();
  DataNames.clear();
  OrderBy.clear();
  Columns.clear();
  ExcelTemplateFilename.clear();
  HideBlankColumns = true;
}

}  // namespace rv
