/*
 * Writes a PDF document front to back in one pass, to a file or to memory. Emit counts each byte
 * in position_, and offsets_ holds the start of object n at index n - 1, from which EndDoc makes
 * the cross-reference table. Page contents may get their number first and their bytes later, while
 * pictures wait to be shared or a worker deflates. BeginDoc comes first, then pages and embedded
 * data, then EndDoc, which writes what was held back, the fonts, the page tree and the trailer.
 */
#include "output/pdf/PdfClasses.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/base/LocalTime.h"
#include "core/base/TextTrim.h"
#include "core/base/Zlib.h"
#include "core/pagemodel/PdfNumbers.h"
#include "output/pdf/NorvGraphicsPdf.h"
#include "output/pdf/PdfDeflater.h"
#include "output/pdf/PdfFontSubset.h"
#include "output/pdf/PdfFonts.h"
#include "output/pdf/PdfImages.h"
#include "output/pdf/PdfStrings.h"
#include "platform/check/Invariant.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/DateText.h"

namespace rv {

namespace {

// Bytes gathered in buffer_ before they go to the file in one write.
constexpr std::size_t kFlushBytes = 64 * 1024;
constexpr const char* kProducer = "Norvane Software Inc. PDFCreator";

// A line as the file holds it: every line break inside it (CR LF, CR or LF)
// becomes CR LF, and CR LF ends it.  Lengths and bytes come from the same
// walk, so a stream's /Length always matches what is written.
template <typename Sink>
void WalkWrittenLine(std::string_view line, Sink sink) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c != '\r' && c != '\n') continue;
    sink(line.substr(start, i - start));
    sink(std::string_view("\r\n"));
    // A CR LF pair is one break, so its LF is skipped; otherwise it would give an empty line.
    if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n') ++i;
    start = i + 1;
  }
  sink(line.substr(start));
  sink(std::string_view("\r\n"));
}

// Counts the written form, not the line's own length: "a\nb" has 3 characters but takes 6 bytes,
// with CR LF for the break and CR LF at the end.
std::int64_t WrittenSize(std::string_view line) {
  std::int64_t n = 0;
  WalkWrittenLine(line, [&](std::string_view piece) { n += static_cast<std::int64_t>(piece.size()); });
  return n;
}

std::string Ref(std::int32_t n) { return std::to_string(n) + " 0 R"; }

std::string RefList(const std::vector<std::int32_t>& numbers) {
  std::string text;
  for (std::int32_t n : numbers) text += Ref(n) + " ";
  return text;
}

void AppendU32(std::string& out, std::uint32_t v) {
  // Lowest byte first, whatever the machine's byte order: 258 becomes 02 01 00 00.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string TenDigits(std::int64_t v) {
  char text[32];
  // Cross-reference entries have a fixed width of 20 bytes: ten digits, " 00000 n" and CR LF.
  // Offset 15 is written as 0000000015.
  std::snprintf(text, sizeof text, "%010lld", static_cast<long long>(v));
  return text;
}

}  // namespace

TPDFRect PDFRect(double left, double top, double right, double bottom) { return TPDFRect{left, top, right, bottom}; }

void TPDFObject::WriteEntries(std::vector<std::string>& lines) const {
  for (const auto& [name, value] : Entries) lines.push_back("/" + name + " " + value);
}

// Empty for a number outside 1 to 4. The catalog leaves /PageMode out for 0, so the reader then
// uses its default.
std::string TPDFCatalog::GetPageModeName() const {
  switch (PageMode) {
    case 1: return "/UseNone";
    case 2: return "/UseOutlines";
    case 3: return "/UseThumbs";
    case 4: return "/FullScreen";
    default: return "";
  }
}

// Includes the CR LF after the last line, so "endstream" can follow at the start of a line.
std::int64_t TPDFContentsStream::GetLength() const {
  std::int64_t n = 0;
  for (const std::string& line : Lines) n += WrittenSize(line);
  return n;
}

std::int64_t TPDFContentsStream::LoadFromGraphicsPage(TNgGraphicsPage& page, TRVFontList& fonts,
                                                      double pageHeightInches, const TPDFPictureSink& pictures) {
  // This convertor has no Shown set, so the codes used have to be found later by scanning the
  // body. Lines are replaced, not added to.
  TNorvGfxPDFConvertor convertor;
  convertor.PageHeight = pageHeightInches;
  convertor.Pictures = pictures;
  convertor.Convert(page, fonts);
  Lines = std::move(convertor.Lines);
  return GetLength();
}

void TPDFContentsStream::WriteTextObject(std::vector<std::string>& lines) const {
  lines.push_back("<<");
  lines.push_back("/Length " + std::to_string(GetLength()));
  WriteEntries(lines);
  lines.push_back(">>");
  lines.push_back("stream");
  lines.insert(lines.end(), Lines.begin(), Lines.end());
  lines.push_back("endstream");
}

void TPDFContentsStream::WriteBinaryObject(std::string& bytes) const {
  // The length covers Data alone; the line break before "endstream" is outside it. The result must
  // go out through WriteStreamObject, because WriteLines would rewrite CR and LF bytes inside the
  // binary data.
  std::vector<std::string> head{"<<", "/Length " + std::to_string(Data.size())};
  WriteEntries(head);
  head.push_back(">>");
  head.push_back("stream");
  for (const std::string& line : head) bytes += line + "\r\n";
  bytes += Data;
  bytes += "\r\nendstream\r\n";
}

// The absolute value lets either edge be the larger one, as a rectangle may run up or down the
// page.
double TPDFPage::GetWidthInches() const { return std::fabs(PageRect.Right - PageRect.Left) / 72; }
double TPDFPage::GetHeightInches() const { return std::fabs(PageRect.Bottom - PageRect.Top) / 72; }

TPDFDocument::TPDFDocument() { Fonts.AddFont("Arial", 0); }

TPDFDocument::~TPDFDocument() = default;

void TPDFDocument::Emit(std::string_view bytes) {
  // Counted even while the bytes are only buffered, so position_ is the place in the finished
  // file. Output that went round this method would shift every later offset.
  position_ += static_cast<std::int64_t>(bytes.size());
  if (!file_) {
    memory_.append(bytes);
    return;
  }
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushBytes) Flush();
}

void TPDFDocument::Flush() {
  // In memory mode there is no buffer to empty, as Emit appends to memory_ directly.
  if (!file_ || buffer_.empty()) return;
  file_->Stream().WriteBuffer(buffer_.data(), buffer_.size());
  buffer_.clear();
}

std::int32_t TPDFDocument::NewObjectNumber() {
  // Records the current position as the start of the object, so the caller must write its header
  // next. Use ReserveObjectNumber for an object written later.
  offsets_.push_back(position_);
  return static_cast<std::int32_t>(offsets_.size());
}

int TPDFDocument::BeginDoc(const std::string& fileName) {
  if (open_) return -1;
  file_.reset();
  memory_.clear();
  buffer_.clear();
  // Without a name the document is built in memory_. If opening the file throws, open_ is still
  // false and BeginDoc can be called again.
  if (!fileName.empty()) file_ = std::make_unique<TAtomicFile>(fileName);
  position_ = 0;
  offsets_.clear();
  shown_.Clear();
  graphicsPages_ = 0;
  pictures_.Clear();
  held_.clear();
  imageResources_.clear();
  deflater_.reset();
  linesPerPage_ = 0;
  open_ = true;
  if (Fonts.Count() == 0) Fonts.AddFont("Arial", 0);
  // Must be the first output, since offsets count from "%PDF". The second line is a comment of
  // bytes above 127, which marks the file as binary for tools that would convert text.
  Emit("%PDF-1.2\r\n%\xDF\xDE\xD3\xD2\r\n\r\n");
  // Has to come before any other object, because the trailer names the information object as
  // number 1.
  WriteInfo();
  return 0;
}

void TPDFDocument::WriteInfo() {
  // A CreationTime of 0 means the current local time.
  const TDateTime when = CreationTime != 0 ? CreationTime : Norv_UTCToLocal(Norv_NowUTC());
  const std::int32_t n = WriteObject({"<<", "/Creator ()",
                                      "/CreationDate (" + FormatDateTime("mmm d, yyyy h:nn:ss AM/PM", when,
                                                                         StoredFormatSettings()) + ")",
                                      "/Title " + PDFTextString(Title), "/Author " + PDFTextString(Author),
                                      "/Producer " + PDFString(kProducer), ">>"});
  assert(n == 1);
  (void)n;
}

int TPDFDocument::AddPage() {
  Pages.push_back(std::make_unique<TPDFPage>());
  return static_cast<int>(Pages.size()) - 1;
}

TPDFPage& TPDFDocument::NewPage() { return *Pages[static_cast<std::size_t>(AddPage())]; }

TPDFPage* TPDFDocument::LastPage() { return Pages.empty() ? nullptr : Pages.back().get(); }

TPDFPage* TPDFDocument::GetPage(int index) {
  if (index < 0 || index >= static_cast<int>(Pages.size())) return nullptr;
  return Pages[static_cast<std::size_t>(index)].get();
}

TPDFPageSize TPDFDocument::AddGraphicsPage(int pageIndex, TNgGraphicsPage& page, double widthInches,
                                           double heightInches, const std::string& title, bool storeOnly) {
  // With storeOnly the contents object is written but belongs to no page yet: the scratch page is
  // dropped, and the number stays in StoredContents for AddStoredContents.
  TPDFPage scratch;
  TPDFPage* target = &scratch;
  if (!storeOnly) target = GetPage(pageIndex) ? LastPage() : &NewPage();
  const double wpt = widthInches * 72, hpt = heightInches * 72;
  const auto w = static_cast<std::int32_t>(std::nearbyint(wpt));
  const auto h = static_cast<std::int32_t>(std::nearbyint(hpt));
  // The height is stored negative, and WritePageTree takes Top - Bottom to turn it back. 8.5 by 11
  // inches gives {0, 0, 612, -792} and is written as [0 0 612 792].
  target->MediaBox = TPDFBox{0, 0, w, -h};
  // The size of the latest page is also kept for the document and becomes the box of the page
  // tree's root.
  MediaBox = target->MediaBox;
  const std::int32_t n = WriteGraphicsContents(page, heightInches);
  target->Contents.push_back(n);
  target->Title = title;
  if (storeOnly) StoredContents.push_back(n);
  // The size returned is in points before rounding, unlike the media box.
  return TPDFPageSize{wpt, hpt};
}

// Lists a contents object already in the file once more, so content repeated on many pages is
// stored once. An unknown stored index returns -1 and changes nothing.
int TPDFDocument::AddStoredContents(int pageIndex, int storedIndex) {
  if (storedIndex < 0 || storedIndex >= static_cast<int>(StoredContents.size())) return -1;
  if (!GetPage(pageIndex)) AddPage();
  LastPage()->Contents.push_back(StoredContents[static_cast<std::size_t>(storedIndex)]);
  return static_cast<int>(Pages.size()) - 1;
}

std::int32_t TPDFDocument::WriteContentsStream(const TPDFContentsStream& stream) {
  const std::int32_t n = ReserveObjectNumber();
  WriteContentsStreamAs(n, stream);
  return n;
}

void TPDFDocument::WriteContentsStreamAs(std::int32_t n, const TPDFContentsStream& stream, bool noted) {
  // The lines as the file holds them, made in one piece.
  std::size_t size = 0;
  // Two bytes more per line for its CR LF. Line breaks inside a line may need more, and the string
  // then simply grows.
  for (const std::string& line : stream.Lines) size += line.size() + 2;
  std::string body;
  body.reserve(size);
  for (const std::string& line : stream.Lines) AppendWrittenLine(body, line);
  WriteContentsBodyAs(n, body, stream.Entries, noted);
}

std::int32_t TPDFDocument::WriteGraphicsContents(TNgGraphicsPage& page, double heightInches) {
  ++graphicsPages_;
  // Without a window nothing is held back: pictures go inline and the stream is passed on at once.
  if (PictureWindow <= 0) {
    TPDFContentsStream stream;
    stream.LoadFromGraphicsPage(page, Fonts, heightInches);
    return WriteContentsStream(stream);
  }
  // A picture not shown within the window before this page is no longer
  // looked for.
  pictures_.Expire(graphicsPages_, PictureWindow);
  THeldContents held;
  // The page needs the number now, though the body may be written many pages later.
  held.Number = ReserveObjectNumber();
  TNorvGfxPDFConvertor convertor;
  convertor.PageHeight = heightInches;
  convertor.Shown = &shown_;
  convertor.Lines.reserve(linesPerPage_);
  convertor.Pictures = [&](std::size_t line, const TNgPicture& picture) {
    // A picture's first showing only waits. The second writes the image object, and later ones
    // find Object set and reuse it. Writing an object in the middle of the conversion is possible
    // because the page's own lines are still in memory.
    TPDFPictureRef shown = pictures_.Show(picture, graphicsPages_);
    if (shown->Showings > 1 && shown->Object < 0) ShareImage(*shown);
    // Remembers which line to fill; the convertor leaves that line empty.
    held.Pictures.emplace_back(line, std::move(shown));
  };
  convertor.Convert(page, Fonts);
  // The longest page so far sets the reservation for the next, which saves reallocating while its
  // lines are made.
  linesPerPage_ = std::max(linesPerPage_, convertor.Lines.size());
  held.Stream.Lines = std::move(convertor.Lines);
  // The convertor reported each character to shown_, so the body need not be scanned for them.
  held.Noted = true;
  const std::int32_t n = held.Number;
  held_.push_back(std::move(held));
  // A page without pictures goes out straight away, and so do earlier pages whose last waiting
  // picture was shared just now.
  WriteDecidedContents();
  return n;
}

void TPDFDocument::ShareImage(TPDFPicture& picture) {
  // The count before the entry is added gives the name, so the first shared image is "/Im0". The
  // resource entry below must carry the same number as the "Do" in the contents.
  picture.Name = static_cast<int>(imageResources_.size());
  picture.Object = WriteStreamObject(ImageObjectBody(picture.Image));
  imageResources_.push_back("/Im" + std::to_string(picture.Name) + " " + Ref(picture.Object));
}

namespace {

// The line of a decided picture: its image object drawn by name, or the
// image inline (one line holding the inline image's lines).  False while
// the picture waits.
bool FillPictureLine(std::string& line, const TPDFPicture& picture) {
  // A shared image is preferred: the inline form is used where there is no image object.
  if (picture.Object >= 0) {
    line = "/Im" + std::to_string(picture.Name) + " Do";
    return true;
  }
  if (!picture.Inline) return false;
  std::vector<std::string> image;
  AppendInlineImageData(image, picture.Image);
  line.clear();
  for (const std::string& part : image) {
    // Breaks go between the parts only, as the end of the line is added on writing.
    // AppendWrittenLine takes CR LF as one break, so these stay as they are.
    if (!line.empty()) line += "\r\n";
    line += part;
  }
  return true;
}

}  // namespace

void TPDFDocument::WriteDecidedContents() {
  std::vector<THeldContents> waiting;
  for (THeldContents& held : held_) {
    // Collects the uses still undecided. A filled line is not visited again, and the contents are
    // written once none is left. Objects may therefore reach the file out of number order, which
    // the cross-reference table allows.
    std::vector<std::pair<std::size_t, TPDFPictureRef>> open;
    for (auto& use : held.Pictures)
      if (!FillPictureLine(held.Stream.Lines[use.first], *use.second)) open.push_back(std::move(use));
    held.Pictures = std::move(open);
    if (held.Pictures.empty()) WriteContentsStreamAs(held.Number, held.Stream, held.Noted);
    else waiting.push_back(std::move(held));
  }
  // The pages still waiting keep their order.
  held_ = std::move(waiting);
}

std::int32_t TPDFDocument::WriteContentsBody(std::string_view body) {
  const std::int32_t n = ReserveObjectNumber();
  WriteContentsBodyAs(n, body);
  return n;
}

void TPDFDocument::WriteContentsBodyAs(std::int32_t n, std::string_view body,
                                       const std::vector<std::pair<std::string, std::string>>& entries, bool noted) {
  // The font subsets are cut from the codes in shown_, so a body from elsewhere is scanned here,
  // while it is still plain text.
  if (!noted) {
    shown_.BeginStream();
    shown_.Scan(body);
  }
  if (!CompressContents) {
    WriteStreamBodyAs(n, body, entries, false);
    return;
  }
  // The deflater carries a number and bytes but no extra entries, so a stream with entries is
  // compressed on the spot.
  if (!entries.empty()) {
    WriteStreamBodyAs(n, ZlibCompress(body), entries, true);
    return;
  }
  // Deflated on the worker while the next pages are made.
  if (!deflater_) deflater_ = std::make_unique<TPDFDeflater>();
  // Add hands back streams that are finished, perhaps of earlier pages. They are written here by
  // the caller, so the worker never touches position_ or offsets_.
  for (const TPDFDeflater::TDone& done : deflater_->Add(n, std::string(body)))
    WriteStreamBodyAs(done.Number, done.Data, {}, true);
}

void TPDFDocument::WriteDeflatedContents() {
  if (!deflater_) return;
  // Waits for the rest. This has to happen before the cross-reference table, where each reserved
  // number needs an offset.
  for (const TPDFDeflater::TDone& done : deflater_->Finish()) WriteStreamBodyAs(done.Number, done.Data, {}, true);
  deflater_.reset();
}

void TPDFDocument::WriteStreamBodyAs(std::int32_t n, std::string_view data,
                                     const std::vector<std::pair<std::string, std::string>>& entries, bool deflated) {
  // The number must be reserved and still unwritten (offset -1); a second write would leave two
  // objects with one number.
  RV_ASSERT(n >= 1 && n <= static_cast<std::int32_t>(offsets_.size()) && offsets_[static_cast<std::size_t>(n - 1)] < 0);
  offsets_[static_cast<std::size_t>(n - 1)] = position_;
  std::string head = std::to_string(n);
  head += " 0 obj\r\n<<\r\n/Length ";
  head += std::to_string(data.size());
  head += "\r\n";
  if (deflated) head += "/Filter /FlateDecode\r\n";
  for (const auto& [name, value] : entries) head += "/" + name + " " + value + "\r\n";
  head += ">>\r\nstream\r\n";
  Emit(head);
  // Emitted byte for byte, as /Length above is the size of data. A plain body is expected to end
  // with its own line break, since "endstream" follows directly.
  Emit(data);
  // Deflated data ends anywhere: the line break before "endstream" is not
  // part of it.
  Emit(deflated ? "\r\nendstream\r\nendobj\r\n" : "endstream\r\nendobj\r\n");
}

std::int32_t TPDFDocument::WriteObject(const std::vector<std::string>& lines) {
  // No lines take no number, so the numbering stays without gaps.
  if (lines.empty()) return -1;
  const std::int32_t n = ReserveObjectNumber();
  WriteObjectAs(n, lines);
  return n;
}

std::int32_t TPDFDocument::ReserveObjectNumber() {
  // -1 marks a number given out but not written; EndDoc asserts that none is left.
  offsets_.push_back(-1);
  return static_cast<std::int32_t>(offsets_.size());
}

void TPDFDocument::WriteObjectAs(std::int32_t n, const std::vector<std::string>& lines) {
  RV_ASSERT(n >= 1 && n <= static_cast<std::int32_t>(offsets_.size()) && offsets_[static_cast<std::size_t>(n - 1)] < 0);
  // Taken before the "obj" line, which is where a cross-reference entry has to point.
  offsets_[static_cast<std::size_t>(n - 1)] = position_;
  WriteLines({std::to_string(n) + " 0 obj"});
  WriteLines(lines);
  WriteLines({"endobj"});
}

std::int32_t TPDFDocument::WriteStreamObject(const std::string& bytes) {
  const std::int32_t n = NewObjectNumber();
  WriteLines({std::to_string(n) + " 0 obj"});
  // The bytes bypass WriteLines, which would turn single CR or LF bytes of binary data into CR LF.
  Emit(bytes);
  WriteLines({"endobj"});
  return n;
}

std::int64_t TPDFDocument::WriteLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return -1;
  const std::int64_t start = position_;
  for (const std::string& line : lines) WalkWrittenLine(line, [this](std::string_view piece) { Emit(piece); });
  // The number of bytes written, line ends included; -1 when there was nothing to write.
  return position_ - start;
}

void TPDFDocument::WriteComment(const std::string& line) {
  // The comment precedes the object it marks: its cross-reference entry
  // then points at the comment line, which readers skip.
  Emit(CommentText(line));
  Emit("\r\n");
}

void TPDFDocument::EmbedData(const std::string& data, const std::string& commentLine, const std::string& typeName,
                             bool compressed, int level) {
  // Data of nothing but blanks leaves no object and no comment in the file.
  if (Trim(data).empty()) return;
  TPDFContentsStream stream;
  stream.IsText = false;
  stream.Entries = {{"NorvaneXMLType", "/" + typeName}, {"NorvaneXMLCompressed", compressed ? "/True" : "/False"}};
  if (compressed) {
    const std::string deflated = ZlibCompress(data, level);
    // The compressed form has its own 19 byte header: the seven letters, then the plain size, the
    // deflated size and a zero, four bytes each. 300 bytes deflated to 120 make a stream of 139.
    // No /Filter is named, because the header makes it no plain deflate stream.
    stream.Data = "NORVXML";
    AppendU32(stream.Data, static_cast<std::uint32_t>(data.size()));
    AppendU32(stream.Data, static_cast<std::uint32_t>(deflated.size()));
    AppendU32(stream.Data, 0);
    stream.Data += deflated;
  } else {
    stream.Data = data;
  }
  std::string body;
  stream.WriteBinaryObject(body);
  // Kept because WriteStreamObject records the position after the comment; the entry is then moved
  // back to the comment line.
  const std::int64_t commentAt = position_;
  WriteComment(commentLine);
  const std::int32_t n = WriteStreamObject(body);
  offsets_[static_cast<std::size_t>(n - 1)] = commentAt;
}

int TPDFDocument::EndDoc() {
  if (!open_) return -1;
  // No page comes to show a held picture again.
  pictures_.DecideAll();
  WriteDecidedContents();
  RV_ASSERT(held_.empty());
  WriteDeflatedContents();
  WriteFonts();
  WritePageTree();
  // Taken before the table is written, as "startxref" must give the place of the word "xref".
  const std::int64_t xref = position_;
  const std::size_t m = offsets_.size();
  RV_ASSERT(std::none_of(offsets_.begin(), offsets_.end(), [](std::int64_t at) { return at < 0; }));
  std::vector<std::string> lines;
  lines.reserve(m + 12);
  lines.push_back("xref");
  // One more than the objects written, because entry 0 is the head of the free list. With 40
  // objects the table covers 0 to 40 and /Size is 41.
  lines.push_back("0 " + std::to_string(m + 1));
  lines.push_back("0000000000 65535 f");
  for (std::int64_t offset : offsets_) lines.push_back(TenDigits(offset) + " 00000 n");
  lines.insert(lines.end(), {"trailer", "<<", "/Size " + std::to_string(m + 1), "/Info 1 0 R",
                             "/Root " + std::to_string(root_) + " 0 R", ">>", "startxref", std::to_string(xref),
                             "%%EOF"});
  WriteLines(lines);
  // The last buffered bytes must reach the file before it is committed. A document that never gets
  // here is never committed.
  Flush();
  if (file_) {
    file_->Commit();
    file_.reset();
  }
  open_ = false;
  return 0;
}

void TPDFDocument::WriteFonts() {
  FontResources.clear();
  for (int i = 0; i < Fonts.Count(); ++i) {
    // Both names stand for Windows bitmap fonts, which have no TrueType outlines to embed. The
    // index stays the same, so "/F" names in contents already written remain valid.
    if (Fonts.GetFont(i).Name == "System" || Fonts.GetFont(i).Name == "MS Sans Serif") Fonts.SetName(i, "Arial");
    FontResources.push_back("/F" + std::to_string(i) + " " + Ref(WriteFont(i)));
  }
}

std::int32_t TPDFDocument::WriteFont(int index) {
  const TRVFont& font = Fonts.GetFont(index);
  const std::string base = PDFBaseFontName(font);
  const auto comma = base.find(',');
  // Puts the style suffix of the PDF name behind the real name: a base of "TimesNewRoman,Bold" for
  // "Times New Roman" gives "Times New Roman,Bold".
  const std::string measured = comma == std::string::npos ? font.Name : font.Name + base.substr(comma);
  // The face measured goes into the file: a reader without it (or with
  // another face of the name) would draw its own glyphs at our widths.
  const TPDFCodeSet codes = shown_.Of(index);
  const std::string program = TrueTypeSubset(PDFMeasuredFace(measured)->Info(), codes);
  // Four objects follow in a fixed order: widths n, descriptor n + 1, font dictionary n + 2 and
  // font program n + 3. They refer to each other by these numbers before they exist, so no other
  // object may be written in between. With 20 objects so far they are 21 to 24.
  const std::int32_t n = static_cast<std::int32_t>(offsets_.size()) + 1;
  const TPDFEmbeddedFace embedded{SubsetTag(base, codes), n + 3};
  std::vector<std::string> descriptor, widths;
  int first = 0, last = 0;
  BuildFontDescriptor(measured, descriptor, widths, first, last, program.empty() ? nullptr : &embedded);
  [[maybe_unused]] const std::int32_t written = WriteObject(widths);
  RV_ASSERT(written == n);
  WriteObject(descriptor);
  // Without a program the font goes by its plain name and the reader has to supply it. The subset
  // tag is for embedded fonts.
  const std::string baseFont = program.empty() ? base : embedded.Tag + "+" + base;
  const std::int32_t dict = WriteObject({"<<", "/Type /Font", "/Subtype /TrueType", "/Name /F" + std::to_string(index),
                                         "/BaseFont /" + baseFont, "/Encoding /WinAnsiEncoding",
                                         "/FirstChar " + std::to_string(first), "/LastChar " + std::to_string(last),
                                         "/Widths " + Ref(n), "/FontDescriptor " + Ref(n + 1), ">>"});
  if (!program.empty()) {
    [[maybe_unused]] const std::int32_t file = WriteFontProgram(program);
    RV_ASSERT(file == embedded.FontFile);
  }
  return dict;
}

std::int32_t TPDFDocument::WriteFontProgram(const std::string& program) {
  TPDFContentsStream stream;
  stream.IsText = false;
  // Length1 is the size of the program before compression, which PDF asks for with an embedded
  // TrueType font.
  stream.Entries = {{"Length1", std::to_string(program.size())}, {"Filter", "/FlateDecode"}};
  stream.Data = ZlibCompress(program);
  std::string body;
  stream.WriteBinaryObject(body);
  return WriteStreamObject(body);
}

void TPDFDocument::WritePagesNode(const TPDFPages& node) {
  std::vector<std::string> lines{"<<", "/Type /Pages"};
  if (!node.Kids.empty()) lines.push_back("/Kids [" + RefList(node.Kids) + "]");
  // A count of 0 means the number of kids, which fits a group whose kids are pages. The root sets
  // its own, because /Count means pages, not groups.
  lines.push_back("/Count " + std::to_string(node.Count != 0 ? node.Count : static_cast<std::int32_t>(node.Kids.size())));
  if (!node.Resources.empty()) {
    lines.push_back("/Resources <<");
    lines.insert(lines.end(), node.Resources.begin(), node.Resources.end());
    lines.push_back(">>");
  }
  const TPDFBox& b = node.MediaBox;
  // A left edge of -1 means no box of its own, and a parent of -1 means the root.
  if (b.Left != -1)
    lines.push_back("/MediaBox [" + std::to_string(b.Left) + " " + std::to_string(b.Top) + " " +
                    std::to_string(std::abs(b.Right - b.Left)) + " " + std::to_string(std::abs(b.Top - b.Bottom)) +
                    " ]");
  if (node.Parent != -1) lines.push_back("/Parent " + Ref(node.Parent));
  lines.push_back(">>");
  WriteObject(lines);
}

void TPDFDocument::WritePageTree() {
  if (!FontResources.empty()) {
    // Fonts and images are listed at the root alone; pages inherit them, so any page can use any
    // "/F" or "/Im" name.
    PageTree.Resources = {"/Font <<"};
    PageTree.Resources.insert(PageTree.Resources.end(), FontResources.begin(), FontResources.end());
    PageTree.Resources.push_back(">>");
  }
  if (!imageResources_.empty()) {
    PageTree.Resources.push_back("/XObject <<");
    PageTree.Resources.insert(PageTree.Resources.end(), imageResources_.begin(), imageResources_.end());
    PageTree.Resources.push_back(">>");
  }
  PageTree.MediaBox = MediaBox;
  // The numbers are worked out before anything is written, as pages name their parent and groups
  // their kids: first the pages, then the groups, then the root. Nothing else may be written in
  // between. With 30 objects and 20 pages, g is 6 and k is 4: pages 31 to 50, groups 51 to 54,
  // root 55.
  const auto n0 = static_cast<std::int32_t>(offsets_.size());
  const auto p = static_cast<std::int32_t>(Pages.size());
  // About the square root of the page count, but at least 6 pages to a group, which keeps both
  // levels of the tree short: 100 pages make 10 groups of 10.
  const auto g = std::max<std::int32_t>(6, static_cast<std::int32_t>(std::nearbyint(std::sqrt(p) + 0.5)));
  // Rounded up, so a last group that is not full still counts; no pages give no groups.
  const std::int32_t k = (p + g - 1) / g;
  const std::int32_t root = n0 + p + k + 1;
  TPDFPagesList groups;
  for (std::int32_t j = 0; j < k; ++j) {
    groups.push_back(std::make_unique<TPDFPages>());
    groups.back()->Parent = root;
  }
  Outlines.clear();
  for (std::int32_t i = 0; i < p; ++i) {
    TPDFPage& page = *Pages[static_cast<std::size_t>(i)];
    const std::int32_t number = n0 + 1 + i, group = i / g;
    groups[static_cast<std::size_t>(group)]->Kids.push_back(number);
    page.Parent = n0 + p + 1 + group;
    // Pages without a title get no outline entry.
    if (!page.Title.empty()) {
      Outlines.push_back(std::make_unique<TPDFOutline>());
      Outlines.back()->Title = page.Title;
      Outlines.back()->Dest = number;
    }
    std::vector<std::string> lines{"<<", "/Type /Page"};
    if (!page.Contents.empty()) lines.push_back("/Contents [" + RefList(page.Contents) + "]");
    const TPDFBox& b = page.MediaBox;
    // A page with no box of its own inherits the one at the root.
    if (b.Left != -1)
      lines.push_back("/MediaBox [" + std::to_string(b.Left) + " " + std::to_string(b.Top) + " " +
                      std::to_string(b.Right - b.Left) + " " + std::to_string(b.Top - b.Bottom) + "]");
    lines.push_back("/Parent " + Ref(page.Parent));
    lines.push_back(">>");
    [[maybe_unused]] const std::int32_t written = WriteObject(lines);
    assert(written == number);
  }
  PageTree.Kids.clear();
  for (std::int32_t j = 0; j < k; ++j) {
    // Written in the order of j, so that each group gets the number its pages already name as
    // parent.
    WritePagesNode(*groups[static_cast<std::size_t>(j)]);
    PageTree.Kids.push_back(n0 + p + 1 + j);
  }
  PageTree.Count = p;
  PageTree.Parent = -1;
  // With no pages Count 0 would stand for the kids: there are none either.
  WritePagesNode(PageTree);
  assert(static_cast<std::int32_t>(offsets_.size()) == root);
  Catalog.Pages = root;
  // Comes before the catalog is put together, because it sets Catalog.Outlines when there are
  // entries.
  WriteOutlines();
  std::vector<std::string> catalog{"<<", "/Type /Catalog", "/Pages " + Ref(Catalog.Pages)};
  if (Catalog.Outlines != -1) catalog.push_back("/Outlines " + Ref(Catalog.Outlines));
  if (Catalog.PageMode != 0) catalog.push_back("/PageMode " + Catalog.GetPageModeName());
  catalog.push_back(">>");
  root_ = WriteObject(catalog);
}

void TPDFDocument::WriteOutlines() {
  const auto m = static_cast<std::int32_t>(Outlines.size());
  if (m == 0) return;
  // The outline root takes number o and the entries o + 1 to o + m, so neighbours can be linked
  // before they are written.
  const std::int32_t o = static_cast<std::int32_t>(offsets_.size()) + 1;
  WriteObject({"<<", "/First " + Ref(o + 1), "/Last " + Ref(o + m), ">>"});
  Catalog.Outlines = o;
  for (std::int32_t k = 0; k < m; ++k) {
    TPDFOutline& outline = *Outlines[static_cast<std::size_t>(k)];
    outline.Parent = o;
    // Entry k has number o + k + 1. With o 60 and three entries, the middle one is 62, with /Prev
    // 61 and /Next 63; -1 at either end means no link.
    outline.Prev = k > 0 ? o + k : -1;
    outline.Next = k + 1 < m ? o + k + 2 : -1;
    // The three nulls open the page with the reader's present position and zoom left as they are.
    std::vector<std::string> lines{"<<", "/Parent " + Ref(o), "/Dest [" + Ref(outline.Dest) + " /XYZ null null null]",
                                   "/Title " + PDFTextString(outline.Title)};
    for (const auto& [key, value] : {std::pair{"/Next", outline.Next}, std::pair{"/Prev", outline.Prev},
                                     std::pair{"/First", outline.First}, std::pair{"/Last", outline.Last}})
      if (value != -1) lines.push_back(std::string(key) + " " + Ref(value));
    if (outline.Count != 0) lines.push_back("/Count " + std::to_string(outline.Count));
    lines.push_back(">>");
    WriteObject(lines);
  }
}

void AppendWrittenLine(std::string& body, std::string_view line) {
  // Most lines hold no line break: they are copied whole.
  if (std::memchr(line.data(), '\n', line.size()) == nullptr && std::memchr(line.data(), '\r', line.size()) == nullptr) {
    body.append(line);
    body.append("\r\n", 2);
    return;
  }
  // Gives the same bytes as WriteLines, so a length taken from GetLength holds for a body made
  // here too.
  WalkWrittenLine(line, [&body](std::string_view piece) { body.append(piece); });
}

namespace {

// "<x> <y> <op>" appended to text.
void AppendPointOperation(std::string& text, double x, double y, std::string_view op) {
  AppendTruncated(text, 3, x);
  text += ' ';
  AppendTruncated(text, 3, y);
  text += ' ';
  text += op;
}

}  // namespace

// Coordinates are written as given, without scaling or flipping, so they must be points from the
// bottom of the page. A line from (72, 720) to (144, 720) gives "72 720 m", "144 720 l" and "S".
void AddLineToContents(TPDFContentsStream& stream, double x1, double y1, double x2, double y2) {
  std::string& start = stream.Lines.emplace_back();
  AppendPointOperation(start, x1, y1, "m");
  std::string& line = stream.Lines.emplace_back();
  AppendPointOperation(line, x2, y2, "l");
  stream.Lines.emplace_back("S");
}

// The same operators for a body that goes to WriteContentsBody. Nothing adds line ends later, so
// they are written here, and the last one lets "endstream" follow on its own line.
void AddLineToContents(std::string& body, double x1, double y1, double x2, double y2) {
  AppendPointOperation(body, x1, y1, "m\r\n");
  AppendPointOperation(body, x2, y2, "l\r\nS\r\n");
}

void AddBitmapToContents(const QImage& bitmap, std::vector<std::string>& lines, const TPDFRect& rect,
                         const std::string* caption) {
  // Always drawn inline: this path has no picture window and shares no image objects.
  AppendInlineImage(lines, PlacementFromRect(rect.Left, rect.Top, rect.Right, rect.Bottom), caption, bitmap);
}

}  // namespace rv
