// The form in which the change-report mail password is kept among the task
// parameters on the server: RC4 keyed with the SHA-256 digest of a pass
// phrase, as Base64 text.  Every administration program of a server must
// read what another wrote, so the pass phrase is one setting that they all
// share; its default protects nothing, it only keeps the value out of
// plain sight.
#pragma once

#include <string>
#include <string_view>

namespace rv {

// The pass phrase that values written before the setting existed use.
inline constexpr const char* kDefaultChangeReportPassPhrase = "Rw7#pLm2!xDq";

// RC4 over bytes; the same call encrypts and decrypts.
std::string Rc4(std::string_view key, std::string_view bytes);

// "" for "", else the Base64 of the cipher text.
std::string EncryptStoredPassword(std::string_view password, std::string_view passPhrase);
// "" for "", else the clear text; text that is not Base64 gives the bytes
// its alphabet characters decode to, as any reader of the form would.
std::string DecryptStoredPassword(std::string_view stored, std::string_view passPhrase);

}  // namespace rv
