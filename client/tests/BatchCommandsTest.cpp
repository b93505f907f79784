// The batch commands over a recording host and real files: a saved batch
// is well-formed XML (xmllint) and loads again grouped, a file that is no
// batch is reported and leaves no batch, find results already in the batch
// write nothing, an empty selection clears the batch instead of saving it,
// a cancelled save keeps the batch in memory, and a DOCTYPE with an entity
// is read without expanding it.
#include "client/BatchCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/ClientOptions.h"
#include "core/data/BatchFiles.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

class TRecordingBatchHost : public TBatchCommandsHost {
public:
  std::vector<std::string> Events, Captions, Texts, Folders;
  std::vector<bool> Switches;
  std::string File;  // the dialogs' answer, "" cancels
  std::string Name = "Spring";
  std::vector<TRVModelDash> Checked, Found;
  bool SelectionOk = true;
  int Purpose = 0;
  std::string Desktop;

  void LogEvent(const std::string& text) override { Events.push_back(text); }
  int ShowMessage(const TClientMessage& message) override {
    Captions.push_back(message.Caption);
    Texts.push_back(message.Text);
    return 0;
  }
  std::string AskBatchFile(bool, const std::string& folder, const std::string&) override {
    Folders.push_back(folder);
    return File;
  }
  bool AskBatchName(std::string& name) override {
    name = Name;
    return true;
  }
  bool SelectProducts(int purpose, std::vector<TRVModelDash>& checked) override {
    Purpose = purpose;
    checked = Checked;
    return SelectionOk;
  }
  std::vector<TRVModelDash> FoundProducts() override { return Found; }
  std::string DesktopFolder() override { return Desktop; }
  void BatchSwitched(bool active) override { Switches.push_back(active); }
};

class BatchCommandsTest : public ::testing::Test {
protected:
  BatchCommandsTest() { host_.Desktop = folder_.path(); }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name) << text;
    return folder_ / name;
  }

  test::TempFolder folder_{"rvbatch"};
  TRVBatch batch_;
  TClientOptions options_;
  TRecordingBatchHost host_;
  TBatchCommands commands_{batch_, options_, host_};
};

TEST_F(BatchCommandsTest, ASavedBatchIsWellFormedAndLoadsAgainGroupedByBatch) {
  host_.File = folder_ / "Spring.xml";
  host_.Checked = {{"A1", ""}, {"A2", "R"}, {"A&3", "<x>"}};
  commands_.Create(false);
  EXPECT_EQ(host_.Purpose, kPurposeBatchCreate);
  EXPECT_EQ(host_.Captions, (std::vector<std::string>{"Product Batch Created"}));
  EXPECT_EQ(host_.Events, (std::vector<std::string>{"Create Batch", "Save Batch"}));
  EXPECT_EQ(host_.Switches, (std::vector<bool>{true}));
  EXPECT_EQ(host_.Folders.front(), folder_.path());  // no last folder yet: the desktop
  EXPECT_EQ(options_.LastBatchDir, folder_.path());
  const auto lint = test::RunCommand("xmllint --noout " + test::ShellQuote(host_.File) + " 2>&1");
  EXPECT_EQ(lint.exitCode, 0) << lint.output;

  batch_.Clear();
  options_.BatchType = "";
  commands_.Load();
  EXPECT_EQ(host_.Captions.back(), "Product Batch Loaded");
  EXPECT_EQ(host_.Switches.back(), true);
  EXPECT_EQ(batch_.BatchID, "Spring");
  ASSERT_EQ(batch_.Products.Count(), 3);
  EXPECT_EQ(batch_.Products.GetItem(2).ModelNumber, "A&3");
  EXPECT_EQ(batch_.Products.GetItem(2).DashCode, "<x>");
  EXPECT_EQ(options_.BatchType, ".xml");
}

TEST_F(BatchCommandsTest, AFileThatIsNoBatchIsReportedAndLeavesNoBatch) {
  batch_.BatchID = "Old";
  batch_.Products.Add("Z1", "");
  host_.File = Write("FormsList.xml", "<?xml version=\"1.0\"?><FormsList><Form Name=\"Retail\"/></FormsList>");
  commands_.Load();
  EXPECT_EQ(host_.Captions, (std::vector<std::string>{"Error Loading Batch"}));
  EXPECT_TRUE(batch_.BatchID.empty());
  EXPECT_EQ(batch_.Products.Count(), 0);
  EXPECT_EQ(host_.Switches, (std::vector<bool>{false}));
}

TEST_F(BatchCommandsTest, FindResultsAlreadyInTheBatchWriteNothing) {
  host_.File = Write("Spring.xml", "");
  commands_.Create(false);  // no products checked: the batch is cleared, not saved
  EXPECT_TRUE(batch_.BatchID.empty());
  EXPECT_TRUE(host_.Captions.empty());

  host_.Checked = {{"A1", ""}, {"A2", "R"}};
  commands_.Create(false);
  const auto written = std::filesystem::last_write_time(host_.File);
  host_.Captions.clear();
  host_.Found = {{"a1", ""}, {"A2", "r"}};
  commands_.AddFromFind();
  EXPECT_EQ(host_.Captions, (std::vector<std::string>{"No Batch Changes Required"}));
  EXPECT_EQ(std::filesystem::last_write_time(host_.File), written);

  host_.Found.push_back({"A9", ""});
  commands_.AddFromFind();
  EXPECT_EQ(host_.Captions.back(), "Product Batch Modified");
  EXPECT_EQ(batch_.Products.Count(), 3);
}

TEST_F(BatchCommandsTest, EditingKeepsTheNameAndUnmarkingEveryProductClearsTheBatch) {
  host_.File = "";  // the save dialog is cancelled
  host_.Found = {{"A1", ""}, {"A2", ""}};
  commands_.Create(true);
  EXPECT_EQ(batch_.BatchID, "Spring");  // kept in memory without a file
  EXPECT_EQ(batch_.Products.Count(), 2);
  EXPECT_EQ(host_.Switches.back(), true);

  host_.Checked = {{"A2", ""}};
  commands_.AddRemove();
  EXPECT_EQ(host_.Purpose, kPurposeBatchEdit);
  EXPECT_EQ(batch_.BatchID, "Spring");
  EXPECT_EQ(batch_.Products.Count(), 1);
  host_.Checked.clear();
  commands_.AddRemove();
  EXPECT_TRUE(batch_.BatchID.empty());
  EXPECT_EQ(host_.Switches.back(), false);
  commands_.Clear();
  EXPECT_EQ(host_.Captions.back(), "Product Batch Cleared");
}

TEST_F(BatchCommandsTest, ADoctypeWithAnEntityIsReadWithoutExpandingIt) {
  host_.File = Write("Entity.xml",
                     "<?xml version=\"1.0\"?>\n<!DOCTYPE RVBatch [<!ENTITY big \"EXPANDED\">"
                     "<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>\n"
                     "<RVBatch BatchID=\"E&amp;1\"><Product ModelNumber=\"&big;\" DashCode=\"&ext;\"/>"
                     "<Product ModelNumber=\"M2\" DashCode=\"\"/></RVBatch>");
  commands_.Load();
  EXPECT_EQ(host_.Captions, (std::vector<std::string>{"Product Batch Loaded"}));
  EXPECT_EQ(batch_.BatchID, "E&1");
  ASSERT_EQ(batch_.Products.Count(), 2);
  // The references stay as written: nothing declared in the DOCTYPE enters.
  EXPECT_EQ(batch_.Products.GetItem(0).ModelNumber, "&big;");
  EXPECT_EQ(batch_.Products.GetItem(0).DashCode, "&ext;");
  EXPECT_EQ(batch_.Products.GetItem(1).ModelNumber, "M2");
}

}  // namespace
}  // namespace rv
