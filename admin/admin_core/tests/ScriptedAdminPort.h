// A client port whose requests go to a script in this process: each
// request's code is recorded with its body, and answered with the result
// and reply body set for its code (2000 and an empty body otherwise).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "admin/admin_core/AdminClient.h"
#include "core/codes/RequestCodes.h"
#include "engine/clientport/ClientPort.h"
#include "engine/protocol/BodyFields.h"
#include "engine/protocol/Transport.h"

namespace rv::test {

struct TScriptedRequest {
  std::uint16_t Code;
  std::string Body;
};

// The port's LocalEngine holds this object's address and each transport refers back to it, so a
// copied or moved instance would still record into the first one. Keep it in one place for as long
// as the port is used.
class TScriptedAdminPort {
public:
  struct TAnswer {
    std::uint16_t Result = RESULT_OK;
    std::string Reply;
  };

  // LocalEngine is set before the port is switched to local, so the scripted transport is in place
  // by the time the port may ask for it.
  TScriptedAdminPort() {
    ConfigureAdminPort(Port);
    Port.RetryDelay = 0;
    Port.SetUserName("boss");
    Port.LocalEngine = [this] { return std::make_unique<TTransport>(*this); };
    Port.SetIsRemote(false);
  }
  // The destructor's body runs while Sent and answers_ still exist. They are destroyed before
  // Port, so the port is taken off the local engine here first.
  ~TScriptedAdminPort() { Port.SetIsRemote(true); }

  // An answer stays in force for every later request of its code until another call replaces it;
  // it is not used up.
  void Answer(std::uint16_t code, std::uint16_t result, std::string reply = {}) {
    answers_[code] = {result, std::move(reply)};
  }
  // Encodes the reply with the protocol's own WriteBody, so that the port decodes it as it would a
  // server's. The result is RESULT_OK.
  template <class TBody>
  void AnswerBody(std::uint16_t code, TBody body) {
    TMemoryStream reply;
    WriteBody(reply, body);
    Answer(code, RESULT_OK, reply.Bytes());
  }
  std::vector<std::uint16_t> Codes() const {
    std::vector<std::uint16_t> codes;
    for (const TScriptedRequest& sent : Sent) codes.push_back(sent.Code);
    return codes;
  }

  TRVClientPort Port;
  // Requests are kept in the order sent. Tests clear the list to count from a new starting point.
  std::vector<TScriptedRequest> Sent;

private:
  class TTransport : public TRVTransport {
  public:
    explicit TTransport(TScriptedAdminPort& owner) : owner_(owner) {}
    bool Remote() const override { return false; }
    TReplyHeader Exchange(const TRVUserID&, std::uint16_t code, std::string_view body, TMemoryStream& reply,
                          const TRVExchangeHooks&) override {
      // The body arrives as a view, so it is copied into a string that can outlive the call.
      owner_.Sent.push_back({code, std::string(body)});
      const TAnswer answer = owner_.answers_.contains(code) ? owner_.answers_.at(code) : TAnswer{};
      reply.Clear();
      reply.WriteBytes(answer.Reply);
      // Writing leaves the position at the end; it goes back to 0 so that the caller reads the
      // reply from its first byte.
      reply.SetPosition(0);
      // Total is six more than the reply's length, so an empty reply reports 6.
      return {.Total = static_cast<std::int32_t>(answer.Reply.size() + 6), .Result = answer.Result};
    }

  private:
    TScriptedAdminPort& owner_;
  };

  std::map<std::uint16_t, TAnswer> answers_;
};

}  // namespace rv::test
