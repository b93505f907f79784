// ExportToExcel: one workbook per user, an empty first worksheet and one
// worksheet per database, each quote sheet's products below its name.
#include <array>
#include <cmath>
#include <filesystem>
#include <set>

#include "admin/admin_core/ChangeReportAdministrator.h"
#include "platform/check/Invariant.h"
#include "platform/excel/BlankWorkbook.h"
#include "platform/excel/SheetNameRules.h"
#include "platform/excel/Workbook.h"
#include "platform/fonts/FontMetrics.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

constexpr const char* kDateFormat = "mmm d, yyyy h:nn am/pm";
// Column 1 carries the quote sheet names and is neither measured nor resized.
constexpr int kFirstSizedColumn = 2, kLastSizedColumn = 6;
constexpr int kMinColumnPixels = 96;
constexpr double kMaxColumnCharacters = 255;

// The query's columns by name, found once.
struct TReportColumns {
  int UserName, Database, QuoteSheet, Product, ModelNumber, DashCode, ProductName, MasterLastRevised,
      QuoteLastRevised, UserFullName, UserEmail;

  // Looks the names up ignoring case and keeps positions, so the row loop can index directly. The
  // positions hold for this query result and must be found again after another query.
  explicit TReportColumns(const db::QueryResult& r) {
    auto at = [&](std::string_view name) {
      for (std::size_t i = 0; i < r.columns.size(); ++i)
        if (SameText(r.columns[i].name, name)) return static_cast<int>(i);
      RV_ASSERT(false && "the report query lacks a column");
      return 0;
    };
    UserName = at("UserName"), Database = at("Database"), QuoteSheet = at("QuoteSheet"), Product = at("Product");
    ModelNumber = at("ModelNumber"), DashCode = at("DashCode"), ProductName = at("ProductName");
    MasterLastRevised = at("MasterLastRevised"), QuoteLastRevised = at("QuoteLastRevised");
    UserFullName = at("UserFullName"), UserEmail = at("UserEmail");
  }
};

// A worksheet name the spreadsheet program takes for a database name from
// the report: its refused characters become "_", and a second database
// that differs only in case gets " (2)".
std::string WorksheetNameFor(const std::string& database, const std::vector<std::string>& taken) {
  // Characters are replaced before the name is compared, so the checks see the final text:
  // "Parts/A" becomes "Parts_A". "History" is replaced because Excel reserves that name.
  std::string name;
  for (char c : database) name += std::string_view("[]:*?/\\").find(c) == std::string_view::npos ? c : '_';
  if (name.empty() || SameText(name, "History")) name = "Database";
  return UniqueSheetName(name, taken);
}

// One user's workbook while it is written.
class TUserWorkbook {
public:
  // Takes the user's name and address from the first row written for them. The workbook starts
  // with one sheet, "Sheet1", which stays empty. One style object serves twice: it is added as
  // bold, then centred and added again, so the order of these lines decides what each style index
  // means.
  TUserWorkbook(const std::vector<db::Value>& row, const TReportColumns& cols, bool sortByUser)
      : sortByUser_(sortByUser), face_(FontFaceOrFallback("Arial", false, false)),
        pixelHeight_(PixelHeightFor(10, 96)) {
    user_.User = ChangeText(row[static_cast<std::size_t>(cols.UserName)]);
    user_.FullName = ChangeText(row[static_cast<std::size_t>(cols.UserFullName)]);
    user_.Email = ChangeText(row[static_cast<std::size_t>(cols.UserEmail)]);
    book_.Open(BlankWorkbookBytes("Sheet1"), user_.User + ".xlsx");
    TCellStyle bold;
    bold.Bold = true;
    bold_ = book_.AddStyle(bold);
    bold.Horizontal = THorizontalAlign::Center;
    centred_ = book_.AddStyle(bold);
  }

  void NewDatabase(const std::string& database) {
    // More than one sheet means an earlier database was written. Its column widths must be set
    // now, before sheet_ moves on and widths_ is cleared.
    if (book_.SheetCount() > 1) FinishWidths();
    sheet_ = book_.AddSheet(WorksheetNameFor(database, book_.SheetNames()), book_.SheetCount());
    book_.ActivateSheet(sheet_);
    widths_.fill(0);
    row_ = 1;
    static const std::vector<std::string> kByUser = {"ModelNumber", "DashCode", "Product Name", "Quote Last Revised",
                                                     "Master Last Revised"};
    static const std::vector<std::string> kBySheet = {"Product", "Quote Last Revised", "Master Last Revised"};
    int column = 2;
    for (const std::string& title : sortByUser_ ? kByUser : kBySheet) Write(column++, title, centred_);
    // The titles are in row 1. NewQuoteSheet steps on before writing, so the first sheet name
    // lands in row 4 and its first product in row 6.
    row_ = 3;
  }

  void NewQuoteSheet(const std::string& sheet) {
    // After a product row_ already points at the next free row, and this step leaves it blank:
    // with the last product in row 6, the next name is in row 8 and its products start in row 10.
    ++row_;
    Write(1, sheet, bold_);
    row_ += 2;
  }

  // Fills columns in the order of the titles NewDatabase wrote: 2 to 6 when sorted by user, 2 to 4
  // otherwise. The two lists have to change together.
  void NewProduct(const std::vector<db::Value>& row, const TReportColumns& cols) {
    int column = 2;
    auto text = [&](int col) { Write(column++, ChangeText(row[static_cast<std::size_t>(col)]), -1); };
    if (sortByUser_) {
      text(cols.ModelNumber), text(cols.DashCode), text(cols.ProductName);
    } else {
      text(cols.Product);
    }
    for (int col : {cols.QuoteLastRevised, cols.MasterLastRevised}) {
      const double date = row[static_cast<std::size_t>(col)].AsFloat();
      // A date of 0 leaves the cell empty, but the column still advances, so the master date stays
      // under its own title.
      if (date != 0) Write(column, FormatDateTime(kDateFormat, date), -1);
      ++column;
    }
    ++row_;
  }

  // Saves as fileName; the first, empty worksheet is the active one.
  TChangeReportFile Save(const std::string& fileName) {
    // NewDatabase finishes the sheet before it; the last one has no successor and is finished
    // here.
    FinishWidths();
    book_.ActivateSheet(0);
    book_.SaveToFile(fileName);
    TChangeReportFile f = user_;
    f.File = fileName;
    return f;
  }

  const std::string& User() const { return user_.User; }

private:
  void Write(int column, const std::string& text, int style) {
    // Index 0 is the empty first worksheet, so nothing may be written before NewDatabase has run.
    RV_ASSERT(sheet_ > 0);
    book_.SetCellText(sheet_, row_, column, text);
    // A style of -1 leaves the cell's style as it is.
    if (style >= 0) book_.SetCellStyle(sheet_, row_, column, style);
    if (column >= kFirstSizedColumn && column <= kLastSizedColumn) {
      int& widest = widths_[static_cast<std::size_t>(column - kFirstSizedColumn)];
      widest = std::max(widest, face_->TextWidth(text, pixelHeight_));
    }
  }

  // (widest text in pixels, at least 96, + 15) x 256 / 7, in 1/256ths of a
  // character.
  void FinishWidths() {
    // Still 0 when no database was started, and the first worksheet keeps its widths.
    if (sheet_ <= 0) return;
    for (int c = kFirstSizedColumn; c <= kLastSizedColumn; ++c) {
      const int pixels = std::max(widths_[static_cast<std::size_t>(c - kFirstSizedColumn)], kMinColumnPixels);
      // At the minimum of 96 pixels this is 111 x 256 / 7, rounded to 4059, or about 15.86
      // characters. The cap of 255 characters is reached at 1770 pixels.
      const double units = std::round((pixels + 15) * 256.0 / 7.0);
      // A very long text would ask for more than a column can be.
      book_.SetColumnWidth(sheet_, c, std::min(units / 256.0, kMaxColumnCharacters));
    }
  }

  bool sortByUser_;
  TFontFaceRef face_;
  int pixelHeight_;
  TWorkbook book_;
  TChangeReportFile user_;
  int bold_ = -1, centred_ = -1;
  int sheet_ = 0;
  int row_ = 1;
  std::array<int, kLastSizedColumn - kFirstSizedColumn + 1> widths_{};
};

// "<user>.xlsx" through the path guard's safe characters; a name refused
// there, or one another user of this run already has, is "user<n>.xlsx".
std::string WorkbookFileName(const std::string& folder, const std::string& user, int ordinal,
                             std::set<std::string, TextLess>& taken) {
  // The name is entered in taken by the last part of the condition, so a refused name is never
  // entered. The second user of a run with a refused name gets "user2.xlsx".
  std::string name = SafeFileNamePart(user) + ".xlsx";
  if (!IsOnePathComponent(SafeFileNamePart(user)) || SafeFileNamePart(user) == "." ||
      !taken.insert(name).second) {
    name = "user" + std::to_string(ordinal) + ".xlsx";
    taken.insert(name);
  }
  return ResolveInside(folder, name);
}

}  // namespace

void TChangeReportAdministrator::ExportToExcel(const std::string& folder, bool sortByUser, int lastDays,
                                               std::vector<TChangeReportFile>* files) {
  // Counted from midnight: with 7 days, at any hour of the 15th, the limit is the start of the
  // 8th. Zero or fewer days gives 0, which sets no lower limit for ordinary dates.
  const TDateTime since = lastDays > 0 ? DateOf(Now()) - lastDays : 0;
  // The rows must come ordered by user whatever sortByUser says, because a workbook is closed when
  // the user changes; sortByUser chooses the columns. A by-user query already open is reused, so
  // the loop applies the date limit itself.
  if (!queryOpen_ || !queryByUser_) BuildQuery(true, since);
  Status("Creating Change Excels...");
  const TReportColumns cols(rows_);
  std::unique_ptr<TUserWorkbook> book;
  std::set<std::string, TextLess> taken;
  int users = 0;
  // Does nothing before the first user. The file is reported as soon as it is saved, so the caller
  // knows of it even when a later workbook fails.
  auto save = [&] {
    if (!book) return;
    TChangeReportFile f = book->Save(WorkbookFileName(folder, book->User(), users, taken));
    if (files) files->push_back(std::move(f));
    book.reset();
  };
  std::array<std::string, 4> previous;
  bool first = true;
  const int count = RecordCount();
  for (int r = 0; r < count; ++r) {
    const auto& row = rows_.rows[static_cast<std::size_t>(r)];
    const std::array<std::string, 4> now = {ChangeText(row[static_cast<std::size_t>(cols.UserName)]),
                                            ChangeText(row[static_cast<std::size_t>(cols.Database)]),
                                            ChangeText(row[static_cast<std::size_t>(cols.QuoteSheet)]),
                                            ChangeText(row[static_cast<std::size_t>(cols.Product)])};
    // Counts the leading keys shared with the last written row: 0 is a new user, 1 a new database,
    // 2 a new quote sheet, 3 a new product, and 4 a repeat, which is skipped. After ann, DB1, S1,
    // P1 the row ann, DB1, S2, P1 stops at 2, so it gets a new sheet heading and a product line,
    // though the product is the same.
    std::size_t level = 0;
    while (!first && level < now.size() && now[level] == previous[level]) ++level;
    if (level < now.size() && row[static_cast<std::size_t>(cols.MasterLastRevised)].AsFloat() >= since) {
      if (level == 0) {
        // Must precede the increment: the file name of the finished workbook uses users as its own
        // ordinal.
        save();
        ++users;
        book = std::make_unique<TUserWorkbook>(row, cols, sortByUser);
      }
      // The tests cascade, so a new user also opens a database and a quote sheet before the
      // product is written.
      if (level <= 1) book->NewDatabase(now[1]);
      if (level <= 2) book->NewQuoteSheet(now[2]);
      book->NewProduct(row, cols);
      // Updated for written rows alone. A row left out by date therefore does not count as having
      // opened its database or sheet, and the next row that passes still gets those headings.
      previous = now;
      first = false;
    }
    // The loop body runs only when count is above 0, so the division holds. Three rows report 33,
    // 67 and 100.
    Progress(static_cast<int>(std::lround((r + 1) * 100.0 / count)));
  }
  // The last user has no following row to trigger the save.
  save();
  Status("Completed Change Excels");
  Progress(0);
}

}  // namespace rv
