/*
 * Moves pictures between files, packed text and decoded images. Packed text is split by Unpack
 * into header and image bytes, which DecodeImage then decodes; PackPicture and EncodeJPEG go the
 * other way. DecodeImage and UnpackRemembered ask the thread's innermost TPictureDecodeMemo, if
 * there is one, before doing the work. Expected gaps are answered as negative codes, while image
 * bytes that cannot be decoded raise ERVPictureError.
 */
#include "core/pictures/Pictures.h"
#include "platform/stream/AtomicFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QTransform>
#include <filesystem>
#include <fstream>

#include "core/base/FileTime.h"
#include "core/base/FolderUtils.h"
#include "core/base/TextTrim.h"
#include "core/codec/Base64.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/PathGuard.h"
#include "platform/win/TraceSink.h"

namespace rv {

namespace {

thread_local TPictureDecodeMemo* currentMemo = nullptr;

// Decodes with an explicit allocation limit, so a small file that claims a
// huge size cannot exhaust memory.
TRVPicture DecodeImage(const std::string& bytes, const std::string& what) {
  TPictureDecodeMemo* memo = TPictureDecodeMemo::Current();
  if (memo)
    if (const TRVPicture* known = memo->Find(bytes)) return *known;
  // fromRawData does not copy, so bytes must outlive the buffer and the reader.
  QByteArray raw = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&raw);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(kMaxDecodedPictureMegabytes);
  TRVPicture picture;
  picture.Format = UpperCase(reader.format().toStdString());
  if (picture.Format == "JPG") picture.Format = "JPEG";
  picture.Graphic = reader.read();
  if (picture.Graphic.isNull()) throw ERVPictureError("The picture " + what + " cannot be decoded.");
  if (picture.Format == "JPEG") picture.Encoded = bytes;
  // Reached only after a successful decode, so bytes that fail are tried again the next time.
  if (memo) memo->Keep(bytes, picture);
  return picture;
}

std::string ReadPictureFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::string bytes;
  if (in) {
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A file of exactly 67108864 bytes still passes; one byte more is refused before memory is
    // reserved for it.
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxPackedPictureBytes)
      throw ERVPictureError("The picture " + fileName + " is too large.");
    in.seekg(0);
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), size);
  }
  // Catches a file that did not open as well as a read that came up short, since both leave the
  // stream failed.
  if (!in) throw ERVPictureError("The picture " + fileName + " cannot be loaded.");
  return bytes;
}

struct Unpacked {
  int result = 0;
  TRVPictureInfo info;
  std::string image;
};

// The result is 0 with image bytes, -3 for a header alone, -2 for an oversized text or a header
// that throws, and otherwise the header's own code.
Unpacked Unpack(const std::string& packed) {
  Unpacked u;
  std::string bytes;
  try {
    bytes = Base64Decode(packed, kMaxPackedPictureBytes);
  } catch (const std::length_error&) {
    u.result = -2;
    return u;
  }
  TMemoryStream stream(std::move(bytes));
  try {
    const std::int32_t r = u.info.LoadFromStream(stream);
    if (r != 2000) {
      u.result = r;
      return u;
    }
  } catch (const std::exception&) {
    u.result = -2;
    return u;
  }
  // Loading the header left the position just behind it, so the rest of the stream is the image.
  u.image = stream.Bytes().substr(static_cast<std::size_t>(stream.Position()));
  u.result = u.image.empty() ? -3 : 0;
  return u;
}

}  // namespace

// Constructor and destructor form a stack through outer_, so memos must end in reverse order, on
// the thread that created them.
TPictureDecodeMemo::TPictureDecodeMemo() : outer_(currentMemo) { currentMemo = this; }

TPictureDecodeMemo::~TPictureDecodeMemo() { currentMemo = outer_; }

TPictureDecodeMemo* TPictureDecodeMemo::Current() { return currentMemo; }

const TRVPicture* TPictureDecodeMemo::Find(const std::string& bytes) const {
  for (const TEntry& entry : entries_)
    if (entry.Bytes == bytes) return &entry.Picture;
  return nullptr;
}

const TPictureDecodeMemo::TUnpacked* TPictureDecodeMemo::FindUnpacked(const std::string& packed) const {
  // An empty Packed means nothing has been kept, so an empty text never counts as a hit.
  return !unpacked_.Packed.empty() && unpacked_.Packed == packed ? &unpacked_ : nullptr;
}

void TPictureDecodeMemo::Keep(const std::string& bytes, const TRVPicture& picture) {
  // Drops the entry kept longest ago; a hit does not move an entry forward. With four kept, a
  // fifth picture pushes out the first.
  if (entries_.size() >= kEntries) entries_.pop_back();
  entries_.push_front(TEntry{bytes, picture});
}

int LoadPictureFile(const std::string& fileName, TRVPicture& picture, TRVPictureInfo* info) {
  std::error_code ec;
  if (Trim(fileName).empty() || !std::filesystem::is_regular_file(fileName, ec)) return -4;
  // A decoding failure throws before the assignment, so picture and info then stay as they were.
  picture = DecodeImage(ReadPictureFile(fileName), fileName);
  if (info) {
    info->Clear();
    const std::filesystem::path p(fileName);
    info->RelativeName = p.filename().string();
    info->RootFolder = p.parent_path().string() + "/";
    info->FileTime = Norv_GetFileTime(fileName);
  }
  return 0;
}

namespace {

// Unpack, or what the thread's memo kept of the same text.
Unpacked UnpackRemembered(const std::string& packed) {
  TPictureDecodeMemo* memo = TPictureDecodeMemo::Current();
  if (memo)
    if (const TPictureDecodeMemo::TUnpacked* known = memo->FindUnpacked(packed))
      return Unpacked{known->Result, known->Info, known->Image};
  Unpacked u = Unpack(packed);
  // Failed results are kept as well, so the same bad text is not taken apart twice in a row.
  if (memo) memo->KeepUnpacked({packed, u.result, u.info, u.image});
  return u;
}

}  // namespace

int LoadPictureFromPackedData(const std::string& packed, TRVPicture& picture, TRVPictureInfo* info) {
  Unpacked u = UnpackRemembered(packed);
  // Other codes leave the caller's info untouched. The header is handed over before decoding, so
  // it is there even when DecodeImage throws.
  if (info && (u.result == 0 || u.result == -3)) *info = u.info;
  if (u.result != 0) return u.result;
  picture = DecodeImage(u.image, "data of " + u.info.RelativeName);
  return 0;
}

int LoadJPEGFromPackedData(const std::string& packed, std::string& jpeg, const std::string& pictureRoot,
                           const std::string& folder) {
  TRVPicture picture;
  TRVPictureInfo info;
  const int result = LoadPictureFromPackedData(packed, picture, &info);
  if (result == -3) {
    // The header names a file: only one inside the picture folder is read.
    try {
      LoadPictureFile(info.LocalFileName(pictureRoot, folder), picture, nullptr);
    } catch (const EPathRefused&) {
      // A name leading out of the picture folder is not followed: the cell
      // shows no picture, as one whose file is missing.
      TraceDroppedException("A packed picture's file");
    }
  }
  // Without a picture, jpeg keeps its old content. After a file was loaded in place of missing
  // image bytes, jpeg is filled although the answer is still -3.
  if (!picture.Graphic.isNull()) jpeg = EncodeJPEG(picture.Graphic);
  return result;
}

void StorePackedPicture(const std::string& packed, const std::string& pictureRoot, const std::string& folder) {
  Unpacked u = Unpack(packed);
  if (u.image.empty()) {
    if (u.result == -3) return;  // a header without image bytes
    throw EPathRefused("The packed picture names no file.");
  }
  const std::string target = u.info.LocalFileName(pictureRoot, folder);
  Norv_ForceFolder(std::filesystem::path(target).parent_path().string());
  WriteFileAtomic(target, u.image);
}

std::string PackPicture(const TRVPictureInfo& info, const std::string& imageBytes) {
  TMemoryStream stream;
  info.SaveToStream(stream);
  stream.WriteBytes(imageBytes);
  return Base64Encode(stream.Bytes(), 76);
}

std::string EncodeJPEG(const QImage& image, int quality) {
  if (image.isNull()) throw ERVPictureError("There is no picture to save as JPEG.");
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // JPEG has no alpha channel: flatten onto white first.
  QImage flat = image;
  // The painter is destroyed at the end of this block, so painting has finished before flat is
  // saved.
  if (image.hasAlphaChannel()) {
    flat = QImage(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
  }
  if (!flat.save(&buffer, "JPEG", quality)) throw ERVPictureError("The picture cannot be saved as JPEG.");
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void ShrinkGraphic(QImage& graphic, int maxWidth, int maxHeight) {
  if (graphic.isNull() || maxWidth <= 0 || maxHeight <= 0) return;
  // w and h tell how many times too large each side is. With limits of 100, a 300 x 150 image
  // gives 3 and 1.5, so it is scaled to 100 wide and becomes 100 x 50. Equal ratios go by height.
  const float w = static_cast<float>(graphic.width()) / static_cast<float>(maxWidth);
  const float h = static_cast<float>(graphic.height()) / static_cast<float>(maxHeight);
  if (w <= 1 && h <= 1) return;
  graphic = w > h ? graphic.scaledToWidth(maxWidth, Qt::SmoothTransformation)
                  : graphic.scaledToHeight(maxHeight, Qt::SmoothTransformation);
}

void LimitGraphicSize(QImage& graphic, int maxWidth, int maxHeight) { ShrinkGraphic(graphic, maxWidth, maxHeight); }

void RotateGraphic(QImage& graphic, bool flag) {
  if (graphic.isNull()) return;
  // Width and height change places: 300 x 150 becomes 150 x 300.
  graphic = graphic.transformed(QTransform().rotate(flag ? 90 : -90));
}

bool IsMainPictureField(const std::string& name) { return SameText(Trim(name), kMainPictureField); }

}  // namespace rv
