// The account commands of the administration window without their
// windows: new users and groups, deletion, group membership, the copies a
// drop in the tree makes and a database enabled or disabled for an
// account.  Each fetches the user list first (nothing is cached), asks its
// questions through IUserAccountsPrompts and sends through
// IUserAccountsPort; a failing request raises and nothing more is sent.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace rv {

class IUserAccountsPort;
class TRVUserDef;
class TRVUserDefList;

enum class TDeleteGroupChoice { KeepUsers, DeleteUsers, Cancel };

class IUserAccountsPrompts {
public:
  virtual ~IUserAccountsPrompts() = default;
  // The new-name dialog for kind ("User" or "Group"); false unless OK.
  virtual bool AskNewName(const std::string& kind, std::string& name) = 0;
  // A warning with OK and Cancel; true for OK.
  virtual bool Confirm(const std::string& text) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  virtual TDeleteGroupChoice AskDeleteGroup(const std::string& group) = 0;
  // The licence agreement, when the administrator has not accepted it
  // yet; false ends the command.  RecordLicence notes the acceptance.
  virtual bool AcceptLicence() = 0;
  virtual void RecordLicence() = 0;
  // Shows a new user's initial password once (never stored).
  virtual void ShowInitialPassword(const std::string& user, const std::string& password) = 0;
  // Shown while many requests run (the hourglass).
  virtual void Busy(bool busy) { (void)busy; }
};

// The definition of name in list; raises ENorvError "Cannot find " + name.
std::unique_ptr<TRVUserDef> FindDefinition(const TRVUserDefList& list, const std::string& name);
// The definition of name as the server has it now.
std::unique_ptr<TRVUserDef> LoadDefinition(IUserAccountsPort& port, const std::string& name);

// target takes source's flags and rights and keeps its identity.
void CopyAttributes(TRVUserDef& target, const TRVUserDef& source);
// user joins group: its Group names it and it takes the group's flags and
// rights.  Raises ENorvError when group is no group or user is one.
void JoinGroup(TRVUserDef& user, const TRVUserDef& group);
// def's entry for to takes every right of its entry for from and keeps its
// name; "Cannot find " + name for a missing entry.
void CopyDatabaseRights(TRVUserDef& def, const std::string& from, const std::string& to);

// The password new groups are made with unless the settings name another.
// It is never shown; the server gives every group an unusable password of
// its own, so no group ever logs on.
inline constexpr const char* kDefaultGroupPlaceholder = "RVGroup-NoLogon";

// The database pop-up's item: "Enable Demo" for a disabled database,
// "Disable Demo" otherwise.
std::string DatabaseToggleCaption(bool enabled, const std::string& database);

// The initial password of a new user: 16 letters and digits.
inline constexpr int kInitialPasswordLength = 16;

// What a drop on an account did.
enum class TAccountDrop { Nothing, Joined, Copied };

class TUserAccounts {
public:
  TUserAccounts(IUserAccountsPort& port, IUserAccountsPrompts& prompts) : port_(port), prompts_(prompts) {}

  // The new user's name once it is made (the tree then selects it).
  // administrator is the log-on's NewUser flag.
  std::optional<std::string> NewUser(bool administrator);
  // placeholder: the groups' fixed password setting.
  std::optional<std::string> NewGroup(const std::string& placeholder);
  // Whether anything was deleted (the tree is then rebuilt).
  bool DeleteUser(const std::string& name);
  bool DeleteGroup(const std::string& name);
  // Whether the user left its group; its rights stay.
  bool RemoveFromGroup(const std::string& name);
  // The account dragged onto the account target (both directly under
  // "Users").
  TAccountDrop DropOnAccount(const std::string& dragged, const std::string& target);
  // The database dragged onto the database target of the same owner.
  bool DropOnDatabase(const std::string& owner, const std::string& dragged, const std::string& target);
  // Flips the owner's access to database; the new access.
  bool ToggleDatabase(const std::string& owner, const std::string& database);

private:
  bool DeleteWithWarning(const std::string& name);

  IUserAccountsPort& port_;
  IUserAccountsPrompts& prompts_;
};

// The questions, as the window asks them.
std::string DeleteAccountQuestion(const std::string& name);
std::string RemoveFromGroupQuestion(const std::string& user, const std::string& group);
std::string JoinGroupQuestion(const std::string& user, const std::string& group);
std::string CopyAttributesQuestion(const std::string& from, const std::string& to);

}  // namespace rv
