// What the user, group and rights pages ask of the server, as one small
// interface: the pages and the account sequences work against it, the
// program through TClientUserAccountsPort, the tests through a recording
// port.  Every failing request raises (ERVServerError); nothing is cached.
#pragma once

#include <string>

namespace rv {

class TRVClientPort;
class TRVQuoteInfoList;
class TRVUserDef;
class TRVUserDefList;

class IUserAccountsPort {
public:
  virtual ~IUserAccountsPort() = default;

  // The whole user list (1115, or 1109 from a server that lacks 1115).
  virtual void RetrieveUsers(TRVUserDefList& list) = 0;
  // 1067 under the name the server knows; the definition carries
  // newPassword only when it is not empty, else the stored one stays.
  virtual void UpdateUser(const std::string& name, const TRVUserDef& def, const std::string& newPassword) = 0;
  // 1046 with empty contact fields.
  virtual void AddNewUser(const std::string& name, const std::string& password, bool administrator,
                          bool isGroup) = 0;
  // 1074.
  virtual void DeleteUser(const std::string& name) = 0;
  // 1068.
  virtual void GetSheets(TRVQuoteInfoList& list) = 0;
  // 1105.
  virtual bool UseCommonDefaults() = 0;
  // 1127 (empty when the server cannot say).
  virtual std::string ApplicationType() = 0;
  // The extra client variable "UserDefs" / user + ".EditMaster" (1125,
  // true when missing or unreadable; 1126 kind 3).
  virtual bool GetEditMaster(const std::string& user) = 0;
  virtual void SetEditMaster(const std::string& user, bool value) = 0;
  // The parameter values and schedule of a task (1091) and their
  // replacement (1092).
  virtual void GetTaskValues(const std::string& task, std::string& values, std::string& schedule) = 0;
  virtual void SetTaskValues(const std::string& task, const std::string& values, const std::string& schedule) = 0;
};

class TClientUserAccountsPort : public IUserAccountsPort {
public:
  explicit TClientUserAccountsPort(TRVClientPort& port) : port_(port) {}

  void RetrieveUsers(TRVUserDefList& list) override;
  void UpdateUser(const std::string& name, const TRVUserDef& def, const std::string& newPassword) override;
  void AddNewUser(const std::string& name, const std::string& password, bool administrator, bool isGroup) override;
  void DeleteUser(const std::string& name) override;
  void GetSheets(TRVQuoteInfoList& list) override;
  bool UseCommonDefaults() override;
  std::string ApplicationType() override;
  bool GetEditMaster(const std::string& user) override;
  void SetEditMaster(const std::string& user, bool value) override;
  void GetTaskValues(const std::string& task, std::string& values, std::string& schedule) override;
  void SetTaskValues(const std::string& task, const std::string& values, const std::string& schedule) override;

private:
  TRVClientPort& port_;
};

}  // namespace rv
