/*
 * Checks that SealSecret and OpenSecret are inverse under the key file named by
 * RV_SECRET_KEY_FILE, and that damage or a different key leads to EStreamError.
 */
#include "platform/win/SecretBox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "platform/stream/Stream.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Each test seals under a key of its own folder.
class SecretBoxTest : public ::testing::Test {
protected:
  void SetUp() override { UseKey(folder_ / "keys/a.key"); }
  void TearDown() override { unsetenv("RV_SECRET_KEY_FILE"); }
  static void UseKey(const std::string& file) { setenv("RV_SECRET_KEY_FILE", file.c_str(), 1); }
  test::TempFolder folder_{"rvsecret"};
};

TEST_F(SecretBoxTest, SealedValuesOpenAndHoldNoClearText) {
  for (const std::string& clear : std::vector<std::string>{"p", "Zq7-secret-Proxy", std::string(300, 'x') + "\xE9"}) {
    const std::string sealed = SealSecret(clear);
    EXPECT_TRUE(IsSealedSecret(sealed));
    // For the text "p" this also demands that neither the prefix nor the encoding contains that
    // letter.
    EXPECT_EQ(sealed.find(clear), std::string::npos);
    EXPECT_NE(SealSecret(clear), sealed);  // a fresh nonce every time
    EXPECT_EQ(OpenSecret(sealed), clear);
  }
  EXPECT_EQ(SealSecret(""), "");
  // Text without the seal's prefix is passed through unchanged.
  EXPECT_EQ(OpenSecret("saved in clear"), "saved in clear");
}

TEST_F(SecretBoxTest, TheKeyIsTheOwnersAloneAndAnotherKeyOrDamageIsRefused) {
  // Sealing comes first because it creates the key file and its folder, whose modes are checked
  // next.
  const std::string sealed = SealSecret("secret");
  struct stat st {};
  ASSERT_EQ(::stat(SecretKeyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((folder_ / "keys").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ReadWholeFile(SecretKeyFile()).size(), 32u);

  std::string damaged = sealed;
  // The replacement differs from the old character in either case: "0" turns into "1", anything
  // else into "0".
  damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == '0' ? '1' : '0';
  EXPECT_THROW(OpenSecret(damaged), EStreamError);
  EXPECT_THROW(OpenSecret(std::string(kSealedSecretPrefix) + "zz"), EStreamError);
  // Switches to a key file that does not exist yet, so the value sealed under a.key meets another
  // key.
  UseKey(folder_ / "keys/b.key");
  EXPECT_THROW(OpenSecret(sealed), EStreamError);
}

}  // namespace
}  // namespace rv
