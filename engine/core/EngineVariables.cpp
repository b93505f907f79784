// Small services that keep no database: the server's settings by dotted
// path, typed values that clients share through Admin/clientvars.ini, the
// common defaults of sheet fields, the task logs, the list of users the
// Update task reports, the disconnection of one user or of every orphaned
// session, and the edition's application type.
#include "engine/core/Engine.h"
#include "engine/core/EngineHandlers.h"

#include <fstream>
#include <sstream>

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/base/Zlib.h"
#include "core/codes/RequestCodes.h"
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"
#include "core/settings/FolderRegistry.h"
#include "core/settings/TaskParams.h"
#include "engine/protocol/SessionBodies.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/ConvertError.h"
#include "platform/text/NumberText.h"

namespace rv {
namespace {

using TRegType = TNorvRegFolderDataType;

// The folder store's key of the preferences record, below Admin/.
constexpr const char* kSettingsKey = "Settings";

// A server variable's place: the key (every part but the last) and the
// value name.  Empty when a part is blank or holds a separator or "..":
// such a path would reach outside the settings.
struct TServerVarPath {
  // Key joins its parts with '/', while the request's path uses dots. It is empty for a path of
  // one part, which names a value directly below Settings.
  std::string Key, Value;
  bool Below(std::string_view top) const {
    // Compares the whole first part of the key: "Plugins" and "Plugins/Backup" lie below
    // "Plugins", "PluginsOld" does not.
    return !Key.empty() && SameText(Key.substr(0, Key.find('/')), top);
  }
};

// "ServerPrefs.UseCommonDefaults" becomes Key "ServerPrefs" and Value "UseCommonDefaults"; "A.B.C"
// becomes Key "A/B" and Value "C". Only the ends of the whole path are trimmed, not the single
// parts.
std::optional<TServerVarPath> SplitServerVarPath(const std::string& path) {
  TServerVarPath p;
  std::vector<std::string> parts;
  std::string rest = Trim(path);
  for (std::size_t dot; (dot = rest.find('.')) != std::string::npos; rest.erase(0, dot + 1))
    parts.push_back(rest.substr(0, dot));
  // What follows the last dot is the value name, or the whole path when it has no dot. Thus parts
  // is never empty and back() below is valid.
  parts.push_back(rest);
  // Each part is tested before the key is joined, because the key becomes a path below the admin
  // folder.
  for (const std::string& part : parts)
    if (!IsOnePathComponent(part)) return std::nullopt;
  p.Value = parts.back();
  parts.pop_back();
  for (const std::string& part : parts) p.Key += (p.Key.empty() ? "" : "/") + part;
  return p;
}

// A text read as a boolean: "True"/"False" ignoring case, or a number
// (non-zero true).
bool TextToBool(const std::string& text) {
  // "0" gives false and "2.5" gives true. Text that is neither a word nor a number throws, so
  // callers must expect EConvertError.
  const std::string t = Trim(text);
  if (SameText(t, "True")) return true;
  if (SameText(t, "False")) return false;
  double v = 0;
  if (TryStrToFloat(t, v)) return v != 0;
  throw EConvertError("'" + text + "' is not a valid boolean value");
}

// Groups the field types by how a client variable's text is converted; setting and reading both
// switch on it.
enum class TVarKind { Integer, Boolean, Float, Picture, Stored, Text };

// Currency and date values share the Float kind, so a date travels as a number. An unlisted type
// is treated as text instead of being refused.
TVarKind KindOfType(std::uint8_t type) {
  switch (type) {
    case dtInteger:
    case dtAutoInc:
    case dtInt64: return TVarKind::Integer;
    case dtBoolean: return TVarKind::Boolean;
    case dtFloat:
    case dtCurrency:
    case dtDateTime: return TVarKind::Float;
    case dtPicture: return TVarKind::Picture;
    case dtBlob:
    case dtXML: return TVarKind::Stored;
    default: return TVarKind::Text;
  }
}

// The null for an unknown kind is part of the contract: GetLog then opens nothing and answers as
// it does for a log that does not exist.
const char* LogName(std::uint8_t kind) {
  switch (kind) {
    case 0: return "Backup.log";
    case 1: return "Update.log";
    case 2: return "XML Import.log";
    default: return nullptr;
  }
}

}  // namespace

// ---- server variables ----------------------------------------------------------

int TRVEngine::GetServerVar(const TRVUserID& id, const std::string& path, std::string& value) {
  // An unknown key and a secret value both return RESULT_OK with the value left empty, so a client
  // cannot tell them from a setting that is blank. Only a malformed path or a failed check of the
  // caller gives an error.
  value.clear();
  const auto p = SplitServerVarPath(path);
  if (!p) return ERROR_INVALID_PARAMS;
  // Task settings (and the passwords among them) are administrators' own.
  if (p->Below("Plugins")) {
    TRVUserPtr user;
    if (const int result = GetUser(id, user, true); result != RESULT_OK) return result;
  }
  TNorvRegFolder reg;
  reg.SetRootFolder(adminDir_);
  // The slash is added only when there is a key, so a path of one part opens "Settings" itself.
  if (!reg.OpenKey(kSettingsKey + std::string(p->Key.empty() ? "" : "/") + p->Key, false)) return RESULT_OK;
  // A value is withheld if the store marks it as secret or if its name alone looks like one; this
  // test must stay ahead of ReadText.
  if (reg.IsSecretValue(p->Value) || LooksLikeSecret(p->Value)) return RESULT_OK;
  value = reg.ReadText(p->Value);
  return RESULT_OK;
}

// The stored type decides how the text is read, not the client. Malformed paths, keys that do not
// open, numbers that do not parse and errors of the store all end in the same result code.
int TRVEngine::SetServerVar(const std::string& path, const std::string& value) {
  const auto p = SplitServerVarPath(path);
  if (!p) return ERROR_CANNOT_SET_SERVER_VAR;
  try {
    TNorvRegFolder reg;
    reg.SetRootFolder(adminDir_);
    if (!reg.OpenKey(kSettingsKey + std::string(p->Key.empty() ? "" : "/") + p->Key, false))
      return ERROR_CANNOT_SET_SERVER_VAR;
    // The value keeps the type it is stored with, so that the preferences
    // still load it; a secret stays readable by its owner only.
    switch (reg.ValueType(p->Value)) {
      // The number is parsed before anything is written, so "abc" for an integer setting leaves
      // the old value in place.
      case TRegType::rsdInteger: {
        std::int32_t v = 0;
        if (!TryStrToInt(Trim(value), v)) return ERROR_CANNOT_SET_SERVER_VAR;
        reg.WriteInteger(p->Value, v);
        break;
      }
      case TRegType::rsdFloat: {
        double v = 0;
        if (!TryStrToFloatTolerant(Trim(value), v)) return ERROR_CANNOT_SET_SERVER_VAR;
        reg.WriteFloat(p->Value, v);
        break;
      }
      // Text is stored as it came, without the trimming that the numbers get. The secret test is
      // the one GetServerVar uses, so a value written as secret here is also withheld there.
      default:
        if (reg.IsSecretValue(p->Value) || LooksLikeSecret(p->Value))
          reg.WriteSecretString(p->Value, value);
        else
          reg.WriteString(p->Value, value);
    }
  } catch (const ENorvRegFolderException& e) {
    Norv_DebugStr(std::string("TRVEngine.SetServerVar: ") + e.what());
    return ERROR_CANNOT_SET_SERVER_VAR;
  }
  return RESULT_OK;
}

// A missing key, a blank value and text that is no boolean all count as off, so a damaged setting
// cannot make the request fail.
bool TRVEngine::UseCommonDefaults() {
  // Read from the store each time, so that a change made through 1124
  // counts at once.
  TNorvRegFolder reg;
  reg.SetRootFolder(adminDir_);
  if (!reg.OpenKey(std::string(kSettingsKey) + "/ServerPrefs", false)) return false;
  const std::string text = Trim(reg.ReadText("UseCommonDefaults"));
  try {
    // The blank test comes first, so an unset value gives false without the detour through an
    // exception.
    return !text.empty() && TextToBool(text);
  } catch (const EConvertError&) {
    return false;
  }
}

// ---- client variables ---------------------------------------------------------------

int TRVEngine::SetExtraClientVar(const std::string& section, const std::string& name, std::uint8_t type,
                                 const std::string& value) {
  // These checks throw on a name that would break the file's structure; the request handlers turn
  // the exception into ERROR_INVALID_PARAMS. Any other caller has to catch it himself.
  CheckIniName(section, false);
  CheckIniName(name, true);
  std::string text;
  // The text is brought into one form before the file is touched: " 42 " is stored as "42", and
  // "true" or "5" as a boolean becomes "1". A value that does not convert throws here and leaves
  // the file as it was.
  switch (KindOfType(type)) {
    case TVarKind::Integer: text = std::to_string(StrToInt(Trim(value))); break;
    case TVarKind::Boolean: text = TextToBool(value) ? "1" : "0"; break;
    case TVarKind::Float: text = FloatToStr(StrToFloat(Trim(value))); break;
    case TVarKind::Picture:
    // Returns before the lock, so these kinds report success without writing to the file.
    case TVarKind::Stored: return RESULT_OK;
    case TVarKind::Text: text = value; break;
  }
  // Held over the whole reading, changing and writing of the file; otherwise two clients setting
  // different values at once could lose one of them.
  std::lock_guard guard(clientVarsMutex_);
  ModifyIniFile(adminDir_ + "clientvars.ini", [&](TIniData& data) { data.Set(section, name, text); });
  return RESULT_OK;
}

// The type asked for decides the form of the answer, not the type the value was set with: a stored
// "1" reads as "1" for an integer and as "True" for a boolean.
int TRVEngine::GetExtraClientVar(const std::string& section, const std::string& name, std::uint8_t type,
                                 std::string& value) {
  value.clear();
  CheckIniName(section, false);
  CheckIniName(name, true);
  const TVarKind kind = KindOfType(type);
  if (kind == TVarKind::Picture) return RESULT_NO_VALUE;
  // The same lock as for setting, so that the file is not read while SetExtraClientVar replaces
  // it.
  std::lock_guard guard(clientVarsMutex_);
  TIniFile ini(adminDir_ + "clientvars.ini");
  // Tested separately because the reads below fall back to defaults, which would make a missing
  // value look like 0, False or blank text.
  if (!ini.ValueExists(section, name)) return RESULT_NO_VALUE;
  switch (kind) {
    case TVarKind::Integer: value = std::to_string(ini.ReadInteger(section, name, 0)); break;
    case TVarKind::Boolean: value = ini.ReadBool(section, name, false) ? "True" : "False"; break;
    // Text that is no number reads as 0 here, whereas setting such a value throws.
    case TVarKind::Float: value = FloatToStr(StrToFloatDef(Trim(ini.ReadString(section, name, "0")), 0)); break;
    default: value = ini.ReadString(section, name, ""); break;
  }
  return RESULT_OK;
}

// ---- logs, update users, disconnection -------------------------------------------------

std::string TRVEngine::GetLog(std::uint8_t kind) const {
  std::string lines;
  const char* name = LogName(kind);
  std::ifstream in;
  if (name) in.open(adminDir_ + "Server Logs/" + name, std::ios::binary);
  if (in.is_open()) {
    for (std::string line; std::getline(in, line);) {
      // The file is opened in binary mode, so a CRLF line still carries its '\r' here. Removing it
      // and adding "\r\n" gives CRLF throughout, whichever line ends the log was written with.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines += line + "\r\n";
    }
  } else {
    lines = "No Log Entries\r\n";
  }
  return ZlibCompress(lines);
}

// The built-in account is left out because it is the engine's own and no user to report. The
// fourth field of each entry stays empty.
void TRVEngine::GetUpdateUsers(TRVUserUpdateList& list) const {
  list.Clear();
  for (const TRVUserDefPtr& def : userDefs_.Snapshot())
    if (!SameText(def->Name, kServerAccountName))
      list.Add(def->Name, def->CompanyName, def->Telephone, {}, def->Email);
}

// Ends the one session that matches name, address and instance id, after the caller has passed
// GetUser. Other sessions of the same user stay logged on.
int TRVEngine::DisconnectUser(const TRVUserID& id, const std::string& userName, const std::string& address,
                              const std::string& instanceID) {
  TRVUserPtr caller;
  if (const int result = GetUser(id, caller, true); result != RESULT_OK) return result;
  const int index = users_.IndexOf(userName, Trim(address), instanceID);
  if (index < 0) return ERROR_USER_NOTLOGGEDON;
  const TRVUserPtr target = users_.Get(index);
  // Compares the session objects, not the names, so a user may end another session of his own but
  // not the one that sends this request.
  if (target == caller) return ERROR_CANNOT_DISCONNECT_SELF;
  // Logs off with the target's own connection and origin; the caller's id would not describe that
  // session.
  return LogoffEntry(*target);
}

// With force the sweep runs even if the caller's check fails, which SaveState relies on when it
// clears idle sessions before writing them. The return value is still the result of that check,
// not a count of sessions ended.
int TRVEngine::DisconnectOrphanedUsers(const TRVUserID& id, bool force) {
  Norv_DebugStr("TRVEngine.DisconnectOrphanedUsers: " + id.UserName);
  TRVUserPtr caller;
  const int result = GetUser(id, caller, true);
  if (result != RESULT_OK && !force) return result;
  Norv_DebugStr("Checking for orphaned users");
  // Read once, so that all sessions are measured against the same moment.
  const TDateTime now = users_.Clock();
  // Half an hour; stamps are taken to the millisecond, so a difference
  // within half a millisecond of it counts as the full half hour.
  constexpr double kOrphanDays = 1.0 / 48 - 0.5 / 86400000;
  // Runs from the end, so that removing an entry does not shift those still to be visited.
  for (int i = users_.Count() - 1; i >= 0; --i) {
    const TRVUserPtr user = users_.Get(i);
    // Both stamps count in days: 45 minutes idle is 0.03125, above the limit of about 0.0208,
    // while 20 minutes is about 0.0139 and the session stays.
    const double idle = now - user->LastAccess;
    // The engine's own internal sessions end with the work that made them.
    if (user->Origin.Internal || idle < kOrphanDays) continue;
    char days[32];
    std::snprintf(days, sizeof days, "%.6f", idle);
    Norv_DebugStr("Disconnecting Orphan: " + user->UserName + ", " + user->InstanceID + ", " + days);
    LogoffEntry(*user);
  }
  return result;
}

// ---- handlers ----------------------------------------------------------------------------

void RegisterVariablesHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  // The handlers copy this pointer and, where they need it, the guard below; both copies are used
  // after this function has returned, so the engine must outlive the manager's handlers.
  TRVEngine* e = &engine;
  using R = TStream;
  // A section or key name that would change the INI file's structure.
  const auto guarded = [](auto&& body) -> int {
    // Only a refused INI name is handled here; any other exception passes on to whoever called the
    // handler.
    try {
      return body();
    } catch (const EIniFileError& e) {
      Norv_DebugStr(std::string("Refused INI name: ") + e.what());
      return ERROR_INVALID_PARAMS;
    }
  };
  manager.SetHandler(REQUEST_GET_SERVER_VAR, [e](const TRVUserID& id, R& request, R& reply) {
    TGetServerVarRequest asked;
    ReadBody(request, asked);
    TGetServerVarReply answer;
    const int result = e->GetServerVar(id, asked.Name, answer.Value);
    if (result == RESULT_OK) WriteBody(reply, answer);
    return result;
  });
  manager.SetHandler(REQUEST_SET_SERVER_VAR, [e](const TRVUserID&, R& request, R&) {
    TSetServerVarRequest set;
    ReadBody(request, set);
    return e->SetServerVar(set.Name, set.Value);
  });
  manager.SetHandler(REQUEST_GET_EXTRA_CLIENT_VAR, [e, guarded](const TRVUserID&, R& request, R& reply) {
    TGetExtraClientVarRequest asked;
    ReadBody(request, asked);
    return guarded([&] {
      // The reply repeats section, name and kind from the request, so that the client can match
      // the value to its question.
      TExtraClientVar answer{.Section = asked.Section, .Name = asked.Name, .Kind = asked.Kind};
      const int result = e->GetExtraClientVar(asked.Section, asked.Name, asked.Kind, answer.Value);
      if (result != RESULT_OK) return result;
      WriteBody(reply, answer);
      return result;
    });
  });
  manager.SetHandler(REQUEST_SET_EXTRA_CLIENT_VAR, [e, guarded](const TRVUserID&, R& request, R&) {
    TSetExtraClientVarRequest set;
    ReadBody(request, set);
    // A reference into the request is enough, since the guarded body runs before the handler
    // returns.
    const TExtraClientVar& var = set.Var;
    return guarded([&] { return e->SetExtraClientVar(var.Section, var.Name, var.Kind, var.Value); });
  });
  manager.SetHandler(REQUEST_USE_COMMONDEFAULTS, [e](const TRVUserID&, R&, R& reply) {
    WriteBody(reply, TUseCommonDefaultsReply{.Use = e->UseCommonDefaults()});
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_GET_COMMONDEFAULTS, [e, guarded](const TRVUserID&, R& request, R& reply) {
    TGetCommonDefaultsRequest asked;
    ReadBody(request, asked);
    // Section and key names come from the client here too, so a refused one gives the same result
    // code as for the client variables.
    return guarded([&] {
      TTextsReply answer;
      e->CommonDefaults().GetDefaults(asked.First, asked.Second, answer.Texts);
      WriteBody(reply, answer);
      return RESULT_OK;
    });
  });
  manager.SetHandler(REQUEST_SET_COMMONDEFAULT, [e, guarded](const TRVUserID&, R& request, R&) {
    TSetCommonDefaultRequest set;
    ReadBody(request, set);
    return guarded([&] {
      e->CommonDefaults().SetDefault(set.First, set.Second, set.Value, set.Key);
      return RESULT_OK;
    });
  });
  manager.SetHandler(REQUEST_GET_LOG, [e](const TRVUserID&, R& request, R& reply) {
    TGetLogRequest asked;
    ReadBody(request, asked);
    WriteBody(reply, TBytesReply{.Bytes = e->GetLog(asked.Which)});
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_GET_UPDATEUSERS, [e](const TRVUserID&, R&, R& reply) {
    TRVUserUpdateList list;
    e->GetUpdateUsers(list);
    // The list writes itself into a stream of its own first, because the reply carries it as one
    // block of bytes.
    TMemoryStream bytes;
    list.SaveToStream(bytes);
    WriteBody(reply, TBytesReply{.Bytes = std::move(bytes.Bytes())});
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_ADMIN_DISCONNECT_USER, [e](const TRVUserID& id, R& request, R&) {
    TDisconnectUserRequest disconnect;
    ReadBody(request, disconnect);
    return e->DisconnectUser(id, disconnect.UserName, disconnect.Address, disconnect.InstanceID);
  });
  manager.SetHandler(REQUEST_ADMIN_DISCONNECT_ORPHANS, [e](const TRVUserID& id, R&, R&) {
    // Without force, a caller who fails the check disconnects no one and gets that check's result.
    return e->DisconnectOrphanedUsers(id, false);
  });
  manager.SetHandler(REQUEST_SERVER_APPTYPE, [](const TRVUserID&, R&, R& reply) {
    WriteBody(reply, TTextReply{.Text = RVVersionInfo().AppType});
    return RESULT_OK;
  });
}

}  // namespace rv
