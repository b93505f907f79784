#include "engine/users/PasswordHash.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace rv {
namespace {

// The stored form with its count replaced.
std::string WithCount(const std::string& stored, const std::string& count) {
  const std::string prefix = "$pbkdf2-sha256$";
  const std::size_t end = stored.find('$', prefix.size());
  return prefix + count + stored.substr(end);
}

TEST(PasswordHash, AGoodHashVerifiesAndLegacyClearValuesCompare) {
  const std::string stored = HashPassword("secret", 1000);
  EXPECT_TRUE(IsPasswordHash(stored));
  EXPECT_TRUE(VerifyPassword("secret", stored));
  EXPECT_FALSE(VerifyPassword("Secret", stored));
  EXPECT_FALSE(VerifyPassword("", stored));
  EXPECT_TRUE(VerifyPassword("clear", "clear"));
  EXPECT_FALSE(IsPasswordHash("clear"));
}

// A stored count decides how long one log-on check takes: every count
// outside 1..kMaxPasswordHashIterations is a damaged hash that matches
// nothing (it is not taken for a clear password either).
TEST(PasswordHash, CountsOutsideTheRangeAreDamagedHashes) {
  const std::string stored = HashPassword("secret", 1000);
  const std::string cap = std::to_string(kMaxPasswordHashIterations);
  for (const std::string& count :
       {std::string("0"), std::to_string(kMaxPasswordHashIterations + 1), std::string("999999999"),
        std::string("1000000000"), std::string("2147483647"), std::string("4294968296"),
        std::string("99999999999999999999"), cap + "0", std::string(""), std::string("-5"), std::string("1e3"),
        std::string("1/0"), std::string("1:0")}) {
    SCOPED_TRACE(count);
    const std::string damaged = WithCount(stored, count);
    ASSERT_FALSE(IsPasswordHash(damaged));
    EXPECT_FALSE(VerifyPassword("secret", damaged));
    EXPECT_FALSE(VerifyPassword(damaged, damaged));
  }
  EXPECT_TRUE(IsPasswordHash(WithCount(stored, cap)));
  EXPECT_TRUE(VerifyPassword("secret", WithCount(stored, "0001000")));
  EXPECT_THROW(HashPassword("x", kMaxPasswordHashIterations + 1), std::invalid_argument);
  EXPECT_THROW(HashPassword("x", 0), std::invalid_argument);
}

}  // namespace
}  // namespace rv
