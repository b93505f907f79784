// A quote sheet for the print tests: pages over a background box, each with
// an edit of the product's name (and its model number on a second page),
// and a product grid.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "core/data/ProductDataGrid.h"
#include "core/pagemodel/NgShape.h"
#include "sheets/controls/RVControlRegistry.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"
#include "platform/win/TraceSink.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv::test {

// Binary mode keeps the bytes as they are on disk, without line-end translation. A file that
// cannot be opened gives an empty string rather than an error.
inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Fixture that builds the sheet in memory instead of loading a file: a test adds its pages, edits
// and products, and Prepare then runs the form's after-load step on what was added.
class PrintSheet : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterSheetControlClasses();
    sheet.QuoteInfo().MainTable = "Products";
    // The tab here and the line break in the name below put control characters into the quote's
    // texts, so whatever is built from them has to cope with these.
    sheet.QuoteInfo().Company = "Acme\tStores";
    sheet.QuoteInfo().Name = "Spring\r\nQuote";
    products.AddColumn("Products", "stdProductName", dtString);
    products.AddColumn("Products", "stdLastRevised", dtDateTime);
  }
  // A page of that size with an edit of field at (1 inch, 1 inch).
  TRVPage& AddPage(const std::string& caption, const std::string& field, double width = 8.5, double height = 11) {
    TNgGraphicsPage& g = sheet.QuoteGraphics().GetPage(sheet.QuoteGraphics().AddPage());
    g.Width = width;
    g.Height = height;
    // The box lies half an inch inside the page edges: on 8.5 by 11 it runs from (0.5, 0.5) to (8,
    // 10.5).
    g.GetLayer(g.AddLayer("Background")).Add(std::make_unique<TNgBox>(0.5, 0.5, width - 0.5, height - 0.5));
    // The form page is given the address of the graphics page, which therefore has to be made and
    // sized first.
    TRVPage& page = sheet.AddPage(caption, &g);
    if (!field.empty()) AddEdit(page, field, 96, 96, false);
    return page;
  }
  TRvcEdit& AddEdit(TRVPage& page, const std::string& field, int left, int top, bool multiLine) {
    auto edit = std::make_unique<TRvcEdit>();
    edit->Left = left;
    edit->Top = top;
    edit->Width = 300;
    edit->Height = 24;
    edit->RVLink().SetDataName(field);
    edit->SetMultilineControl(multiLine);
    // Taken before the move, because edit is null once the page has the control. The reference is
    // good as long as the page keeps that control.
    TRvcEdit& raw = *edit;
    page.AddControl(std::move(edit));
    return raw;
  }
  void Prepare() { sheet.PrepareAfterLoad(true, false); }
  void AddProduct(const std::string& model, const std::string& dash, const std::string& name, double revised = 0) {
    const int row = products.AddKeyRow(model, dash, false);
    products.SetCell(products.IndexOfColumn("Products", "stdProductName"), row, name);
    // A date of 0 leaves the cell unset. Others are stored as decimal text, so 45000.5 becomes
    // "45000.500000".
    if (revised != 0) products.SetCell(products.IndexOfColumn("Products", "stdLastRevised"), row, std::to_string(revised));
  }

  static std::string Run(const std::string& command, const std::string& file, const std::string& after = "") {
    // The file name is quoted, while command and after go in as written so that they can carry
    // options. Error output is merged in, which puts a tool's complaint into the failure message.
    const TCommandResult r = RunCommand(command + " " + ShellQuote(file) + " " + after + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << command << ": " << r.output;
    return r.output;
  }
  // std::stoi throws when the output does not begin with a number, so a failed qpdf run ends the
  // test here.
  static int PdfPages(const std::string& file) { return std::stoi(Run("qpdf --show-npages", file)); }
  // "612 x 792" per page, from pdfinfo.
  static std::vector<std::string> PdfSizes(const std::string& file) {
    std::istringstream lines(Run("pdfinfo -f 1 -l 99", file));
    std::vector<std::string> sizes;
    for (std::string line; std::getline(lines, line);) {
      const std::size_t at = line.find(" size: ");
      // "Pages:" also starts with "Page" but has no " size: ", and "File size:" fails the prefix
      // test. From "Page    1 size: 612 x 792 pts (letter)" the steps below keep "612 x 792".
      if (line.rfind("Page", 0) == 0 && at != std::string::npos) {
        std::string rest = line.substr(at + 7);
        rest.erase(0, rest.find_first_not_of(' '));
        sizes.push_back(rest.substr(0, rest.find(" pts")));
      }
    }
    return sizes;
  }
  static std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search resumes one character further on, so overlapping matches count: "aa" is found
    // twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  // The texts drawn on each printed page, read from the job's draw trace
  // (text reaches the page as glyph outlines, so no PDF reader sees it).
  class TDrawnPages {
  public:
    TDrawnPages()
        : capture_([this](std::string_view line) {
            // The trace line of a background opens a new page, and texts that follow belong to it.
            // Texts traced before the first background are dropped.
            if (line.rfind("TNgGraphicsList.Draw: Background", 0) == 0) Pages.emplace_back();
            constexpr std::string_view text = "TNgText Draw ";
            if (line.rfind(text, 0) == 0 && !Pages.empty()) Pages.back().emplace_back(line.substr(text.size()));
          }) {}
    std::vector<std::vector<std::string>> Pages;
    // Drawn texts, over all pages, that contain what.
    std::size_t Count(const std::string& what) const {
      std::size_t n = 0;
      for (const auto& page : Pages)
        for (const std::string& t : page) n += t.find(what) != std::string::npos;
      return n;
    }
    bool PageHas(std::size_t page, const std::string& what) const {
      if (page >= Pages.size()) return false;
      for (const std::string& t : Pages[page])
        if (t.find(what) != std::string::npos) return true;
      return false;
    }

  private:
    // Declared after Pages, so the list exists before the capture starts and is destroyed after
    // the capture ends; the callback writes into it through this.
    TTraceCapture capture_;
  };

  TempFolder folder;
  TRVForm sheet;
  TRVProductDataGrid products;
};

}  // namespace rv::test
