// What the preferences dialog decides without a window: the picture sizes
// it offers, whether the regional date display can be chosen, the cached
// pictures' removal and the user's own record on the engine.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace rv {

class TRVClientPort;
class TRVUserDef;

inline constexpr std::array<int, 8> kPictureSizes = {800, 1000, 1200, 1600, 2000, 2400, 3000, 4000};

// The offered size equal to resolution; 0 (the first, "800") for any other.
int PictureSizeIndex(int resolution);

// With the system's short date format equal to "dd-MMM-yy" (ignoring case)
// both displays are the same and the regional one is not offered.
bool IsDefaultDateFormat(std::string_view shortDateFormat);
// The locale's short date format in the pattern language of dates
// ("dd/MM/yyyy"), from its strftime pattern.
std::string SystemShortDateFormat();

// Empties and removes every "*.PC5" entry (each database's local picture
// folder) directly in pictureDir; answers how many went.  Nothing else in
// the folder is touched; a failure raises with the entry's name.
int DeleteCachedPictures(const std::string& pictureDir);

// The user's own record: 1010 fetches it (without its password), 1067
// sends it back under the name it had, with a new password only when one
// was typed (empty keeps the stored one).  Each raises with the engine's
// reason when the request fails.
class IOwnRecordPort {
public:
  virtual ~IOwnRecordPort() = default;
  virtual void RetrieveUserInfo(TRVUserDef& user) = 0;
  virtual void UpdateUser(const std::string& oldName, const TRVUserDef& user, const std::string& newPassword) = 0;
};

class TClientPortOwnRecord final : public IOwnRecordPort {
public:
  explicit TClientPortOwnRecord(TRVClientPort& port) : port_(port) {}
  void RetrieveUserInfo(TRVUserDef& user) override;
  void UpdateUser(const std::string& oldName, const TRVUserDef& user, const std::string& newPassword) override;

private:
  TRVClientPort& port_;
};

// What the user edits of the record.  Password is what was typed: it goes
// as the new password, never into the record.
struct TOwnRecordFields {
  std::string UserName, Password, FullName, Company, Phone, Email;
};
TOwnRecordFields OwnRecordFields(const TRVUserDef& user);
void ApplyOwnRecordFields(const TOwnRecordFields& fields, TRVUserDef& user);

}  // namespace rv
