// The picture side of the product XML import (core/data/ProductXmlImport.h):
// local files and downloaded images are decoded, shrunk to the maximum
// picture resolution, stored as JPEG and packed with their header.
#pragma once

#include "core/data/ProductXmlImport.h"
#include "core/pictures/PictureDownload.h"

namespace rv {

class TRVImportPictures : public TRVImportPictureHandler {
public:
  // maxResolution: the longest side a stored picture keeps (the client
  // preferences' MaximumPictureResolution).
  TRVImportPictures(int maxResolution, TRVDownloadOptions download)
      : maxResolution_(maxResolution), downloader_(download) {}

  std::string PackPictureFile(const std::string& path, const TRVPictureInfo& info) override;
  std::optional<std::string> FetchPicture(const std::string& url, const TRVPictureInfo& info) override;

private:
  std::string PackImage(const std::string& bytes, const std::string& what, const TRVPictureInfo& info) const;
  int maxResolution_;
  TRVPictureDownloader downloader_;
};

}  // namespace rv
