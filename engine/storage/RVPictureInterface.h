// The engine's side of product pictures in product grids.  A client that
// loads products with pictures sends, in each cell of a "Picture" column,
// the base64 picture record of the copy it holds; the engine answers per
// cell either that the copy is current (the client's text and "L") or with
// its own record followed by the picture file's bytes (base64, then "R").
#pragma once

#include "core/data/DataGrid.h"
#include "core/data/PictureInfo.h"

#include <cstdint>
#include <string>

namespace rv {

// The largest picture file a reply carries.  A larger file is not sent: the
// client keeps its copy, and the refusal is traced.
inline constexpr std::int64_t kMaxReplyPictureBytes = std::int64_t{32} << 20;

// Replaces every cell of every "Picture" column by its answer; 2000.
std::int32_t ResolvePicturePackets(const std::string& pictureRoot, const std::string& database, TRVDataGrid& grid,
                                   std::int64_t maxFileBytes = kMaxReplyPictureBytes);
// The answer for one cell: '' for an empty cell; "replace" when the server
// has a closer match than the client, or the same one with another file
// time; else "keep".
std::string ResolvePicturePacket(const std::string& pictureRoot, const std::string& database,
                                 const std::string& clientText, std::int64_t maxFileBytes = kMaxReplyPictureBytes);
// Fills the list with the eight alternate pictures Picture_01 .. Picture_08
// of the product's Master_General row; answers how many were found.
int EnumAltMasterPictures(const std::string& pictureRoot, const std::string& database, const std::string& model,
                          TRVPictureInfoList& list, const std::string& dash);

}  // namespace rv
