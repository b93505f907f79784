// The briefcase: a database copy that a user took on the road (a backup
// that recorded a check-out) comes back whole, is compared with the server
// database since the newest check-out both share, one product can be viewed
// from both sides, and the chosen products are taken over.
//
// A comparison is named by its token: the length of the database's name as
// three decimal digits, the name, and 32 hexadecimal digits.  The uploaded
// copy lives in the folder of that name directly inside the database folder
// until the comparison is executed; it has no database extension, so it is
// never in the database list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Guid.h"
#include "core/base/RecordLists.h"
#include "core/data/FileList.h"
#include "core/data/Products.h"
#include "engine/protocol/BriefcaseBodies.h"

namespace rv {

class TRVDatabase;
class TRVEngine;
class TStream;
struct TRVUserID;

// Marks a changed product known on one side only.
inline constexpr const char* kBriefcaseOnlyMarker = "*****";
// The highlight of an entry that stands for a differing picture.
inline constexpr std::uint32_t kPictureEntryHighlight = 0x1FFFFFFF;

std::string MakeBriefcaseToken(const std::string& databaseName, const TGUID& guid);
// The database name of a token of exactly that form whose name passes the
// name rule; nothing for any other text.
std::optional<std::string> BriefcaseTokenName(std::string_view token);

// The edit version of the newest check-out the copy shares with the
// server (rows in LastVersion order, as both databases hold them), -1 for
// one made before the database handed out any; 0 when they share none.
std::int64_t SharedCheckoutVersion(const std::vector<TRVCheckout>& copy, const std::vector<TRVCheckout>& server);

// What a comparison answers beside the token.
struct TBriefcaseComparison {
  TRVProductList Conflicts;      // changed on both sides, and differing pictures
  TRVProductList BriefcaseOnly;  // changed in the copy only
  TRVFileList PicturesMissing;   // client pictures the server lacks
  TRVFileList PicturesDiffering;
};

// Splits the client's picture list against the server's pictures of the
// database (by file name, versions compared ignoring case).
void ComparePictureLists(const TRVFileList& client, const TRVFileList& server, TRVFileList& missing,
                         TRVFileList& differing);

// Compares the copy already in the token's folder with the server
// database; both run in internal sessions of the caller.  The address and
// category lists of each side are encoded into its part of the reply while
// the side's lock is held.  Failures raise.
void CompareBriefcase(TRVEngine& engine, const TRVUserID& id, const std::string& token,
                      const TRVFileList& clientPictures, TBriefcaseComparison& result,
                      TBodyPart<TSyncSideLists>& copyLists, TBodyPart<TSyncSideLists>& serverLists);

// The request bodies; each answers its reply code.
int PrepareBriefcaseSync(TRVEngine& engine, const TRVUserID& id, TStream& request, TStream& reply);
int ExecuteBriefcaseSync(TRVEngine& engine, const TRVUserID& id, const std::string& token, TRVProductList& products,
                         std::string_view pictureArchive);
int ViewBriefcaseItem(TRVEngine& engine, const TRVUserID& id, const std::string& token, const TRVProduct& product,
                      const std::vector<std::string>& pictureFields, TStream& reply);

}  // namespace rv
