// bench-deps: bench_fixtures output_demo output_pdf output_render sheets_form sheets_controls pagemodel core_data core_pictures platform_fonts platform_text Qt6::Gui
// The sheet PDF job against Python's reportlab, both as whole processes
// over the same work: the demo sheet filled for 1,000 copies of the demo
// product (2,000 pages, the product's picture on every first page) into
// one file, its contents deflated at zlib's default level as reportlab's
// pages are.  Our side is this program started again with --job-process:
// it loads the demo files and runs the job.  The peer is a small script of
// ours: it reads what our rendering put on every page (texts with their
// faces and positions, frames, rules and the picture, written once before
// timing) and draws it with reportlab, the backgrounds as one form per
// sheet page as our job shares them, fonts embedded as subsets on both
// sides.  Also the memory the job itself holds when its document reaches
// EndDoc for 100, 1,000 and 10,000 pages.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "core/data/ProductDataGrid.h"
#include "core/pagemodel/NgBitmap.h"
#include "core/pagemodel/NgGraphicsDocument.h"
#include "core/pagemodel/NgLine.h"
#include "core/pagemodel/NgPolyShape.h"
#include "core/pagemodel/NgShape.h"
#include "core/pagemodel/NgText.h"
#include "core/pagemodel/PdfNumbers.h"
#include "core/pictures/Pictures.h"
#include "output/demo/DemoQuote.h"
#include "output/pdf/PdfFonts.h"
#include "output/pdf/RVPDFJob.h"
#include "output/render/SheetRender.h"
#include "platform/fonts/FontMetrics.h"
#include "platform/text/CodePage.h"
#include "sheets/form/RVForm.h"

// Times two child processes against each other and samples the heap of the same job run in this
// process. Started with the job flag, main only runs the job and returns its exit code; otherwise
// it writes the peer's script and layout, warms up, runs the benchmarks and prints the goals.
// TLayoutWriter turns rendered pages into JSON operations, collecting fonts and pictures as it
// meets them, so the font table is written last. The folder from PeerFiles must stay until the
// last run is over, because the peer reads it each time.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Both the job process and the peer's layout are built from this count, which keeps the two sides
// on equal work; the pages/s counters rely on it too.
constexpr int kProducts = 1000;
constexpr int kSheetPages = 2;  // the demo sheet's
constexpr const char* kJobProcessFlag = "--job-process";

// The peer: draws the pages a layout file describes with reportlab.
constexpr const char* kPeerScript = R"PY(
import json, sys
from reportlab.pdfgen import canvas
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont

def rgb(text):
    return [float(v) for v in text.split()]

def draw(c, ops):
    for op in ops:
        kind = op[0]
        if kind == 't':
            _, font, size, colour, x, y, text = op
            c.setFont(font, size)
            c.setFillColorRGB(*rgb(colour))
            c.drawString(x, y, text)
        elif kind in ('r', 'e'):
            _, x, y, w, h, width, stroke, fill = op
            c.setLineWidth(width)
            if stroke:
                c.setStrokeColorRGB(*rgb(stroke))
            if fill:
                c.setFillColorRGB(*rgb(fill))
            if kind == 'r':
                c.rect(x, y, w, h, stroke=1 if stroke else 0, fill=1 if fill else 0)
            else:
                c.ellipse(x, y, x + w, y + h, stroke=1 if stroke else 0, fill=1 if fill else 0)
        elif kind == 'l':
            _, x1, y1, x2, y2, width, stroke = op
            c.setLineWidth(width)
            c.setStrokeColorRGB(*rgb(stroke))
            c.line(x1, y1, x2, y2)
        elif kind == 'i':
            _, picture, x, y, w, h = op
            c.drawImage(picture, x, y, w, h)
        elif kind == 'q':
            _, x, y, w, h = op
            c.saveState()
            path = c.beginPath()
            path.rect(x, y, w, h)
            c.clipPath(path, stroke=0, fill=0)
        elif kind == 'Q':
            c.restoreState()

def main(layout_file, out_file):
    with open(layout_file, encoding='utf-8') as f:
        layout = json.load(f)
    for name, path in layout['fonts'].items():
        pdfmetrics.registerFont(TTFont(name, path))
    c = canvas.Canvas(out_file)
    pages = layout['pages']
    for i, page in enumerate(pages):
        c.beginForm('background%d' % i)
        draw(c, page['background'])
        c.endForm()
    for product in layout['products']:
        for i, ops in enumerate(product):
            c.setPageSize((pages[i]['width'], pages[i]['height']))
            c.doForm('background%d' % i)
            draw(c, ops)
            c.showPage()
    c.save()

main(sys.argv[1], sys.argv[2])
)PY";

std::string TempFile(const std::string& name) { return rv::bench::BenchOutputFile("rv_pdfbench_", name); }

// Linux only: the link leads to the running program. If it can't be read, the error code keeps it
// from throwing and the result is an empty string. DemoFolder builds on this path: a program at
// /b/build/bench/PdfBench looks in /b/build/bin/demo.
std::string SelfPath() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).string();
}

// The demo files, copied beside the programs of the build.
std::string DemoFolder() { return (fs::path(SelfPath()).parent_path().parent_path() / "bin" / "demo").string(); }

// Runs a program to its end; true when it exits with 0.
bool RunProcess(const std::vector<std::string>& args) {
  // These pointers lead into the strings of args, which must therefore stay alive and unchanged
  // until the spawn. The list ends with a null pointer, as posix_spawnp requires.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // Waiting also reaps the child, and it is what makes one benchmark iteration last as long as the
  // whole process.
  if (::waitpid(pid, &status, 0) != pid) return false;
  // A child killed by a signal has no exit code, so WIFEXITED has to be asked first; such an end
  // counts as a failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Gives 0 for a file that is missing or unreadable, which main takes as no result and leaves out
// of the size ratio.
double FileBytes(const std::string& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  return ec ? 0 : static_cast<double>(size);
}

// --- The layout the peer draws ----------------------------------------------------------

std::string JsonString(std::string_view win1252) {
  // Converting first is harmless to the escaping below, because the bytes of a multi-byte UTF-8
  // character are all 128 or more and can't be mistaken for a quote, a backslash or a control
  // character.
  const std::string utf8 = rv::Win1252ToUtf8(win1252);
  std::string out = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 32) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Two decimals, so positions are exact to a hundredth of a point: 1.5 inches times 72 is written
// as 108.00.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// Writes each page's objects as the peer's operations, in points with y up.
class TLayoutWriter {
public:
  explicit TLayoutWriter(std::string pictureFolder) : pictureFolder_(std::move(pictureFolder)) {}

  // Sets the height that Y() flips against, so it must be the height of this very page. Layers and
  // their objects are written in list order, which the peer keeps when it draws, so later ones
  // cover earlier ones.
  std::string Page(rv::TNgGraphicsPage& page, double heightInches) {
    height_ = heightInches;
    std::string ops;
    for (int n = 0; n < page.LayerCount(); ++n) {
      const rv::TNgGraphicsList& layer = page.GetLayer(n);
      for (int m = 0; m < layer.Count(); ++m) Object(layer.GetItem(m), ops);
    }
    return "[" + ops + "]";
  }

  // Knows just the fonts met so far, so it has to be called after the last Page(); a face missing
  // here would not be registered when the peer asks for it.
  std::string Fonts() const {
    std::string json = "{";
    for (const auto& [name, key] : fonts_) {
      if (json.size() > 1) json += ",";
      json += JsonString(key.first) + ":" + JsonString(key.second);
    }
    return json + "}";
  }

private:
  double X(double inches) const { return inches * 72; }
  // Page positions count down from the top edge and PDF's count up from the bottom: on an 11 inch
  // page, 1 inch from the top becomes (11 - 1) * 72 = 720 points.
  double Y(double inches) const { return (height_ - inches) * 72; }

  static void Add(std::string& ops, const std::string& op) {
    if (!ops.empty()) ops += ",";
    ops += "[" + op + "]";
  }

  // A negative pen size stands for a hairline of 0.003 inch, which comes out as 0.22 points; the
  // frame around a text in Text() has the same width written out.
  static std::string Width(double penInches) { return Number((penInches < 0 ? 0.003 : penInches) * 72); }

  // Gives the lower left corner, then width and height, as reportlab's rect takes them. On an 11
  // inch page, left 1, top 2, right 3, bottom 5 gives 72.00,432.00,144.00,216.00.
  std::string Rect(double left, double top, double right, double bottom) const {
    return Number(X(left)) + "," + Number(Y(bottom)) + "," + Number((right - left) * 72) + "," +
           Number((bottom - top) * 72);
  }

  void Object(rv::TNgGraphicsObject& object, std::string& ops) {
    if (auto* text = dynamic_cast<rv::TNgText*>(&object)) return Text(*text, ops);
    if (auto* poly = dynamic_cast<rv::TNgPolyShape*>(&object)) {
      // A poly shape has no operation of its own; its parts go through this method again and are
      // written in their own order.
      for (int i = 0; i < poly->ShapeCount(); ++i) Object(poly->GetShape(i), ops);
      return;
    }
    if (auto* line = dynamic_cast<rv::TNgSingleLine*>(&object)) {
      Add(ops, "\"l\"," + Number(X(line->StartX())) + "," + Number(Y(line->StartY())) + "," + Number(X(line->EndX())) +
                   "," + Number(Y(line->EndY())) + "," + Width(line->PenSize) + "," +
                   JsonString(rv::ColorToPDFRGB(line->PenColor)));
      return;
    }
    auto* box = dynamic_cast<rv::TNgBox*>(&object);
    auto* ellipse = dynamic_cast<rv::TNgEllipse*>(&object);
    if (box || ellipse) {
      const rv::TNgShape& shape = box ? static_cast<rv::TNgShape&>(*box) : *ellipse;
      const rv::TNgRect r = shape.GetBoundsRect();
      // An empty colour string tells the peer to leave out the outline or the fill, as Python
      // takes an empty string for false.
      const std::string stroke =
          shape.PenStyle() == rv::TPenStyle::psClear ? "\"\"" : JsonString(rv::ColorToPDFRGB(shape.PenColor));
      const std::string fill = shape.Fill ? JsonString(rv::ColorToPDFRGB(shape.Brush.Color)) : "\"\"";
      Add(ops, std::string(box ? "\"r\"," : "\"e\",") + Rect(r.Left, r.Top, r.Right, r.Bottom) + "," +
                   Width(shape.PenSize) + "," + stroke + "," + fill);
      return;
    }
    if (auto* bitmap = dynamic_cast<rv::TNgBitmap*>(&object)) {
      // An empty picture draws nothing, so it is passed over without being counted as unknown.
      if (bitmap->Picture.Empty()) return;
      Add(ops, "\"i\"," + JsonString(PictureFile(bitmap->Picture)) + "," +
                   Rect(bitmap->Left, bitmap->Top, bitmap->Right, bitmap->Bottom));
      return;
    }
    // Objects of other classes are counted by class name and not drawn; WritePeerLayout reports
    // them, so that a peer with less work to do doesn't go unnoticed.
    ++unknown_[object.ClassName()];
  }

  // Runs of characters on one baseline in one font, at the first one's
  // position.
  void Text(rv::TNgText& text, std::string& ops) {
    const bool clip = text.Clipping() == rv::TNgTextClipping::tcClip;
    // Opens a saved state with a clip path in the peer. The matching Q at the end must follow on
    // every path, or the clip would stay in force for the objects after this text.
    if (clip) Add(ops, "\"q\"," + Rect(text.Left, text.Top, text.Right, text.Bottom));
    std::string run, head;
    double runY = -1;
    // Ends the current run. The head already holds everything up to the text and ends with a
    // comma; an empty run writes nothing, so the first call and a text without characters are
    // harmless.
    const auto flush = [&] {
      if (!run.empty()) Add(ops, head + JsonString(run));
      run.clear();
    };
    // A change of font or of baseline starts a new run. Only the first character's x is kept, and
    // the peer spaces the rest by the font's own widths. With A and B at y 2.0 and C at y 2.2 in
    // one font, this writes two operations, AB and C.
    text.EnumerateChars([&](char ch, double x, double y, bool keepsFont, const rv::TNgFont& font) {
      if (!keepsFont || y != runY) {
        flush();
        runY = y;
        head = "\"t\"," + JsonString(FontName(font)) + "," + Number(font.Size) + "," +
               JsonString(rv::ColorToPDFRGB(font.Color)) + "," + Number(X(x)) + "," + Number(Y(y)) + ",";
      }
      run += ch;
    });
    flush();
    // Written before the clip is closed, so the frame of a clipped text is clipped as well.
    if (text.DrawRect)
      Add(ops, "\"r\"," + Rect(text.Left, text.Top, text.Right, text.Bottom) + ",0.22," +
                   JsonString(rv::ColorToPDFRGB(rv::clBlack)) + ",\"\"");
    if (clip) Add(ops, "\"Q\"");
  }

  // The face file our writer embeds for the font, under a name of its own.
  std::string FontName(const rv::TNgFont& font) {
    // The style becomes part of the key, so a bold and a plain use of one font get separate
    // entries, as in Arial and Arial,Bold.
    std::string measured = font.Name;
    const bool bold = (font.Style & rv::fsBold) != 0, italic = (font.Style & rv::fsItalic) != 0;
    if (bold && italic) measured += ",BoldItalic";
    else if (bold) measured += ",Bold";
    else if (italic) measured += ",Italic";
    auto it = fonts_.find(measured);
    if (it == fonts_.end()) {
      // The number is the map's size before the insertion, and entries are never removed, so names
      // run F0, F1, F2 and don't repeat.
      const std::string name = "F" + std::to_string(fonts_.size());
      it = fonts_.emplace(measured, std::make_pair(name, rv::PDFMeasuredFace(measured)->Info().File)).first;
    }
    return it->second.first;
  }

  // Each distinct picture once, as the JPEG our writer puts in the file.
  std::string PictureFile(const rv::TNgPicture& picture) {
    // JPEG data is taken as it stands and other formats are encoded at quality 90. This happens on
    // each call, before the look-up, because the JPEG bytes are the key: equal pictures on a
    // thousand pages end as one file, picture0.jpg.
    const std::string jpeg = picture.Format() == "JPEG" ? picture.Data() : rv::EncodeJPEG(picture.Image(), 90);
    auto it = pictures_.find(jpeg);
    if (it == pictures_.end()) {
      const std::string file = (fs::path(pictureFolder_) / ("picture" + std::to_string(pictures_.size()) + ".jpg")).string();
      std::ofstream(file, std::ios::binary) << jpeg;
      it = pictures_.emplace(jpeg, file).first;
    }
    return it->second;
  }

public:
  const std::map<std::string, int>& Unknown() const { return unknown_; }

private:
  std::string pictureFolder_;
  double height_ = 11;
  std::map<std::string, std::pair<std::string, std::string>> fonts_;  // measured name -> (name, file)
  std::map<std::string, std::string> pictures_;                       // JPEG bytes -> file
  std::map<std::string, int> unknown_;
};

// What our job renders for every product, as the peer's layout file.
void WritePeerLayout(const std::string& layoutFile, const std::string& pictureFolder) {
  // The input owns the sheet and the products; both references below are good only while it lives.
  rv::TDemoQuoteInput input(DemoFolder(), kProducts);
  rv::TRVForm& sheet = input.Sheet();
  rv::TRVProductDataGrid& products = input.Products();
  TLayoutWriter writer(pictureFolder);
  rv::TNgGraphicsDocument pages;
  // The backgrounds are rendered once, without any product's data, because the peer draws them
  // from shared forms.
  rv::RenderSheet(sheet, pages, rv::rfBackground, 0, 0, false);
  std::string sheetPages;
  for (int p = 0; p < sheet.PageCount(); ++p) {
    while (pages.PageCount() <= p) pages.AddPage();
    // The loop above adds pages where the rendering left fewer than the sheet has, so that each
    // sheet page has a counterpart to read.
    const rv::TRVPage& page = sheet.GetPage(p);
    if (!sheetPages.empty()) sheetPages += ",";
    sheetPages += "{\"width\":" + Number(page.WidthInches() * 72) + ",\"height\":" + Number(page.HeightInches() * 72) +
                  ",\"background\":" + writer.Page(pages.GetPage(p), page.HeightInches()) + "}";
  }
  std::string filled;
  for (int row = 0; row < products.RowCount(); ++row) {
    // The row's data must be in the sheet before it is rendered. The one document is reused for
    // all rows, hence the Clear() in between.
    sheet.SetQuoteData(products, nullptr, nullptr, row);
    pages.Clear();
    // The background is left out here, since the peer already draws it with doForm and would
    // otherwise draw it twice.
    rv::RenderSheet(sheet, pages, rv::rfSingleLine | rv::rfMultiLine | rv::rfPictures, 0, 0, false);
    std::string product;
    for (int p = 0; p < sheet.PageCount(); ++p) {
      if (!product.empty()) product += ",";
      product += writer.Page(pages.GetPage(p), sheet.GetPage(p).HeightInches());
    }
    if (!filled.empty()) filled += ",\n";
    filled += "[" + product + "]";
  }
  for (const auto& [name, count] : writer.Unknown())
    std::fprintf(stderr, "the peer's layout leaves out %d objects of class %s\n", count, name.c_str());
  // Fonts() is called here, after every page has gone through the writer. The stream is a
  // temporary and closes at the end of the statement, so the file is complete before a peer can
  // read it.
  std::ofstream(layoutFile, std::ios::binary) << "{\"fonts\":" << writer.Fonts() << ",\n\"pages\":[" << sheetPages
                                              << "],\n\"products\":[" << filled << "]}\n";
}

// --- The two sides -------------------------------------------------------------------------

struct TPeerFiles {
  std::string Folder, Script, Layout;
};

const TPeerFiles& PeerFiles() {
  // Built on the first call and returned unchanged after that. Main makes that call ahead of the
  // benchmarks, so neither rendering nor writing the layout falls into a timed run.
  static const TPeerFiles files = [] {
    TPeerFiles f;
    f.Folder = rv::bench::MakeBenchFolder("rv_pdfbench_peer_");
    f.Script = (fs::path(f.Folder) / "quote_pages.py").string();
    f.Layout = (fs::path(f.Folder) / "layout.json").string();
    std::ofstream(f.Script, std::ios::binary) << kPeerScript;
    WritePeerLayout(f.Layout, f.Folder);
    return f;
  }();
  return files;
}

// Here out must be the same path the command writes to: its size is read after the loop and the
// file is then removed, so a later failed run can't report an earlier run's size.
void RunSide(benchmark::State& state, const std::vector<std::string>& command, const std::string& out,
             const char* what) {
  for (auto _ : state) {
    if (!RunProcess(command)) {
      state.SkipWithError(what);
      break;
    }
  }
  state.counters["file_bytes"] = FileBytes(out);
  // The count is per iteration: 1,000 products of 2 pages are 2,000 pages, so a run of 4 seconds
  // shows 500 pages/s.
  state.counters["pages/s"] = benchmark::Counter(kProducts * kSheetPages, benchmark::Counter::kIsIterationInvariantRate);
  std::error_code ec;
  fs::remove(out, ec);
}

void BM_PdfJobProcess(benchmark::State& state) {
  const std::string out = TempFile("job.pdf");
  RunSide(state, {SelfPath(), kJobProcessFlag, out}, out, "the job process failed");
}

void BM_ReportLabProcess(benchmark::State& state) {
  const TPeerFiles& files = PeerFiles();
  const std::string out = TempFile("reportlab.pdf");
  RunSide(state, {"/usr/bin/python3", files.Script, files.Layout, out}, out, "python3 with reportlab failed");
}

// Allocator bytes the job holds when its document is about to end (after
// its last product), for products x 2 pages: what is in use then less what
// was in use when it started.
void BM_JobMemory(benchmark::State& state) {
  // The benchmark's argument counts pages, so 100 means 50 products.
  const int products = static_cast<int>(state.range(0)) / kSheetPages;
  rv::TDemoQuoteInput input(DemoFolder(), products);
  const std::string file = TempFile("memory.pdf");
  double held = 0;
  for (auto _ : state) {
    rv::TRVPDFJob job;
    int done = 0;
    // Taken after the input is loaded and the job is constructed, so neither is part of the
    // result. As doubles, the two readings can be subtracted without wrapping around.
    const double before = static_cast<double>(mallinfo2().uordblks);
    job.OnAfterProduct = [&](rv::TRVPDFJob&, const std::string&, const std::string&) {
      // Sampled inside the callback for the last product, while the job still holds its document;
      // after Execute() returns, that moment has passed. If the last product is never reached, the
      // result stays 0 and main prints no memory goal.
      if (++done == products) held = static_cast<double>(mallinfo2().uordblks) - before;
    };
    job.Execute(input.Sheet(), input.Products(), file, rv::pdoPictures);
  }
  state.counters["heap_bytes"] = held;
  std::error_code ec;
  fs::remove(file, ec);
}

// Our side's process: the demo files loaded and the job run.
int RunJobProcess(const std::string& out) {
  try {
    rv::TDemoQuoteInput input(DemoFolder(), kProducts);
    rv::TRVPDFJob job;
    job.Execute(input.Sheet(), input.Products(), out, rv::pdoPictures);
    return 0;
  } catch (const std::exception& e) {
    // The exit code is all the parent sees: 1 makes RunProcess return false and the benchmark is
    // marked as failed, while the reason goes to stderr.
    std::cerr << "the PDF job failed: " << e.what() << "\n";
    return 1;
  }
}

// What is measured once per process (faces, sizes), measured before the
// memory runs.
void WarmUp() {
  rv::TDemoQuoteInput input(DemoFolder(), 1);
  rv::TRVPDFJob job;
  const std::string file = TempFile("warm.pdf");
  // Uses the same options as the measured runs, so the picture's path is taken here too.
  job.Execute(input.Sheet(), input.Products(), file, rv::pdoPictures);
  std::error_code ec;
  fs::remove(file, ec);
}

}  // namespace

// Wall time is needed because the work is done in a child process, whose CPU time this process's
// own clock doesn't include.
BENCHMARK(BM_PdfJobProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->Apply([](auto* b) {
  rv::bench::MedianOfRuns(b);
});
BENCHMARK(BM_ReportLabProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->Apply([](auto* b) {
  rv::bench::MedianOfRuns(b);
});
BENCHMARK(BM_JobMemory)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()
    ->Apply([](auto* b) { rv::bench::MedianOfRuns(b); });

int main(int argc, char** argv) {
  using namespace rv::bench;
  // Must come before any other set-up: without it the child would start the benchmarks itself and
  // spawn further children.
  if (argc == 3 && std::string(argv[1]) == kJobProcessFlag) return RunJobProcess(argv[2]);
  if (!InitializeShortRun(argc, argv, true)) return 1;
  PeerFiles();  // written before any timing
  WarmUp();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(PeerFiles().Folder, ec);
  PrintTimeGoal(reporter, "pdf-job-vs-reportlab", "BM_PdfJobProcess/real_time", "BM_ReportLabProcess/real_time",
                TGoalBound::kAtLeast, 3);
  const double ours = reporter.Counter("BM_PdfJobProcess/real_time", "file_bytes");
  const double peer = reporter.Counter("BM_ReportLabProcess/real_time", "file_bytes");
  // Both sizes must be above zero, because a failed side reports 0 and the ratio divides by the
  // peer's. With 3 MB against 2.5 MB the ratio is 1.2, within the goal.
  if (ours > 0 && peer > 0) {
    std::printf("file bytes: ours %.0f, reportlab %.0f\n", ours, peer);
    PrintRatioGoal("pdf-size-vs-reportlab", ours / peer, TGoalBound::kAtMost, 1.5);
  }
  const auto heap = [&](int pages) {
    return reporter.Counter("BM_JobMemory/" + std::to_string(pages) + "/real_time", "heap_bytes");
  };
  if (heap(1000) > 0 && heap(10000) > 0) {
    std::printf("pdf job heap_bytes at EndDoc: 100 pages %.0f, 1000 pages %.0f, 10000 pages %.0f\n", heap(100),
                heap(1000), heap(10000));
    // Ten times the pages may hold at most three times the bytes; memory growing in step with the
    // pages would come out near 10. The 100-page figure is printed only for information.
    PrintRatioGoal("pdf-memory-10000-vs-1000", heap(10000) / heap(1000), TGoalBound::kAtMost, 3);
  }
  return 0;
}
