#include "core/xml/XmlWriter.h"
#include "platform/stream/AtomicFile.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/xml/XmlChars.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"

namespace rv {

namespace {

// A file writer hands the file stream blocks of this size.
constexpr std::size_t FileBlock = 1 << 16;

bool IsForbiddenControl(unsigned char c) { return c < 32 && c != '\t' && c != '\n' && c != '\r'; }

[[noreturn]] void RefuseControl(unsigned char c) {
  throw ENorvXMLError("XML cannot carry the control character #" + std::to_string(c) +
                      "; remove it from the text before writing");
}

// The index of the first byte below 32 or above 127 from i on; sixteen
// (or eight) bytes at a time where there is none.
std::size_t SkipPlainAscii(std::string_view text, std::size_t i) {
#if defined(__SSE2__)
  // As signed bytes, exactly those below 32 or above 127 compare below 32.
  const __m128i limit = _mm_set1_epi8(32);
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    if (const int mask = _mm_movemask_epi8(_mm_cmplt_epi8(v, limit))) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    // High bit of a byte set: the byte is above 127 or below 32.
    if (((w - ones * 0x20) | w) & highs) break;
  }
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c >= 0x80) break;
    ++i;
  }
  return i;
}

// The index of the first byte below 32 from i on: the bytes a line must be
// checked for (those above 127 are letters of the 1252 text).
std::size_t SkipNonControl(std::string_view text, std::size_t i) {
#if defined(__SSE2__)
  const __m128i top = _mm_set1_epi8(31);
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    // min(v, 31) == v just for the bytes 0..31.
    if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, top), v)))
      return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  while (i < text.size() && static_cast<unsigned char>(text[i]) >= 32) ++i;
  return i;
}

void CheckXMLChars(std::string_view text) {
  for (std::size_t i = SkipNonControl(text, 0); i < text.size(); i = SkipNonControl(text, i + 1)) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsForbiddenControl(c)) RefuseControl(c);
  }
}

// UTF-8 forms of the bytes $80-$FF, made once from the text layer.
const std::array<std::string, 128>& UpperHalf() {
  static const std::array<std::string, 128> table = [] {
    std::array<std::string, 128> t;
    for (int b = 0; b < 128; ++b) {
      const char c = static_cast<char>(0x80 + b);
      t[static_cast<std::size_t>(b)] = Win1252ToUtf8(std::string_view(&c, 1));
    }
    return t;
  }();
  return table;
}

// "--" may not appear inside a comment: each pair gets a blank between.
std::string SafeComment(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '-' && !out.empty() && out.back() == '-') out += ' ';
    out += c;
  }
  return out;
}

}  // namespace

namespace {

// The index of the first byte above 127 from i on.
std::size_t SkipAscii(std::string_view text, std::size_t i) {
#if defined(__SSE2__)
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    if (const int mask = _mm_movemask_epi8(v)) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

// Appends text to out as UTF-8.  Checked: the text may still hold a control
// character that XML cannot carry; unchecked: the writer's own lines, each
// checked when it was written (line ends are CR LF, which the checked scan
// would stop at on every line).
template <bool Checked>
void AppendUtf8(std::string& out, std::string_view text) {
  const auto& upper = UpperHalf();
  std::size_t from = 0;
  const auto next = [&text](std::size_t i) { return Checked ? SkipPlainAscii(text, i) : SkipAscii(text, i); };
  for (std::size_t i = next(0); i < text.size(); i = next(i + 1)) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (IsForbiddenControl(c)) RefuseControl(c);
      continue;
    }
    out.append(text.substr(from, i - from));
    out += upper[c - 0x80];
    from = i + 1;
  }
  out.append(text.substr(from));
}

}  // namespace

void AppendXMLUtf8(std::string& out, std::string_view text) { AppendUtf8<true>(out, text); }

TNorvXMLWriter::TNorvXMLWriter(const std::string& fileName) {
  if (!xmlchars::TrimView(fileName).empty()) {
    fileName_ = fileName;
    file_ = std::make_unique<TAtomicFile>(fileName);
    fileBuffer_.reserve(FileBlock + 4096);
  }
  Reset(true);
}

TNorvXMLWriter::~TNorvXMLWriter() = default;

void TNorvXMLWriter::FlushFile() {
  if (!fileBuffer_.empty()) {
    file_->Stream().WriteBuffer(fileBuffer_.data(), fileBuffer_.size());
    fileBuffer_.clear();
  }
}

void TNorvXMLWriter::Close() {
  if (!file_) return;
  // Whatever happens, the writer is closed afterwards; a failed file is
  // discarded with the TAtomicFile.
  try {
    FlushFile();
    file_->Commit();
  } catch (...) {
    file_.reset();
    throw;
  }
  file_.reset();
}

void TNorvXMLWriter::WriteLine(std::string_view text) {
  if (!fileName_.empty()) {
    if (!file_) throw ENorvXMLError("The XML file \"" + fileName_ + "\" is already closed");
    AppendXMLUtf8(fileBuffer_, text);
    fileBuffer_ += "\r\n";
    if (fileBuffer_.size() >= FileBlock) FlushFile();
    return;
  }
  CheckXMLChars(text);
  text_.resize(committed_);
  text_.append(text);
  lineEnds_.push_back(text_.size());
  text_ += "\r\n";
  committed_ = text_.size();
}

void TNorvXMLWriter::BeginLine(std::size_t depth) {
  // In memory mode the line is built in place at the end of the text; a
  // line that failed half-way (a refused name) is dropped here.
  if (!fileName_.empty()) {
    fileLine_.clear();
    line_ = &fileLine_;
  } else {
    text_.resize(committed_);
    line_ = &text_;
  }
  if (Indent == 0 || depth == 0) return;
  // Most indents are shorter than these runs: one copy each.
  static constexpr std::string_view tabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
  static constexpr std::string_view blanks = "                                ";
  const std::string_view run = Indent == 1 ? tabs : blanks;
  const std::size_t width = Indent == 1 ? depth : Indent == 2 ? depth * 2 : 0;
  if (width <= run.size()) (*line_).append(run.substr(0, width));
  else (*line_).append(width, run[0]);
}

void TNorvXMLWriter::EmitLine() {
  if (line_ == &fileLine_) {
    WriteLine(fileLine_);
    return;
  }
  try {
    CheckXMLChars(std::string_view(text_).substr(committed_));
  } catch (...) {
    text_.resize(committed_);
    throw;
  }
  lineEnds_.push_back(text_.size());
  text_ += "\r\n";
  committed_ = text_.size();
}

void TNorvXMLWriter::AppendAttrs(const std::vector<std::string>& attrs) {
  for (const auto& a : attrs) {
    (*line_) += ' ';
    (*line_) += a;
  }
}

void TNorvXMLWriter::AppendList(const TNorvXMLAttributeList& list) {
  for (const auto& a : list.Items()) {
    (*line_) += ' ';
    a.AppendText((*line_));
  }
}

void TNorvXMLWriter::OpenTag(std::string_view name) {
  CheckXMLName(name, "element");
  BeginLine(open_.size());
  (*line_) += '<';
  (*line_) += name;
}

void TNorvXMLWriter::PushElement(std::string_view name) {
  (*line_) += '>';
  EmitLine();
  open_.emplace_back(name);
}

void TNorvXMLWriter::StartElement(std::string_view name) { StartElementAttrs(name, {}); }

void TNorvXMLWriter::StartElementAttrs(std::string_view name, const std::vector<std::string>& attrs) {
  OpenTag(name);
  AppendAttrs(attrs);
  PushElement(name);
}

void TNorvXMLWriter::StartElementList(std::string_view name, const TNorvXMLAttributeList& list) {
  OpenTag(name);
  AppendList(list);
  PushElement(name);
}

void TNorvXMLWriter::EndElement() {
  if (open_.empty()) return;
  std::string name = std::move(open_.back());
  open_.pop_back();
  BeginLine(open_.size());
  (*line_) += "</";
  (*line_) += name;
  (*line_) += '>';
  EmitLine();
}

void TNorvXMLWriter::EndElementsTo(std::string_view name) {
  bool known = false;
  for (const auto& n : open_)
    if (SameText(n, name)) known = true;
  if (!known) {
    EndAllElements();
    return;
  }
  while (!open_.empty() && !SameText(open_.back(), name)) EndElement();
  EndElement();
}

void TNorvXMLWriter::EndAllElements() {
  while (!open_.empty()) EndElement();
}

std::string TNorvXMLWriter::CurrentElement() const { return open_.empty() ? std::string() : open_.back(); }

void TNorvXMLWriter::FinishLeaf(std::string_view name, std::string_view text) {
  if (text.empty()) {
    (*line_) += " />";
  } else {
    (*line_) += '>';
    AppendXMLEscapeText((*line_), text);
    (*line_) += "</";
    (*line_) += name;
    (*line_) += '>';
  }
  EmitLine();
}

void TNorvXMLWriter::WriteElement(std::string_view name, std::string_view text) {
  WriteElementAttrs(name, {}, text);
}

void TNorvXMLWriter::WriteElementAttrs(std::string_view name, const std::vector<std::string>& attrs,
                                       std::string_view text) {
  OpenTag(name);
  AppendAttrs(attrs);
  FinishLeaf(name, text);
}

void TNorvXMLWriter::WriteElementList(std::string_view name, const TNorvXMLAttributeList& list,
                                      std::string_view text) {
  OpenTag(name);
  AppendList(list);
  FinishLeaf(name, text);
}

void TNorvXMLWriter::WriteText(std::string_view text) {
  BeginLine(open_.size());
  AppendXMLEscapeText((*line_), text);
  EmitLine();
}

void TNorvXMLWriter::WriteCDATA(std::string_view text) {
  // A "]]>" inside would end the section early: it is split into two
  // adjacent sections, which the reader joins again.
  BeginLine(open_.size());
  (*line_) += "<![CDATA[";
  std::size_t from = 0;
  for (std::size_t pos = text.find("]]>"); pos != std::string_view::npos; pos = text.find("]]>", from)) {
    (*line_).append(text.substr(from, pos + 2 - from));
    (*line_) += "]]><![CDATA[";
    from = pos + 2;
  }
  (*line_).append(text.substr(from));
  (*line_) += "]]>";
  EmitLine();
}

void TNorvXMLWriter::WriteComment(std::string_view text) { WriteLine("<!-- " + SafeComment(text) + " -->"); }

void TNorvXMLWriter::Reset(bool writeDeclaration) {
  open_.clear();
  text_.clear();
  lineEnds_.clear();
  committed_ = 0;
  if (writeDeclaration) WriteLine(XMLDeclarationLine);
}

void TNorvXMLWriter::AppendDocument(std::string& out, std::size_t firstLine) const {
  // The lines are stored with their CR LF, so the document is one pass.
  const std::size_t from =
      firstLine == 0 || lineEnds_.empty() ? 0 : std::min(lineEnds_[std::min(firstLine, lineEnds_.size()) - 1] + 2, text_.size());
  const std::string_view rest = std::string_view(text_).substr(0, committed_).substr(std::min(from, committed_));
  out.reserve(out.size() + rest.size() + rest.size() / 8);
  AppendUtf8<false>(out, rest);
}

std::vector<std::string> TNorvXMLWriter::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(lineEnds_.size());
  std::size_t from = 0;
  for (std::size_t end : lineEnds_) {
    lines.push_back(text_.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

std::string TNorvXMLWriter::GetXMLText() const {
  std::string out;
  AppendDocument(out, 0);
  return out;
}

std::string TNorvXMLWriter::GetXMLBody() const {
  std::string out;
  AppendDocument(out, 1);
  return out;
}

void TNorvXMLWriter::SaveToFile(const std::string& fileName) const { WriteFileAtomic(fileName, GetXMLText()); }

void TNorvXMLWriter::SaveToStream(TStream& stream) const { stream.WriteBytes(GetXMLText()); }

}  // namespace rv
