// Secrets kept at rest (saved passwords of task settings): sealed with
// AES-256-GCM under a key of the user's own, which lives outside every
// install root, so a copy of a root's settings never carries a readable
// password.  A sealed value reads "rvseal1:" + hexadecimal nonce, text
// and tag; any other value is taken as clear text, so values saved before
// sealing are still read.
#pragma once

#include <string>
#include <string_view>

namespace rv {

inline constexpr std::string_view kSealedSecretPrefix = "rvseal1:";

// The key file: $RV_SECRET_KEY_FILE, else "ravlen/secret.key" under
// $XDG_CONFIG_HOME (or ~/.config).  It is made on first use (32 random
// bytes, readable by its owner only, its folder too).
std::string SecretKeyFile();

// The value sealed; "" stays "".  Raises ESystemError when the key cannot
// be made or read.
std::string SealSecret(std::string_view clear);
bool IsSealedSecret(std::string_view stored);
// A sealed value opened, clear text as it is; raises EStreamError when a
// sealed value cannot be opened (another user's key, damaged text).
std::string OpenSecret(std::string_view stored);

}  // namespace rv
