/*
 * Answers the picture records a client sends in a grid, by comparing each with what the server
 * locates for the same product and field. The grid routine passes picture cells one by one to the
 * single-cell routine, which decodes the record, looks up the server's match and builds a keep or
 * a replace answer. An unreadable record or picture file ends in the keep answer, so it does not
 * stop the remaining cells. Listing the alternate pictures is separate and reads no file contents
 * here.
 */
#include "engine/storage/RVPictureInterface.h"

#include "core/base/DebugTrace.h"
#include "core/base/FileTime.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/WinPath.h"

#include <exception>

namespace rv {

namespace {

constexpr const char* kPictureTable = "Picture";

std::string Keep(const std::string& clientText) { return clientText + "L"; }

// A lower FoundStep is the closer match and wins whatever the file times: server 1 against client
// 2 replaces the picture.
bool ServerIsNewer(const TRVPictureInfo& server, const TRVPictureInfo& client) {
  if (server.FoundStep < client.FoundStep) return true;
  // Any time difference counts, so an older server file also replaces the client's; two records
  // that found nothing never do.
  return server.FoundStep == client.FoundStep && server.FoundStep != kPictureNotFound &&
         Norv_FileTimeDiff(server.FileTime, client.FileTime) != 0;
}

// The server's record followed by its picture file; false (with a trace)
// when the file cannot be read or exceeds the limit.
bool ReplacePacket(const std::string& pictureRoot, const std::string& database, const TRVPictureInfo& server,
                   std::int64_t maxFileBytes, std::string& packet) {
  TMemoryStream stream;
  server.SaveToStream(stream);
  if (!server.RelativeName.empty()) {
    try {
      TFileStream file(server.LocalFileName(pictureRoot, server.FoundFolder(database)), TFileMode::fmOpenRead);
      const std::int64_t size = file.Size();
      // Checked before reading, so an oversized file is not loaded into memory; a file of exactly
      // the limit is still sent.
      if (size > maxFileBytes) {
        Norv_DebugStr("Picture not sent, " + std::to_string(size) + " bytes exceed the limit: " +
                      server.RelativeName);
        return false;
      }
      stream.WriteBuffer(file.ReadBytes(size).data(), static_cast<std::size_t>(size));
    } catch (const std::exception& e) {
      Norv_DebugStr("Picture not sent: " + server.RelativeName + " - " + e.what());
      return false;
    }
  }
  // Assigned only on success, so a failure leaves the caller's packet untouched. A record without
  // a file name travels alone.
  packet = EncodeBase64Lines(stream.Bytes()) + "R";
  return true;
}

}  // namespace

std::string ResolvePicturePacket(const std::string& pictureRoot, const std::string& database,
                                 const std::string& clientText, std::int64_t maxFileBytes) {
  if (clientText.empty()) return "";
  TRVPictureInfo client;
  try {
    if (client.LoadFromString(clientText) != RESULT_OK) return Keep(clientText);
  } catch (const std::exception& e) {
    // A damaged record names no picture to compare: the client keeps its copy.
    Norv_DebugStr(std::string("Unreadable picture record: ") + e.what());
    return Keep(clientText);
  }
  const std::string root = IncludeTrailingSeparator(pictureRoot);
  TRVPictureInfo server;
  server.Locate(root, database, client.TableName, client.ModelNumber, client.DashCode, client.FieldName);
  std::string packet;
  // A packet that cannot be built falls through to the keep answer.
  if (ServerIsNewer(server, client) && ReplacePacket(root, database, server, maxFileBytes, packet)) return packet;
  return Keep(clientText);
}

std::int32_t ResolvePicturePackets(const std::string& pictureRoot, const std::string& database, TRVDataGrid& grid,
                                   std::int64_t maxFileBytes) {
  grid.BeginUpdate();
  try {
    for (int c = 0; c < grid.ColumnCount(); ++c) {
      if (!SameText(grid.GetColumn(c).TableName(), kPictureTable)) continue;
      // Answers overwrite the records they were made from, so a second pass over the same grid
      // would take answers for client records.
      for (int r = 0; r < grid.RowCount(); ++r)
        grid.SetCell(c, r, ResolvePicturePacket(pictureRoot, database, grid.GetCell(c, r), maxFileBytes));
    }
  } catch (...) {
    grid.EndUpdate();
    throw;
  }
  grid.EndUpdate();
  return RESULT_OK;
}

// Pictures not found are listed too, so entry n - 1 belongs to picture n: with only 1 and 3
// present the result is 2, yet the list is full length.
int EnumAltMasterPictures(const std::string& pictureRoot, const std::string& database, const std::string& model,
                          TRVPictureInfoList& list, const std::string& dash) {
  list.Clear();
  int found = 0;
  for (int n = 1; n <= kMaxPictureIndex; ++n) {
    TRVPictureInfo info;
    info.Locate(pictureRoot, database, kMasterGeneralTable, model, dash, AltPictureFieldName(n));
    if (info.FoundStep != kPictureNotFound) ++found;
    list.Add(info);
  }
  return found;
}

}  // namespace rv
