// The database-wide lists that clients cache and edit: companies and
// contacts, product categories, rates and product pictures.
#pragma once

#include <cstdint>
#include <string>

#include "core/data/PictureInfo.h"

namespace rv {

class TRVEngine;
struct TRVUserID;

// Whether each part of a picture's name may stand in a file name: no NUL,
// not "." or "..", so the name never names a folder.
bool IsPictureNameSafe(const TRVPictureInfo& info);

// The picture requests' bodies; each answers its reply code.
int SetPicture(TRVEngine& engine, const TRVUserID& id, const TRVPictureInfo& info, const std::string& data);
int DeletePicture(TRVEngine& engine, const TRVUserID& id, const TRVPictureInfo& info);
int SelectAltPicture(TRVEngine& engine, const TRVUserID& id, const std::string& model, const std::string& dash,
                     const std::string& field, std::int32_t index);

}  // namespace rv
