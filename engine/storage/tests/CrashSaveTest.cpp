// A save killed half-way (SIGKILL, as a crash or a power cut would end it)
// leaves a sound database that holds either all of the save or none of it.
#include "ProductDatabaseFixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace rv {
namespace {

class CrashSave : public ProductDatabaseFixture {
protected:
  // Spreads each product over three tables, with several values in the assortment cells, so that a
  // save has more than one table to keep consistent.
  static void FillGrid(TRVProductDataGrid& grid, const std::string& prefix, int count) {
    Columns(grid, {{"Master_General", "BrandName", dtString},
                   {"Master_General", "stdProductName", dtString},
                   {"Master_General", "stdNotes", dtMemo},
                   {"Master_Assortments", "Item", dtString},
                   {"Master_Assortments", "Qty", dtInteger},
                   {"Master_Packing", "Carton", dtString}});
    grid.BeginUpdate();
    for (int i = 0; i < count; ++i) {
      int r = grid.AddKeyRow(prefix + std::to_string(i), "D", false);
      Cell(grid, r, "Master_General", "BrandName", "Brand " + std::to_string(i));
      Cell(grid, r, "Master_General", "stdProductName", "Product " + std::to_string(i));
      Cell(grid, r, "Master_General", "stdNotes", std::string(400, 'n'));
      // The literals are split because a hex escape takes in every hex digit that follows: "\xB6b"
      // would be read as one escape and not as the separator and a "b".
      Cell(grid, r, "Master_Assortments", "Item", "a\xB6" "b\xB6" "c\xB6");
      Cell(grid, r, "Master_Assortments", "Qty", "1\xB6" "2\xB6" "3\xB6");
      Cell(grid, r, "Master_Packing", "Carton", "Box");
    }
    grid.EndUpdate();
  }

  // Opens its own connection, so it counts what really reached the file. The "_" ending a prefix
  // is a LIKE wildcard for one character, which does no harm while round numbers have a single
  // digit.
  std::int64_t Count(const std::string& prefix) {
    db::Database check(folder_);
    db::QueryResult r = check.Query("SELECT count(*) FROM Master_General WHERE ModelNumber LIKE ?",
                                    {db::Value::Text(prefix + "%")});
    return r.rows.at(0).at(0).AsInteger();
  }
};

TEST_F(CrashSave, KilledMidSaveLeavesAllOrNothing) {
  // How long a whole save takes here, so the kills can land inside it.
  std::chrono::microseconds saveTime{};
  {
    TRVDBISAMDataInterface data;
    // This interface goes out of scope before the first fork, because an SQLite connection must
    // not be carried into a child process.
    OpenMaster(data);
    TRVProductDataGrid grid;
    FillGrid(grid, "W_", 1000);
    // Only the save is timed. The child likewise opens its tables and fills its grid before it
    // reports ready.
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(data.SaveProducts(grid, true, true, false), RESULT_OK);
    saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  }
  int killedMidSave = 0;
  // Parts of the measured time: if a save takes 100000 us, 0.4 kills after 40000 us. The last two
  // lie beyond the measured time, to let a save finish.
  const double fractions[] = {0.05, 0.2, 0.4, 0.6, 0.8, 0.95, 1.1, 3.0};
  for (int round = 0; round < static_cast<int>(std::size(fractions)); ++round) {
    // Products of earlier rounds stay in the database, so each round needs a prefix of its own to
    // be counted alone.
    std::string prefix = "R" + std::to_string(round) + "_";
    // Through this pipe the child tells that its preparations are done, so the parent's delay
    // starts close to the start of the save.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      TRVDBISAMDataInterface data;
      data.SetDirectory(folder_);
      TRVFieldDefListObjectList lists;
      MasterDefs(lists);
      data.OpenTables(&lists, "Master_General");
      TRVProductDataGrid grid;
      FillGrid(grid, prefix, 1000);
      char go = 'g';
      if (write(ready[1], &go, 1) != 1) _exit(3);
      data.SaveProducts(grid, true, true, false);
      // _exit ends the child without running the exit handlers and static destructors it inherited
      // from the test process.
      _exit(0);
    }
    // With the parent's copy of the write end closed, the read below returns 0 if the child dies
    // early, where it would otherwise wait forever.
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(
        std::chrono::microseconds(static_cast<std::int64_t>(static_cast<double>(saveTime.count()) * fractions[round])));
    // A child that has already ended stays a zombie until waitpid, so the process ID is still its
    // own and its normal exit status is kept.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) {
      ++killedMidSave;
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    EXPECT_EQ(Shell("PRAGMA integrity_check"), "ok\n") << "round " << round;
    std::int64_t saved = Count(prefix);
    EXPECT_TRUE(saved == 0 || saved == 1000) << "round " << round << ": " << saved << " products";
    // A child that ended by itself must have stored everything. It ignores the result of
    // SaveProducts, so a failed save would show up here.
    if (WIFEXITED(status)) {
      EXPECT_EQ(saved, 1000);
    }
  }
  // The early rounds are killed long before the save can end.
  EXPECT_GT(killedMidSave, 0);
  std::printf("save of 1000 products: %lld us; %d of %zu rounds killed mid-save\n",
              static_cast<long long>(saveTime.count()), killedMidSave, std::size(fractions));
  db::Database check(folder_);
  EXPECT_EQ(check.IntegrityCheck(), "ok");
}

}  // namespace
}  // namespace rv
