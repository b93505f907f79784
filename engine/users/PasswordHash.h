// Stored passwords: salted PBKDF2-HMAC-SHA256 hashes in a self-describing
// text form, "$pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in
// Base64).  A stored value without that form is a legacy clear password.
#pragma once

#include <string>
#include <string_view>

namespace rv {

inline constexpr int kPasswordHashIterations = 60000;
// The most iterations a stored hash may name; one with more is damaged
// (each log-on check would take seconds).
inline constexpr int kMaxPasswordHashIterations = 2000000;

// A new hash of the password with a fresh random salt; iterations from 1 to
// kMaxPasswordHashIterations (std::invalid_argument otherwise).
std::string HashPassword(std::string_view password, int iterations = kPasswordHashIterations);
bool IsPasswordHash(std::string_view stored);
// Whether the password matches the stored value: the hash form is checked
// by hashing, a legacy clear value by comparison; both in constant time.
// An empty password never matches, nor does a damaged hash (the hash form
// with a count outside 1..kMaxPasswordHashIterations, a bad salt or hash).
bool VerifyPassword(std::string_view password, std::string_view stored);
// length letters and digits from the system's random source, each of the
// 62 equally likely; for passwords handed out once.
std::string RandomPassword(int length);

}  // namespace rv
