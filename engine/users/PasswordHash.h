// Stored passwords: salted PBKDF2-HMAC-SHA256 hashes in a self-describing
// text form, "$pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in
// Base64).  A stored value without that form is a legacy clear password.
#pragma once

#include <string>
#include <string_view>

namespace rv {

inline constexpr int kPasswordHashIterations = 60000;

// A new hash of the password with a fresh random salt.
std::string HashPassword(std::string_view password, int iterations = kPasswordHashIterations);
bool IsPasswordHash(std::string_view stored);
// Whether the password matches the stored value: the hash form is checked
// by hashing, a legacy clear value by comparison; both in constant time.
// An empty password never matches.
bool VerifyPassword(std::string_view password, std::string_view stored);

}  // namespace rv
