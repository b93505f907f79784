/*
 * Builds and parses picture file names, looks for a product's picture below a root folder, and
 * packs the picture record into a stream or Base64 text. Locate stores the key fields and tries
 * one name after another through FindFile, which notes the relative name and time of a hit.
 * FoundFolder and LocalFileName build on that result, while StorageFileName needs just the key
 * fields. File paths are resolved with ResolveInside against the picture root.
 */
#include "core/data/PictureInfo.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/base/PackedStrings.h"
#include "core/base/TextTrim.h"
#include "core/codec/Base64.h"
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

constexpr char kTag[4] = {'P', 'N', 'F', 'O'};

std::string ReplaceChar(std::string text, char from, char to) {
  for (char& c : text)
    if (c == from) c = to;
  return text;
}

std::string PictureFolderName(const std::string& folder) { return Trim(folder) + kPictureFolderExt; }

// The name without its extension, as the original file system's rule had
// it: the last '.', unless a '\' or ':' follows it.
std::string WithoutExtension(const std::string& name) {
  const auto pos = name.find_last_of(".\\:");
  if (pos == std::string::npos || name[pos] != '.') return name;
  return name.substr(0, pos);
}

}  // namespace

std::string MakePictureFileName(const std::string& table, const std::string& model, const std::string& dash,
                                const std::string& field) {
  std::string name = model + " (" + dash + ") - " + table;
  name += SameText(field, kMainPictureField) ? std::string(".jpg") : " {" + field + "}.jpg";
  // Separators inside a model or table name would be read as folders, so they are swapped out:
  // model "A/1", dash "02", table "Rings" and the main field give "A^1 (02) - Rings.jpg".
  return ReplaceChar(ReplaceChar(std::move(name), '\\', '%'), '/', '^');
}

TPictureNameParts ParsePictureFileName(const std::string& name) {
  TPictureNameParts parts;
  const auto slash = name.find_last_of("\\/");
  // The folder part is cut off before '%' and '^' are turned back, because the restored '\' and
  // '/' would look like path separators.
  std::string text = Trim(slash == std::string::npos ? name : name.substr(slash + 1));
  text = WithoutExtension(ReplaceChar(ReplaceChar(std::move(text), '%', '\\'), '^', '/'));
  // Drops everything up to and including ".PC" and the two characters after it, so "Job.PC12A
  // (01)" becomes "A (01)". The min keeps substr from throwing when fewer characters follow.
  if (const auto pc = text.find(".PC"); pc != std::string::npos) text = text.substr(std::min(text.size(), pc + 5));

  const auto open = text.find('(');
  if (open == std::string::npos) {
    parts.ModelNumber = text;
    return parts;
  }
  parts.ModelNumber = Trim(text.substr(0, open));
  const std::string rest = Trim(text.substr(open + 1));
  const auto close = rest.find(')');
  if (close == std::string::npos) {
    parts.DashCode = rest;
    return parts;
  }
  parts.DashCode = Trim(rest.substr(0, close));
  // Skips the four characters ") - ": in "02) - Rings" the bracket is at 2, so the table name
  // starts at 6. A shorter rest gives an empty tail.
  const std::string tail = Trim(rest.size() > close + 4 ? rest.substr(close + 4) : std::string());
  const auto brace = tail.find('{');
  if (brace == std::string::npos) {
    parts.TableName = tail;
    parts.FieldName = kMainPictureField;
  } else {
    parts.TableName = Trim(tail.substr(0, brace));
    // The last character is dropped without a look at it. In "Rings {Picture_01}" the brace is at
    // 6 and fieldEnd is 17, which leaves the 10 characters between them; a tail that ends in '{'
    // gives an empty field name.
    const std::size_t fieldEnd = tail.size() - 1;  // the closing '}'
    parts.FieldName = Trim(fieldEnd > brace ? tail.substr(brace + 1, fieldEnd - brace - 1) : std::string());
  }
  return parts;
}

std::string AltPictureFieldName(int n) {
  char digits[16];
  // At least two digits, so 3 gives "Picture_03" and 100 gives "Picture_100".
  std::snprintf(digits, sizeof digits, "%.2d", n);
  return std::string("Picture_") + digits;
}

std::string EncodeBase64Lines(const std::string& bytes) { return Base64Encode(bytes, 76, "\r\n"); }

std::string DecodeBase64(const std::string& text) { return Base64Decode(text); }

int TRVPictureInfo::Locate(const std::string& rootFolder, const std::string& database, const std::string& table,
                           const std::string& model, const std::string& dash, const std::string& field) {
  Clear();
  TableName = table;
  ModelNumber = model;
  DashCode = dash;
  FieldName = field;
  RootFolder = IncludeTrailingSeparator(rootFolder);

  const bool isMaster = SameText(table, kMasterGeneralTable);
  struct TStep {
    bool Common;       // in "Common Pictures" rather than the database's folder
    bool MasterTable;  // Master_General rather than the given table
    bool WithDash;
  };
  static constexpr TStep kSteps[8] = {
      {false, false, true}, {false, true, true}, {false, false, false}, {false, true, false},
      {true, false, true},  {true, true, true},  {true, false, false},  {true, true, false},
  };
  // Without the common search just the first two steps run, both in the database's folder and with
  // the dash code.
  const int lastStep = RVVersionInfo().CommonPicturesSearch ? 8 : 2;
  for (int step = 1; step <= lastStep; ++step) {
    const TStep& s = kSteps[step - 1];
    // Steps 1 and 5 would repeat steps 2 and 6 for the master table.
    if (isMaster && !s.MasterTable && s.WithDash) continue;
    const std::string name =
        MakePictureFileName(s.MasterTable ? kMasterGeneralTable : table, model, s.WithDash ? dash : "", field);
    if (FindFile(RootFolder, s.Common ? kCommonPicturesFolder : database, name)) {
      FoundStep = step;
      break;
    }
  }
  // The result is 0 whether or not a picture was found; a caller has to look at FoundStep, which
  // is set only on a hit.
  return 0;
}

bool TRVPictureInfo::FindFile(const std::string& rootFolder, const std::string& folder, const std::string& fileName) {
  const std::string root = ExcludeTrailingSeparators(rootFolder);
  std::string path;
  try {
    path = ResolveInside(root, PictureFolderName(folder) + "/" + fileName, TNameCase::IgnoreCase);
  } catch (const EPathRefused&) {
    // A refused path counts as not found, so Locate goes on with its next step.
    return false;
  }
  // With the error code a file system failure does not throw and reads as no picture.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  FileTime = Norv_GetFileTime(path);
  // Cuts the root and one separator off the path. This relies on the root having no trailing
  // separator; with one, the first letter of the folder would be lost.
  RelativeName = ToWindowsPath(path.substr(root.size() + 1));
  return true;
}

// Replaces the four key fields only; the relative name, file time and step of an earlier search
// stay as they are.
int TRVPictureInfo::SetFromFileName(const std::string& path) {
  TPictureNameParts parts = ParsePictureFileName(path);
  TableName = std::move(parts.TableName);
  ModelNumber = std::move(parts.ModelNumber);
  DashCode = std::move(parts.DashCode);
  FieldName = std::move(parts.FieldName);
  return 0;
}

std::string TRVPictureInfo::StorageFileName(const std::string& pictureRoot, const std::string& database) const {
  const std::string name = MakePictureFileName(TableName, ModelNumber, DashCode, FieldName);
  // Unlike in FindFile, a refused path is not caught here, so EPathRefused reaches the caller.
  return ResolveInside(ExcludeTrailingSeparators(pictureRoot), PictureFolderName(database) + "/" + name,
                       TNameCase::IgnoreCase);
}

std::string TRVPictureInfo::LocalFileName(const std::string& pictureRoot, const std::string& folder) const {
  const std::string own = PictureFolderName(folder);
  std::string name = FromWindowsPath(RelativeName);
  // RelativeName starts with the folder it was found in; only this one's
  // is taken, so a record never reaches another database's pictures.
  if (const auto slash = name.find('/'); slash != std::string::npos && SameText(name.substr(0, slash), own))
    name.erase(0, slash + 1);
  // With its own folder taken off, a name that still holds a '/' lies in some other folder and is
  // refused.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    throw EPathRefused("The picture name \"" + RelativeName + "\" names no file in the folder \"" + own + "\"");
  // The folder itself goes through the guard too: a database name from
  // outside must not lead out of the root.
  return ResolveInside(ExcludeTrailingSeparators(pictureRoot), own + "/" + name, TNameCase::IgnoreCase);
}

std::string TRVPictureInfo::FoundFolder(const std::string& database) const {
  // Steps 5 to 8 are the entries of kSteps with Common set, so this range has to change together
  // with that table.
  return FoundStep >= 5 && FoundStep <= 8 ? std::string(kCommonPicturesFolder) : database;
}

// The order of the fields is the format: LoadFromStream reads them back in exactly this order, so
// a change here needs the same change there.
void TRVPictureInfo::SaveToStream(TStream& stream) const {
  stream.WriteBuffer(kTag, sizeof kTag);
  Norv_WritePackedStr(TableName, stream);
  Norv_WritePackedStr(ModelNumber, stream);
  Norv_WritePackedStr(DashCode, stream);
  Norv_WritePackedStr(RootFolder, stream);
  Norv_WritePackedStr(RelativeName, stream);
  Norv_WritePackedStr(FieldName, stream);
  stream.WriteU32(FileTime.dwLowDateTime);
  stream.WriteU32(FileTime.dwHighDateTime);
  stream.WriteI32(FoundStep);
  Norv_WritePackedStr(Reserved, stream);
}

std::int32_t TRVPictureInfo::LoadFromStream(TStream& stream) {
  char tag[4];
  stream.ReadBuffer(tag, sizeof tag);
  // A wrong tag leaves the record unchanged, but the stream has already moved on by four bytes.
  if (!std::equal(tag, tag + 4, kTag)) return kPictureBadTag;
  // Read into a separate record first, so a read that throws halfway leaves this one as it was.
  TRVPictureInfo loaded;
  loaded.TableName = Norv_ReadPackedStr(stream);
  loaded.ModelNumber = Norv_ReadPackedStr(stream);
  loaded.DashCode = Norv_ReadPackedStr(stream);
  loaded.RootFolder = Norv_ReadPackedStr(stream);
  loaded.RelativeName = Norv_ReadPackedStr(stream);
  loaded.FieldName = Norv_ReadPackedStr(stream);
  loaded.FileTime.dwLowDateTime = stream.ReadU32();
  loaded.FileTime.dwHighDateTime = stream.ReadU32();
  loaded.FoundStep = stream.ReadI32();
  loaded.Reserved = Norv_ReadPackedStr(stream);
  *this = std::move(loaded);
  return RESULT_OK;
}

std::string TRVPictureInfo::SaveToString() const {
  TMemoryStream stream;
  SaveToStream(stream);
  return EncodeBase64Lines(stream.Bytes());
}

std::int32_t TRVPictureInfo::LoadFromString(const std::string& text) {
  TMemoryStream stream(DecodeBase64(text));
  return LoadFromStream(stream);
}

int TRVPictureInfoList::Add(const TRVPictureInfo& info) {
  items_.push_back(info);
  return Count() - 1;
}

const TRVPictureInfo& TRVPictureInfoList::GetItem(int index) const {
  // Checked before the cast, since a negative index would turn into a huge unsigned one.
  CheckListIndex(index, items_.size());
  return items_[static_cast<std::size_t>(index)];
}

TRVPictureInfo& TRVPictureInfoList::GetItem(int index) {
  CheckListIndex(index, items_.size());
  return items_[static_cast<std::size_t>(index)];
}

}  // namespace rv
