// TLogonPort: what the log-on needs of the client port, one call per
// request it sends.  TClientSessionLogonPort carries the calls to the
// session's port; tests put a recording port in its place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/text/DateTime.h"

namespace rv {

class TClientSession;
class TRVUserDef;
class TRVUserDefList;

struct TNewUserDetails {
  std::string Name, Password, FullName, Company, Phone, Email;
};

class TLogonPort {
public:
  virtual ~TLogonPort() = default;
  virtual bool IsRemote() const = 0;
  virtual std::string Host() const = 0;
  // The socket to the server at host and port (0: the standard port).
  virtual void UseServer(const std::string& host, int port) = 0;
  // The engine in this process; raises when it cannot start.
  virtual void UseLinkedEngine() = 0;
  // Each raises the port's error on failure.
  virtual void RetrieveUserDefList(TRVUserDefList& users) = 0;
  virtual void Logon(const std::string& userName, const std::string& password) = 0;
  virtual void Logoff() noexcept = 0;
  virtual void AddNewUser(const TNewUserDetails& user, bool administrator) = 0;
  virtual void RetrieveUserInfo(TRVUserDef& user) = 0;
  // progress receives each file's name as it goes.
  virtual void FileSync(bool allowUpload, std::vector<std::string>& downloaded,
                        const std::function<void(const std::string& file)>& progress) = 0;
  virtual TDateTime ServerTime() = 0;
  virtual void SetClientVersion(std::int64_t version) = 0;
};

inline constexpr int kDefaultHostPort = 11000;

class TClientSessionLogonPort : public TLogonPort {
public:
  explicit TClientSessionLogonPort(TClientSession& session) : session_(session) {}
  bool IsRemote() const override;
  std::string Host() const override;
  void UseServer(const std::string& host, int port) override;
  void UseLinkedEngine() override;
  void RetrieveUserDefList(TRVUserDefList& users) override;
  void Logon(const std::string& userName, const std::string& password) override;
  void Logoff() noexcept override;
  void AddNewUser(const TNewUserDetails& user, bool administrator) override;
  void RetrieveUserInfo(TRVUserDef& user) override;
  void FileSync(bool allowUpload, std::vector<std::string>& downloaded,
                const std::function<void(const std::string& file)>& progress) override;
  TDateTime ServerTime() override;
  void SetClientVersion(std::int64_t version) override;

private:
  TClientSession& session_;
};

}  // namespace rv
