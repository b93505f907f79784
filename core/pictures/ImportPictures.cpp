/*
 * Turns a picture's bytes, read from disk or fetched from the web, into packed text. Both entry
 * points end in PackImage, which decodes, shrinks, re-encodes as JPEG and adds the header. A
 * failed download is answered with nothing, while bytes that cannot be decoded raise
 * ERVPictureError.
 */
#include "core/pictures/ImportPictures.h"

#include <QImage>

#include "core/base/DebugTrace.h"
#include "core/pictures/Pictures.h"
#include "platform/stream/Stream.h"

namespace rv {

std::string TRVImportPictures::PackImage(const std::string& bytes, const std::string& what,
                                         const TRVPictureInfo& info) const {
  QImage image;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
    throw ERVPictureError("The picture " + what + " cannot be decoded.");
  ShrinkGraphic(image, maxResolution_, maxResolution_);
  return PackPicture(info, EncodeJPEG(image));
}

std::string TRVImportPictures::PackPictureFile(const std::string& path, const TRVPictureInfo& info) {
  TFileStream file(path, TFileMode::fmOpenRead);
  // Local files obey the download size limit too, checked before the content is read into memory.
  if (static_cast<std::size_t>(file.Size()) > downloader_.Options().MaxBytes)
    throw ERVPictureError("The picture " + path + " is larger than the limit.");
  return PackImage(ReadWholeFile(path), path, info);
}

std::optional<std::string> TRVImportPictures::FetchPicture(const std::string& url, const TRVPictureInfo& info) {
  std::string why;
  auto body = downloader_.Fetch(url, &why);
  if (!body) {
    Norv_DebugStr("Picture not fetched (" + why + "): " + url);
    return std::nullopt;
  }
  return PackImage(*body, url, info);
}

}  // namespace rv
