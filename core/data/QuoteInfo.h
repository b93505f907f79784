// TRVQuoteInfo: the header at the start of every quote sheet (a ".rvx" file
// in the forms folder) that says what the sheet is without loading it: its
// retailer and name, description, main table, version, template, output
// formats and the files that travel with it.
//
// It is read from the three kinds of sheet file ("XRVF" compressed sheets,
// plain XML sheets and legacy "RVFM" form files), written and read as the
// <TRVQuoteInfo> element of the sheet XML, and written and read as the
// binary record of the sheet lists the server sends to clients:
//   Description, Name (packed strings) | FileTime (8 bytes, low half first)
//   | Company, FileName (packed) | Visible (1 byte) | MainTable (packed)
//   | FileVersion (8 bytes) | OldTable (packed) | SubmissionFormats (1 byte)
//   | AssociatedFiles (int32 count + packed strings) | OutputFormats (1 byte)
//   | Template (packed) | TemplateVersion (8 bytes)
//
// A sheet version is 8 bytes: bytes 0-3 carried unread, bytes 4-5 the major
// number (a day number), bytes 6-7 the minor number (the fraction of that
// day times 65535).  As a little-endian 64-bit value the major number is
// bits 32-47 and the minor number bits 48-63.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/FileTime.h"
#include "platform/stream/Stream.h"
#include "platform/text/DateTime.h"

namespace rv {

class TNorvXMLNode;
class TRVDirs;
class TNorvXMLWriter;

// Sheet files that cannot be read as such ("Invalid Ravlen Form File.",
// a header without its opening or closing tag).
class ERVQuoteInfoError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum TRVSubmissionFormat : std::uint8_t {
  sfPrint = 0,
  sfExcel = 1,
  sfPDF = 2,
  sfXML = 3,
  sfDirect = 4,
  sfTextFiles = 5,
  sfQTX = 6,
};
// A set of formats: bit n set for format n.
using TRVSubmissionFormats = std::uint8_t;

constexpr TRVSubmissionFormats FormatBit(TRVSubmissionFormat f) {
  return static_cast<TRVSubmissionFormats>(1u << f);
}
// "[sfPrint,sfPDF]", "[]" for the empty set, members in value order.
std::string SubmissionFormatsToText(TRVSubmissionFormats set);
// Reads that form; unknown names are ignored.
TRVSubmissionFormats TextToSubmissionFormats(std::string_view text);

class TRVQuoteInfo {
public:
  TRVQuoteInfo() { Clear(); }

  std::string Description;
  std::string Name;
  TFileTime FileTime;
  std::string Company;
  std::string FileName;  // without folder and extension
  bool Visible = true;
  std::string MainTable;
  std::uint64_t FileVersion = 0;
  std::uint64_t TemplateVersion = 0;
  std::string OldTable;
  TRVSubmissionFormats SubmissionFormats = FormatBit(sfPrint);
  TRVSubmissionFormats OutputFormats = FormatBit(sfPrint) | FormatBit(sfPDF);
  std::string Template;  // name of the template the sheet was made from

  // Every text empty, FileTime 0, the default format sets, major and minor
  // of both versions 0, no associated files.  Visible and bytes 0-3 of the
  // versions stay.
  void Clear();
  // Copies everything except the two format sets and the associated files
  // (and bytes 0-3 of the versions).
  void Assign(const TRVQuoteInfo& other);

  // Adds the name unless present (ignoring case); its index either way.
  int AddAssociatedFile(const std::string& name);
  void ClearAssociatedFiles() { associatedFiles_.clear(); }
  // Raises EListError outside the list.
  const std::string& GetAssociatedFile(int index) const;
  int AssociatedFileCount() const { return static_cast<int>(associatedFiles_.size()); }

  std::uint16_t GetVersionMajor() const { return static_cast<std::uint16_t>(FileVersion >> 32); }
  std::uint16_t GetVersionMinor() const { return static_cast<std::uint16_t>(FileVersion >> 48); }
  void SetVersionMajor(std::uint16_t v) { FileVersion = SetMajor(FileVersion, v); }
  void SetVersionMinor(std::uint16_t v) { FileVersion = SetMinor(FileVersion, v); }
  std::uint64_t GetFileVersion() const { return FileVersion; }
  std::uint16_t GetTemplateVersionMajor() const { return static_cast<std::uint16_t>(TemplateVersion >> 32); }
  std::uint16_t GetTemplateVersionMinor() const { return static_cast<std::uint16_t>(TemplateVersion >> 48); }
  void SetTemplateVersionMajor(std::uint16_t v) { TemplateVersion = SetMajor(TemplateVersion, v); }
  void SetTemplateVersionMinor(std::uint16_t v) { TemplateVersion = SetMinor(TemplateVersion, v); }
  std::uint64_t GetTemplateVersion() const { return TemplateVersion; }
  void SetFileTime(std::uint32_t low, std::uint32_t high) { FileTime = {low, high}; }

  // major + minor / 65535.
  TDateTime GetVersionDate() const;
  // FileTime as a UTC date-time.
  TDateTime GetFileDateTime() const;
  // "COMPANY :  Name In Proper Case" (either part alone when the other is
  // empty).
  std::string GetCaption() const;
  // Company, name, "Updated: " and the version date, then the description.
  std::string GetDescriptionText() const;

  // Reads the header of a sheet file.  A template named in it is opened
  // only as its base name + ".rvx" in the same folder, and only one level
  // deep, so self-naming sheets and template cycles end.
  void LoadFromFile(const std::string& path);
  void ReadFromStream(TStream& stream);
  void WriteToStream(TStream& stream) const;
  void LoadFromXMLNode(const TNorvXMLNode& node, bool full);
  void WriteXML(TNorvXMLWriter& writer) const;

private:
  static std::uint64_t SetMajor(std::uint64_t v, std::uint16_t major) {
    return (v & ~(0xFFFFull << 32)) | (static_cast<std::uint64_t>(major) << 32);
  }
  static std::uint64_t SetMinor(std::uint64_t v, std::uint16_t minor) {
    return (v & ~(0xFFFFull << 48)) | (static_cast<std::uint64_t>(minor) << 48);
  }
  void LoadHeader(const std::string& path, bool followTemplate);
  void ReadXMLHeader(const std::string& text, const std::string& path);

  std::vector<std::string> associatedFiles_;
};

// The file name of a path without folder and extension (either separator).
std::string SheetBaseName(std::string_view path);
// The forms folder + the name without folder and extension + ".rvx".
std::string GetFormFilePath(const std::string& fileName, const TRVDirs& dirs);
// The file a header's Template names, in the sheet's own folder: its base
// name + ".rvt" when the name ends in ".rvt" (a custom sheet's template),
// else + ".rvx"; "" when the name has no base name.
std::string TemplateFileName(std::string_view templateName);

}  // namespace rv
