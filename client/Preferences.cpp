/*
 * Supplies a preferences dialog with its values and actions, free of any window code. The user's
 * record is fetched through the port, turned into edit fields by OwnRecordFields and written back
 * by ApplyOwnRecordFields before UpdateUser sends it. The password takes no part in either
 * conversion and has to be handed to UpdateUser separately.
 */
#include "client/Preferences.h"

#include <filesystem>
#include <stdexcept>

#include "engine/clientport/ClientPort.h"
#include "engine/users/UserDefs.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/FormatSettings.h"

namespace rv {

namespace fs = std::filesystem;

// 1200 gives 2, while 1100 gives 0 just as 800 does, so 0 does not prove a match.
int PictureSizeIndex(int resolution) {
  for (std::size_t i = 0; i < kPictureSizes.size(); ++i)
    if (kPictureSizes[i] == resolution) return static_cast<int>(i);
  return 0;
}

bool IsDefaultDateFormat(std::string_view shortDateFormat) { return SameText(shortDateFormat, "dd-MMM-yy"); }

std::string SystemShortDateFormat() { return UserFormatSettings().ShortDateFormat; }

int DeleteCachedPictures(const std::string& pictureDir) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(pictureDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The length test keeps the subtraction from wrapping below zero and also passes over an entry
    // named just ".PC5".
    if (name.size() <= 4 || !SameText(std::string_view(name).substr(name.size() - 4), ".PC5")) continue;
    std::error_code gone;
    fs::remove_all(it->path(), gone);
    // Stops at the first failure; entries removed before it stay removed.
    if (gone) throw std::runtime_error("The picture folder " + name + " could not be deleted: " + gone.message());
    ++removed;
  }
  return removed;
}

void TClientPortOwnRecord::RetrieveUserInfo(TRVUserDef& user) { port_.RetrieveUserInfo(user); }

void TClientPortOwnRecord::UpdateUser(const std::string& oldName, const TRVUserDef& user,
                                      const std::string& newPassword) {
  port_.UpdateUser(oldName, user, newPassword);
}

TOwnRecordFields OwnRecordFields(const TRVUserDef& user) {
  // The record comes without its password, and none is shown.
  return {.UserName = user.Name,
          .Password = {},
          .FullName = user.FullName,
          .Company = user.CompanyName,
          .Phone = user.Telephone,
          .Email = user.Email};
}

// Fields not listed keep their values, so apply this to the fetched record. Name is overwritten,
// so the caller must save the old one for UpdateUser beforehand.
void ApplyOwnRecordFields(const TOwnRecordFields& fields, TRVUserDef& user) {
  user.Name = fields.UserName;
  user.Password.clear();
  user.FullName = fields.FullName;
  user.CompanyName = fields.Company;
  user.Telephone = fields.Phone;
  user.Email = fields.Email;
}

}  // namespace rv
