#include "core/base/ThreadList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace rv {
namespace {

struct TUser {
  std::string Name;
  int Logons = 0;
};

// A descendant as the engine's lists are written: every operation takes the
// lock itself and calls other locked operations while holding it.
class TUserList : public TRVThreadList<TUser> {
public:
  ~TUserList() override { Clear(); }

  // -1 when the name is present, else the new index.
  int AddUser(const std::string& name) {
    TWriteLock lock(Sync());
    if (FindUser(name)) return -1;  // read lock inside the write lock
    return Add(std::make_shared<TUser>(TUser{name}));
  }
  TItem FindUser(const std::string& name) const {
    return Find([&](const TUser& u) { return u.Name == name; });
  }
  void CountLogon(const std::string& name) {
    TWriteLock lock(Sync());
    if (auto u = FindUser(name)) ++u->Logons;
  }
};

TEST(ThreadList, DescendantsCallLockedOperationsWhileHoldingTheLock) {
  TUserList users;
  EXPECT_EQ(users.AddUser("anna"), 0);
  EXPECT_EQ(users.AddUser("bert"), 1);
  EXPECT_EQ(users.AddUser("anna"), -1);
  users.CountLogon("bert");
  EXPECT_EQ(users.FindUser("bert")->Logons, 1);
  EXPECT_EQ(users.Count(), 2);
  EXPECT_THROW(users.Get(2), EListError);
  EXPECT_THROW(users.Delete(-1), EListError);
  EXPECT_EQ(users.Remove(users.FindUser("anna")), 0);
  EXPECT_EQ(users.Count(), 1);
}

TEST(ThreadList, AnEntryHandedOutOutlivesItsRemoval) {
  TUserList users;
  users.AddUser("anna");
  const auto anna = users.FindUser("anna");
  std::thread other([&] { users.Clear(); });
  other.join();
  EXPECT_EQ(users.Count(), 0);
  ASSERT_TRUE(anna);
  EXPECT_EQ(anna->Name, "anna");  // still alive for the caller
  EXPECT_EQ(anna.use_count(), 1);
}

// Records whether the list's lock was held for writing when it went.
struct TProbe {
  const TRVReadWriteLock* lock = nullptr;
  bool* clearedUnderWriteLock = nullptr;
  ~TProbe() {
    if (lock && clearedUnderWriteLock) *clearedUnderWriteLock = lock->IsWriter();
  }
};

TEST(ThreadList, DestroyingTheListClearsItUnderItsOwnLock) {
  bool underLock = false;
  {
    TRVThreadList<TProbe> list;
    list.Add(std::make_shared<TProbe>(TProbe{&list.Sync(), &underLock}));
  }
  EXPECT_TRUE(underLock);
}

TEST(ThreadList, ManyThreadsAddFindAndRemove) {
  TUserList users;
  std::atomic<int> found{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        const std::string name = "u" + std::to_string(t) + "-" + std::to_string(i);
        users.AddUser(name);
        users.CountLogon(name);
        if (auto u = users.FindUser(name)) found += u->Logons;
        if (i % 3 == 0) users.Remove(users.FindUser(name));
        for (const auto& u : users.Snapshot()) (void)u->Name.size();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(found, 6 * 300);
  EXPECT_EQ(users.Count(), 6 * 200);
}

}  // namespace
}  // namespace rv
