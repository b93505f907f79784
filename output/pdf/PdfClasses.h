// The PDF document writer: PDF 1.2, every line ended by CR LF, TrueType fonts
// with WinAnsiEncoding, each embedded as a subset of the glyphs its pages
// show, pictures as inline images (or, with a PictureWindow, a picture that
// several pages show as one image object they all draw).
//
// The writer streams: a contents stream or a data object is written the
// moment it is made (a page-model page that shows a picture first may wait
// for the pages of its PictureWindow); only the fonts, the page tree, the
// outlines, the catalog and the cross-reference table wait for EndDoc.  A file goes into
// a temporary file beside its target and replaces the target only when
// EndDoc has completed it, so a failed or abandoned document leaves any
// older file as it was.
//
// Calling order: BeginDoc; any mix of AddGraphicsPage, AddPage/NewPage with a
// contents stream written by WriteContentsStream and its number added to the
// page's Contents, AddStoredContents and EmbedData; EndDoc.  Arial is font 0
// of every document, so "/F0" always names a font.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/pagemodel/RVFontList.h"
#include "output/pdf/NorvGraphicsPdf.h"
#include "output/pdf/PdfPictures.h"
#include "output/pdf/PdfShownCodes.h"
#include "platform/text/DateTime.h"

namespace rv {

class TAtomicFile;
class TNgGraphicsPage;
class TPDFDeflater;

}  // namespace rv

class QImage;

namespace rv {

// A rectangle of four doubles, as given (not normalised).
struct TPDFRect {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};
TPDFRect PDFRect(double left, double top, double right, double bottom);

// A media box; Left -1 means that none is written.
struct TPDFBox {
  std::int32_t Left = -1, Top = 0, Right = 0, Bottom = 0;
};

class TPDFObject {
public:
  explicit TPDFObject(std::string typeName = "PDFObject") : TypeName(std::move(typeName)) {}
  std::string TypeName;
  // Extra dictionary keys, written "/<name> <value>" in this order.
  std::vector<std::pair<std::string, std::string>> Entries;
  void WriteEntries(std::vector<std::string>& lines) const;
};

class TPDFCatalog : public TPDFObject {
public:
  TPDFCatalog() : TPDFObject("/Catalog") {}
  std::int32_t Pages = -1;
  std::int32_t Outlines = -1;
  // 1 UseNone, 2 UseOutlines, 3 UseThumbs, 4 FullScreen; 0 writes none.
  std::uint8_t PageMode = 2;
  std::string GetPageModeName() const;
};

class TPDFContentsStream : public TPDFObject {
public:
  TPDFContentsStream() : TPDFObject("ContentsStream") {}
  std::vector<std::string> Lines;  // the body in text mode, one operator line each
  std::string Data;                // the body in binary mode
  bool IsText = true;

  // The bytes Lines take in the file, a CR LF after every line.
  std::int64_t GetLength() const;
  // Replaces Lines by the page converted into operators; returns GetLength.
  // With pictures set, each picture's line is left for the sink to fill.
  std::int64_t LoadFromGraphicsPage(TNgGraphicsPage& page, TRVFontList& fonts, double pageHeightInches,
                                    const TPDFPictureSink& pictures = {});
  // The object's dictionary and stream, appended to lines or to bytes.
  void WriteTextObject(std::vector<std::string>& lines) const;
  void WriteBinaryObject(std::string& bytes) const;
};

class TPDFPages : public TPDFObject {
public:
  TPDFPages() : TPDFObject("/Pages") {}
  std::vector<std::int32_t> Kids;
  TPDFBox MediaBox;
  std::vector<std::string> Resources;
  std::int32_t Parent = -1;  // -1: none
  std::int32_t Count = 0;    // 0: the number of kids
};

class TPDFPage : public TPDFObject {
public:
  TPDFPage() : TPDFObject("/Page") {}
  TPDFBox MediaBox;  // Left -1: inherited from the root
  TPDFRect PageRect{0, 0, 612, 792};
  std::vector<std::int32_t> Contents;
  std::int32_t Parent = -1;
  std::string Title;  // a page with a title gets an outline entry

  double GetWidthInches() const;
  double GetHeightInches() const;
};

class TPDFOutline : public TPDFObject {
public:
  TPDFOutline() : TPDFObject("OutlineNode") {}
  std::string Title;
  std::int32_t Dest = -1;
  std::int32_t Parent = -1, Prev = -1, Next = -1, First = -1, Last = -1;
  std::int32_t Count = 0;
};

using TPDFPageList = std::vector<std::unique_ptr<TPDFPage>>;
using TPDFPagesList = std::vector<std::unique_ptr<TPDFPages>>;
using TPDFOutlineList = std::vector<std::unique_ptr<TPDFOutline>>;

// What AddGraphicsPage gives back: the page size in points, unrounded.
struct TPDFPageSize {
  double WidthPoints = 0;
  double HeightPoints = 0;
};

class TPDFDocument {
public:
  TPDFDocument();
  // A document still open is dropped: its temporary file is removed and an
  // older file of the name stays.  Only EndDoc completes a file.
  ~TPDFDocument();
  TPDFDocument(const TPDFDocument&) = delete;
  TPDFDocument& operator=(const TPDFDocument&) = delete;

  TRVFontList Fonts;
  TPDFPageList Pages;
  std::vector<std::int32_t> StoredContents;
  TPDFOutlineList Outlines;
  std::vector<std::string> FontResources;
  std::string Title, Author;  // set before BeginDoc: the Info object is its first
  // The time written as /CreationDate; 0 takes the clock at BeginDoc.
  TDateTime CreationTime = 0;
  TPDFBox MediaBox{0, 0, 612, 792};
  TPDFCatalog Catalog;
  TPDFPages PageTree;
  // Contents streams deflated (/FlateDecode, zlib's default level), on a
  // worker thread while the next pages are made; plain when false.
  bool CompressContents = false;
  // Pages a page-model page that shows a picture for the first time waits
  // for another to show it (set before the first page): shown again, the
  // picture becomes one image object that both draw, else the page is
  // written with it inline.  A producer repeating a sheet of n pages sets
  // n, the distance between one product's page and the next one's.  0
  // writes every picture inline at once.
  int PictureWindow = 0;

  bool IsOpen() const { return open_; }
  std::int64_t Position() const { return position_; }
  std::int32_t Root() const { return root_; }
  // Byte offsets of the objects written; entry k belongs to object k + 1.
  const std::vector<std::int64_t>& Offsets() const { return offsets_; }
  // The bytes of a document written to memory (an empty file name).
  const std::string& MemoryBytes() const { return memory_; }

  // -1 when a document is open; else opens FileName (empty: memory), writes
  // the header and the Info object (object 1) and returns 0.  Raises
  // EStreamError when the file cannot be made.
  int BeginDoc(const std::string& fileName);
  int AddPage();
  TPDFPage& NewPage();
  TPDFPage* LastPage();
  TPDFPage* GetPage(int index);
  // Converts a page-model page into a contents stream of the page just
  // appended (or of a new page, or with storeOnly of no page: its number is
  // added to StoredContents); sets the media box of the page and the
  // document.
  TPDFPageSize AddGraphicsPage(int pageIndex, TNgGraphicsPage& page, double widthInches, double heightInches,
                               const std::string& title, bool storeOnly);
  // -1 when storedIndex is not an index of StoredContents; else appends a
  // page when pageIndex is not one of a page, adds the stored stream to the
  // last page and returns that page's index.
  int AddStoredContents(int pageIndex, int storedIndex);
  // A contents stream: what it shows in each font is noted for the font's
  // subset (PdfShownCodes.h), so pages write their contents through this
  // or WriteContentsBody, never through WriteObject.
  std::int32_t WriteContentsStream(const TPDFContentsStream& stream);
  // The same object for a stream without entries of its own whose body is
  // given as the file holds it (see AppendWrittenLine): one copy of the
  // body, however many lines it has.
  std::int32_t WriteContentsBody(std::string_view body);
  // The codes shown so far, by font.
  const TPDFShownCodes& ShownCodes() const { return shown_; }
  // -1 and nothing written for no lines; else the object's number.
  std::int32_t WriteObject(const std::vector<std::string>& lines);
  std::int32_t WriteStreamObject(const std::string& bytes);
  // Every line and CR LF (line breaks inside a line become CR LF too); the
  // bytes written, or -1 for no lines.
  std::int64_t WriteLines(const std::vector<std::string>& lines);
  // A comment line (control bytes as blanks), not counted as an object.
  void WriteComment(const std::string& line);
  // A marked data object; nothing for blank data.  level is zlib's
  // compression level (-1 its default, 1 the fastest); every level reads
  // back alike.
  void EmbedData(const std::string& data, const std::string& commentLine, const std::string& typeName,
                 bool compressed, int level = -1);
  // Fonts, page tree, outlines, catalog, cross-reference table and trailer;
  // then the file replaces its target.  Returns 0.
  int EndDoc();
  // Per font its widths, descriptor and dictionary, then the program of
  // its subset (a face that cannot be embedded stays named only).
  void WriteFonts();
  void WritePageTree();

private:
  // A page's contents stream held back until the pictures it shows first
  // are decided.
  struct THeldContents {
    std::int32_t Number = -1;
    TPDFContentsStream Stream;
    std::vector<std::pair<std::size_t, TPDFPictureRef>> Pictures;  // lines to fill
    bool Noted = false;  // what it shows is in shown_ already
  };

  void Emit(std::string_view bytes);
  void Flush();
  std::int32_t NewObjectNumber();
  // A number whose object is written later, with WriteObjectAs.
  std::int32_t ReserveObjectNumber();
  void WriteObjectAs(std::int32_t n, const std::vector<std::string>& lines);
  // noted: what the stream shows is in shown_ already.
  void WriteContentsStreamAs(std::int32_t n, const TPDFContentsStream& stream, bool noted = false);
  void WriteContentsBodyAs(std::int32_t n, std::string_view body,
                           const std::vector<std::pair<std::string, std::string>>& entries = {}, bool noted = false);
  void WriteStreamBodyAs(std::int32_t n, std::string_view data,
                         const std::vector<std::pair<std::string, std::string>>& entries, bool deflated);
  // The bodies still on the deflater's worker.
  void WriteDeflatedContents();
  std::int32_t WriteGraphicsContents(TNgGraphicsPage& page, double heightInches);
  void ShareImage(TPDFPicture& picture);
  void WriteDecidedContents();
  void WriteInfo();
  void WritePagesNode(const TPDFPages& node);
  void WriteOutlines();
  // Font i's objects; the number of its dictionary.
  std::int32_t WriteFont(int index);
  std::int32_t WriteFontProgram(const std::string& program);

  bool open_ = false;
  std::int64_t position_ = 0;
  std::int32_t root_ = 0;
  std::vector<std::int64_t> offsets_;
  std::unique_ptr<TAtomicFile> file_;
  std::string memory_;
  std::string buffer_;  // bytes not yet handed to the file
  TPDFShownCodes shown_;
  long graphicsPages_ = 0;  // page-model pages converted
  TPDFPictureTable pictures_;
  std::vector<THeldContents> held_;
  std::vector<std::string> imageResources_;  // "/Im<k> <n> 0 R"
  std::unique_ptr<TPDFDeflater> deflater_;   // with CompressContents, from the first stream
  std::size_t linesPerPage_ = 0;             // the most a page-model page has taken
};

// Appends the line as a contents body holds it: every line break inside
// it becomes CR LF, and CR LF ends it.
void AppendWrittenLine(std::string& body, std::string_view line);
// Appends "<x1> <y1> m", "<x2> <y2> l" and "S" (points, 3 decimals), as
// lines of the stream or to a body as the file holds it.
void AddLineToContents(TPDFContentsStream& stream, double x1, double y1, double x2, double y2);
void AddLineToContents(std::string& body, double x1, double y1, double x2, double y2);
// Appends the picture as an inline image whose lower-left corner is (x1, y1)
// (inches of PDF page space, y upwards), x2 - x1 wide and |y2 - y1| high.
void AddBitmapToContents(const QImage& bitmap, std::vector<std::string>& lines, const TPDFRect& rect,
                         const std::string* caption);

}  // namespace rv
