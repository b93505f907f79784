/*
 * Loads encoded pictures under size limits, keeps the bytes beside the decoded image and hands
 * them back as a Windows bitmap on request. The loaders for files and bytes end in Decode, which
 * sets the three fields only after its checks and the read have succeeded, so a failed load leaves
 * the earlier picture in place. Empty input is no error and clears the picture.
 */
#include "core/pagemodel/NgPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "core/pagemodel/NgGraphicsObject.h"
#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"

namespace rv {

void TNgPicture::Clear() {
  format_.clear();
  data_.clear();
  image_ = QImage();
}

void TNgPicture::Decode(const std::string& bytes, const char* formatHint) {
  if (bytes.size() > kMaxEncodedBytes)
    throw ENgError("Picture data of " + std::to_string(bytes.size()) + " bytes is too large");
  // fromRawData does not copy, so bytes must outlive the buffer and the reader, as it does within
  // this call.
  QByteArray raw = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&raw);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, formatHint);
  reader.setAllocationLimit(kMaxDecodedMegabytes);
  std::string format = UpperCase(reader.format().toStdString());
  if (format.empty()) throw ENgError("Picture data is not in a known picture format");
  if (formatHint && format != UpperCase(formatHint))
    throw ENgError("Picture data is not a " + std::string(formatHint) + " picture");
  QSize size = reader.size();
  // The size comes from the reader before any pixels are decoded; if it is not known, the
  // allocation limit set above still applies. The product is taken in double because 50000 x 50000
  // x 4 would overflow an int.
  if (size.isValid() &&
      static_cast<double>(size.width()) * size.height() * 4 > kMaxDecodedMegabytes * 1048576.0)
    throw ENgError("Picture of " + std::to_string(size.width()) + " x " +
                   std::to_string(size.height()) + " pixels is too large");
  QImage image = reader.read();
  if (image.isNull())
    throw ENgError("Picture data cannot be read: " + reader.errorString().toStdString());
  // One name is kept for both spellings, matching what SetImage stores.
  format_ = format == "JPG" ? "JPEG" : format;
  data_ = bytes;
  image_ = std::move(image);
}

void TNgPicture::LoadFromBytes(const std::string& bytes) {
  if (bytes.empty()) {
    Clear();
    return;
  }
  Decode(bytes, nullptr);
}

void TNgPicture::SetImage(const QImage& image, const std::string& jpeg) {
  if (image.isNull()) {
    Clear();
    return;
  }
  format_ = jpeg.empty() ? "IMAGE" : "JPEG";
  data_ = jpeg;
  image_ = image;
}

void TNgPicture::LoadBitmap(const std::string& bytes) {
  if (bytes.empty()) {
    Clear();
    return;
  }
  // The length test comes first, so the two letters and the 12 header bytes after them can be
  // read.
  if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M')
    throw ENgError("Bitmap data is not a Windows bitmap");
  // The file header's lengths must lie within the bytes there are.
  TMemoryStream header(bytes.substr(2, 12));
  std::uint32_t fileSize = header.ReadU32();
  header.ReadU32();  // reserved
  std::uint32_t pixelOffset = header.ReadU32();
  // Extra bytes after the named size are accepted, but the pixels must start inside the data: with
  // 100 bytes, a size of 100 passes and an offset of 100 does not.
  if (fileSize > bytes.size() || pixelOffset >= bytes.size())
    throw ENgError("Bitmap data is cut short: the header names " + std::to_string(fileSize) +
                   " bytes, there are " + std::to_string(bytes.size()));
  Decode(bytes, "BMP");
}

void TNgPicture::LoadFromFile(const std::string& fileName, bool bitmapOnly) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  std::int64_t size = file.Size();
  // Checked before ReadBytes, so an oversized file is never read into memory.
  if (size < 0 || static_cast<std::uint64_t>(size) > kMaxEncodedBytes)
    throw ENgError("Picture file " + fileName + " is too large");
  std::string bytes = file.ReadBytes(size);
  if (bitmapOnly)
    LoadBitmap(bytes);
  else
    LoadFromBytes(bytes);
}

std::string TNgPicture::ToBitmapBytes() const {
  if (Empty()) return "";
  // Bitmaps return their stored bytes, without being encoded again.
  if (format_ == "BMP") return data_;
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  if (!image_.save(&buffer, "BMP")) throw ENgError("Picture cannot be converted to a bitmap");
  return std::string(out.constData(), static_cast<std::size_t>(out.size()));
}

}  // namespace rv
