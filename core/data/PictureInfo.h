// Product pictures: JPEG files kept per database in a picture folder (the
// database name with ".PC5") below a picture root, with the shared folder
// "Common Pictures.PC5" beside them.  A picture's file name is made from the
// product's model number and dash code, the product table and the picture
// field, so no index is needed to find it.  TRVPictureInfo names one picture:
// it builds and parses such names, finds the closest file in up to eight
// steps, and travels between client and server as the "PNFO" record (or its
// base64 text inside a product grid's picture cells).
//
// Names are found ignoring case, as the file system the pictures were first
// kept on did.  Every name a record brings is resolved through the path
// guard inside one database's picture folder: a record never leads a read
// or a write outside it.
//
// The record (little-endian; strings are packed strings):
//   "PNFO" | TableName | ModelNumber | DashCode | RootFolder | RelativeName
//   | FieldName | FileTime (8 bytes) | FoundStep (int32) | Reserved
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/FileTime.h"
#include "core/base/ListError.h"
#include "platform/stream/Stream.h"

namespace rv {

inline constexpr const char* kMasterGeneralTable = "Master_General";
inline constexpr const char* kMainPictureField = "MainPicture";
inline constexpr const char* kCommonPicturesFolder = "Common Pictures";
inline constexpr const char* kPictureFolderExt = ".PC5";
// FoundStep when nothing was found or no search was made.
inline constexpr std::int32_t kPictureNotFound = 99;
// LoadFromStream's answer for a record without the tag.
inline constexpr std::int32_t kPictureBadTag = -5;

// Model, " (", Dash, ") - ", Table, then ".jpg" for the field "MainPicture"
// (ignoring case) or " {", Field, "}.jpg" for any other; then every '\' of
// the name becomes '%' and every '/' becomes '^'.
std::string MakePictureFileName(const std::string& table, const std::string& model, const std::string& dash,
                                const std::string& field);

struct TPictureNameParts {
  std::string TableName, ModelNumber, DashCode, FieldName;
};
// Reads back what MakePictureFileName built (any folder part is ignored); a
// name without a field part names "MainPicture".
TPictureNameParts ParsePictureFileName(const std::string& name);

// "Picture_" and N in at least two digits, for any N (0 gives Picture_00).
std::string AltPictureFieldName(int n);

// The picture text form: core/codec's Base64 with a CR LF after every 76
// characters.  The decoder skips every character outside the alphabet and
// stops at the first '='.
std::string EncodeBase64Lines(const std::string& bytes);
std::string DecodeBase64(const std::string& text);

class TRVPictureInfo {
public:
  // The found file relative to the root: the folder, ".PC5", '\' and the
  // name as it is spelt on disk; empty when nothing was found.
  std::string RelativeName;
  TFileTime FileTime;  // the found file's wire file time; 0 when none
  std::string ModelNumber;
  std::string DashCode;
  std::string TableName;
  std::string RootFolder;  // the picture root, with a trailing separator
  std::int32_t FoundStep = kPictureNotFound;  // 1-8, the closer the smaller
  std::string FieldName;
  std::string Reserved;  // carried, never set by the system

  void Clear() { *this = TRVPictureInfo(); }
  void Assign(const TRVPictureInfo& other) { *this = other; }
  friend bool operator==(const TRVPictureInfo&, const TRVPictureInfo&) = default;

  // Searches the picture of (table, model, dash, field) for the database:
  //   1 the table's name in the database's folder (not for Master_General),
  //   2 the Master_General name there; and, when the edition searches the
  //     common pictures: 3-4 the same without dash code, 5-8 steps 1-4 in
  //     "Common Pictures" (5 again not for Master_General).
  // The outcome is in FoundStep, RelativeName and FileTime; always 0.
  int Locate(const std::string& rootFolder, const std::string& database, const std::string& table,
             const std::string& model, const std::string& dash, const std::string& field);
  // True when rootFolder / folder (trimmed) ".PC5" / fileName exists, found
  // ignoring case; then FileTime and RelativeName describe it.  A name that
  // would lead out of rootFolder is never found.
  bool FindFile(const std::string& rootFolder, const std::string& folder, const std::string& fileName);
  // Fills TableName, ModelNumber, DashCode and FieldName from a picture
  // file name; 0.
  int SetFromFileName(const std::string& path);

  // The file this record's picture is stored under in the database's
  // picture folder: the name built from TableName, ModelNumber, DashCode and
  // FieldName (never RelativeName), found ignoring case when it exists.
  // Raises EPathRefused when the database's folder would lie outside
  // pictureRoot.
  std::string StorageFileName(const std::string& pictureRoot, const std::string& database) const;
  // The local file RelativeName names in the picture folder of folder (a
  // database, or kCommonPicturesFolder for the shared pictures) below
  // pictureRoot; the record's own RootFolder is the sender's and is not
  // used.  RelativeName may start with that folder's name and ".PC5\".
  // Raises EPathRefused when RelativeName is empty, names another folder or
  // leads out of that folder.
  std::string LocalFileName(const std::string& pictureRoot, const std::string& folder) const;
  // The folder a search of the database found the picture in: "Common
  // Pictures" for steps 5-8, else the database.
  std::string FoundFolder(const std::string& database) const;

  void SaveToStream(TStream& stream) const;
  // 2000, or -5 when the first four bytes are not "PNFO" (nothing else is
  // read then).  Lengths are checked against the bytes left; a record cut
  // short raises EStreamError and leaves this one as it was.
  std::int32_t LoadFromStream(TStream& stream);
  std::string SaveToString() const;
  std::int32_t LoadFromString(const std::string& text);
};

// An owning list of picture records.
class TRVPictureInfoList {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }
  int Add(const TRVPictureInfo& info);
  // Raises EListError outside the list.
  const TRVPictureInfo& GetItem(int index) const;
  TRVPictureInfo& GetItem(int index);

private:
  std::vector<TRVPictureInfo> items_;
};

}  // namespace rv
