// TNorvXMLWriter: the line-oriented writer of every XML document of the
// system.  One call writes one line, indented by the nesting depth, either
// into an in-memory list of lines or straight into a file.
//
// Text in: the program's Windows-1252 strings.  Document out: real UTF-8
// under the declaration line "<?xml version="1.0" encoding="UTF-8"?>".
//   - Lines() and CopyLinesTo give the lines as program text (1252), fit to
//     be written into another document through another writer.
//   - GetXMLText, GetXMLBody, SaveToFile, SaveToStream and file mode give the
//     document's bytes in UTF-8, each line ended by CR LF.
//
// What comes from data cannot break the document: element and attribute
// names are checked (ENorvXMLError for a name that is no XML name), element
// text and attribute values are escaped, CDATA text is split around "]]>",
// comments never hold "--", and a control character that XML 1.0 cannot
// carry (below 32, other than tab, CR and LF) is refused with ENorvXMLError
// by the call that writes it.
//
// File mode writes through TAtomicFile: Close() syncs the file and renames
// it over the target, so a failed export never leaves a half-written file
// behind, and the file gets the permissions of any other replaced file.  A file writer destroyed without
// Close() removes its temporary file and leaves the target as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/xml/XmlAttributes.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"

namespace rv {

inline constexpr std::string_view XMLDeclarationLine = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

class TNorvXMLWriter {
public:
  // A fileName that is not blank selects file mode; otherwise lines are
  // kept in memory.  Writes the declaration line.
  explicit TNorvXMLWriter(const std::string& fileName = {});
  ~TNorvXMLWriter();
  TNorvXMLWriter(const TNorvXMLWriter&) = delete;
  TNorvXMLWriter& operator=(const TNorvXMLWriter&) = delete;

  // 0 no indentation, 1 one tab per open element, 2 two blanks per open
  // element.
  std::uint8_t Indent = 0;

  // One raw line (not escaped; embedded CR LF allowed).
  void WriteLine(std::string_view text);

  void StartElement(std::string_view name);
  // attrs are ready-made attribute texts (XMLFormatAttribute), written as
  // given, each after one blank.
  void StartElementAttrs(std::string_view name, const std::vector<std::string>& attrs);
  void StartElementList(std::string_view name, const TNorvXMLAttributeList& list);
  // Closes the innermost open element; nothing when none is open.
  void EndElement();
  // Closes elements up to and including the innermost one named name
  // (ignoring case); all of them when none has that name.
  void EndElementsTo(std::string_view name);
  void EndAllElements();
  std::string CurrentElement() const;
  int OpenElementCount() const { return static_cast<int>(open_.size()); }

  // A leaf element on one line, the text escaped; an empty text gives the
  // short form "<Name />".
  void WriteElement(std::string_view name, std::string_view text);
  void WriteElementAttrs(std::string_view name, const std::vector<std::string>& attrs, std::string_view text);
  void WriteElementList(std::string_view name, const TNorvXMLAttributeList& list, std::string_view text);
  void WriteText(std::string_view text);
  void WriteCDATA(std::string_view text);
  // "<!-- text -->", not indented.
  void WriteComment(std::string_view text);

  // Empties the open elements and the lines; writes the declaration when
  // asked.  In file mode what was written stays written.
  void Reset(bool writeDeclaration);

  std::vector<std::string> Lines() const;
  void CopyLinesTo(std::vector<std::string>& list) const { list = Lines(); }
  int LineCount() const { return static_cast<int>(lineEnds_.size()); }
  std::string GetXMLText() const;
  std::string GetXMLBody() const;
  void SaveToFile(const std::string& fileName) const;
  void SaveToStream(TStream& stream) const;

  bool FileMode() const { return file_ != nullptr; }
  // File mode: flushes, syncs and renames the temporary file over the
  // target; raises EStreamError when that fails.  Nothing in memory mode.
  void Close();

private:
  void BeginLine(std::size_t depth);
  // The indent and "<" + name of a start tag, the name checked.
  void OpenTag(std::string_view name);
  // Ends the start tag, writes the line and opens the element.
  void PushElement(std::string_view name);
  void EmitLine();
  void AppendAttrs(const std::vector<std::string>& attrs);
  void AppendList(const TNorvXMLAttributeList& list);
  void FinishLeaf(std::string_view name, std::string_view text);
  void AppendDocument(std::string& out, std::size_t firstLine) const;
  void FlushFile();

  std::vector<std::string> open_;
  // The lines one after the other in one buffer, each followed by CR LF,
  // with where each line's text ends: no allocation per line.
  std::string text_;
  std::size_t committed_ = 0;  // text_ beyond this is a line being built
  std::vector<std::size_t> lineEnds_;
  std::string* line_ = &fileLine_;  // where the line is being built
  std::string fileLine_;             // file mode's line
  std::unique_ptr<TAtomicFile> file_;
  std::string fileName_;
  std::string fileBuffer_;
};

// Appends the 1252 text to out as UTF-8; raises ENorvXMLError for a control
// character that XML cannot carry.
void AppendXMLUtf8(std::string& out, std::string_view text);

}  // namespace rv
