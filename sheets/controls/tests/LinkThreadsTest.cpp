// Request threads fill sheets of their own at the same time: nothing in the
// sheet model may be shared between them.  The ThreadSanitizer check
// (scripts/checks/tsan.sh) runs this program.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "core/xml/ComponentText.h"
#include "sheets/controls/RVControlRegistry.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVLinkList.h"

namespace rv {
namespace {

constexpr int kThreads = 8;
// Controls i and i + 150 share a field name, so 300 controls merge into 150 lists of two.
constexpr int kFields = 300;  // about one sheet's worth

// Each thread writes to its own result, and the main thread reads them after the joins, so no lock
// is needed and the expectations run on one thread.
struct ThreadResult {
  int Mismatches = 0;
  int Lists = 0;
  int Asked = 0;
  std::string Error;
};

class TCountingPrompts : public IPromptService {
public:
  int Asked = 0;
  int Ask(const TPromptRequest&) override { return ++Asked, ModalResult::Yes; }
};

// Exceptions are turned into text here, because one that left a thread's function would end the
// whole program.
void FillOneSheet(int thread, ThreadResult& result) {
  try {
    // Called by all the threads at about the same time, so registration has to bear both repeated
    // and concurrent calls.
    RegisterSheetControlClasses();
    SheetEnvironment env;
    // Neighbouring threads get different user types, so settings leaking between sheets have a
    // chance to show.
    env.UserType = thread % 2 ? utBoth : utVendor;
    auto prompts = std::make_shared<TCountingPrompts>();
    env.Prompts = prompts;
    env.AutoDefaults = 2;
    std::vector<std::unique_ptr<TComponent>> controls;
    TRVControlLinkList links;
    for (int i = 0; i < kFields; ++i) {
      // Half of the controls come from page text, as a loaded sheet's do.
      std::unique_ptr<TComponent> made;
      const std::string name = "Field" + std::to_string(i % (kFields / 2));
      if (i % 2) {
        made = ReadComponentText("object e: TRvcEdit\r\n  RVLink.DataName = '" + name +
                                 "'\r\n  RVLink.DataType = dtInteger\r\n  RVLink.DefaultString = '" +
                                 std::to_string(thread) + "'\r\nend\r\n");
      } else {
        made = CreateSheetControl("TRvcEdit");
        auto& edit = dynamic_cast<TRvcEdit&>(*made);
        edit.RVLink().SetDataName(name);
        edit.RVLink().SetDataType(dtInteger);
      }
      auto& edit = dynamic_cast<TRvcEdit&>(*made);
      edit.SetEnvironment(env);
      // A change made in one edit goes to the list, which carries it to the other edit of the same
      // field.
      edit.OnChangeData = [&links](TRvcEdit*, const std::string& field, int position, const std::string& value) {
        links.SetData(value, field, position);
      };
      links.AddControlLink(&edit.RVLink());
      controls.push_back(std::move(made));
    }
    links.SortAndMerge();
    links.CheckDataNames(nullptr);
    links.ApplyDefaults();
    result.Lists = links.Count();
    // Thread 2 and field 3 give 2003.4, which the integer link stores as 2003. This replaces the
    // defaults applied above, and the lower-case name must still find its field.
    for (int i = 0; i < kFields / 2; ++i)
      links.SetData(std::to_string(thread * 1000 + i) + ".4", "field" + std::to_string(i), 0);
    auto& first = dynamic_cast<TRvcEdit&>(*controls.front());
    // Each round enters the edit, types 77 and commits it on leaving, so the same field is
    // committed three times.
    for (int k = 0; k < 3; ++k) {
      first.DoEnter();
      first.TextTyped("77", 2);
      first.DoExit();
    }
    result.Asked = prompts->Asked;
    for (int i = 0; i < kFields; ++i) {
      auto& edit = dynamic_cast<TRvcEdit&>(*controls[static_cast<std::size_t>(i)]);
      const int field = i % (kFields / 2);
      // Field 0 was typed into control 0 alone, so finding 77 in control 150 as well proves that
      // the change went through the list.
      const std::string expected = field == 0 ? "77" : std::to_string(thread * 1000 + field);
      if (edit.RVLink().Data() != expected || edit.Text() != expected) ++result.Mismatches;
    }
  } catch (const std::exception& e) {
    result.Error = e.what();
  }
}

TEST(LinkThreadsTest, EightThreadsFillTheirOwnSheets) {
  // Sized before the threads start, so the references handed to them are not broken by the vector
  // growing.
  std::vector<ThreadResult> results(kThreads);
  std::vector<std::thread> threads;
  // std::thread copies its arguments, so std::ref is needed for the thread to write into the
  // shared vector's own element.
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(FillOneSheet, t, std::ref(results[static_cast<std::size_t>(t)]));
  for (auto& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    const ThreadResult& r = results[static_cast<std::size_t>(t)];
    EXPECT_EQ(r.Error, "") << "thread " << t;
    EXPECT_EQ(r.Lists, kFields / 2) << "thread " << t;
    EXPECT_EQ(r.Mismatches, 0) << "thread " << t;
    EXPECT_EQ(r.Asked, 2) << "thread " << t;  // on the 2nd and 3rd commit
  }
}

}  // namespace
}  // namespace rv
