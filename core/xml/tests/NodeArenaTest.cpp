#include "core/xml/NodeArena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/xml/XmlReader.h"

namespace rv {
namespace {

// A document well above the size from which the reader uses an arena.
std::string LargeDocument(int products) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<List>";
  for (int i = 0; i < products; ++i) {
    const std::string n = std::to_string(i);
    xml += "<Product Model=\"MN" + n + "\" Kind=\"kettle &amp; jug\"><Description>A description long enough to leave "
           "the string's own buffer, number " + n + "</Description><Weight Unit=\"kg\">1.5</Weight></Product>";
  }
  return xml + "</List>";
}

void CheckProduct(const TNorvXMLNode& product, int i) {
  ASSERT_EQ(product.Name, "Product");
  EXPECT_EQ(product.GetAttribute("Model"), "MN" + std::to_string(i));
  EXPECT_EQ(product.GetAttribute("Kind"), "kettle & jug");
  ASSERT_EQ(product.ChildCount(), 2);
  EXPECT_EQ(product.GetChildNode(0)->Text,
            "A description long enough to leave the string's own buffer, number " + std::to_string(i));
  EXPECT_EQ(product.GetChildNode(1)->GetAttribute("Unit"), "kg");
}

// Every test gives back all the slabs it took.
class NodeArena : public ::testing::Test {
protected:
  void TearDown() override { EXPECT_EQ(NodeArenaSlabsInUse(), slabsBefore_); }

  const std::size_t slabsBefore_ = NodeArenaSlabsInUse();
};

TEST_F(NodeArena, LargeDocumentReadsAndPartsOfItOutliveTheReader) {
  const int products = 8000;
  std::unique_ptr<TvknNode> kept, keptLast;
  {
    TNorvXMLReader reader;
    reader.BuildDom = true;
    reader.ParseString(LargeDocument(products));
    EXPECT_GT(NodeArenaSlabsInUse(), slabsBefore_);
    TNorvXMLNode* list = reader.Dom().DocumentElement();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ChildCount(), products);
    for (int i = 0; i < products; i += 1597) CheckProduct(*list->GetChildNode(i), i);
    keptLast = list->ExtractChild(products - 1);
    kept = list->ExtractChild(7);
    // The next parse frees the first document's nodes while the extracted
    // ones still sit in its slabs.
    reader.ParseString(LargeDocument(products / 2));
    EXPECT_EQ(reader.Dom().DocumentElement()->ChildCount(), products / 2);
  }
  CheckProduct(*static_cast<TNorvXMLNode*>(kept.get()), 7);
  CheckProduct(*static_cast<TNorvXMLNode*>(keptLast.get()), products - 1);
  // Still a working node: it takes children and lets them go.
  kept->AddChildNode(std::make_unique<TNorvXMLNode>("Extra"));
  EXPECT_EQ(kept->ChildCount(), 3);
}

TEST_F(NodeArena, BlocksOfAScopeLieOneAfterAnotherAcrossNestedScopes) {
  std::vector<void*> blocks;
  {
    TNodeArenaScope outer;
    blocks.push_back(NodeBlockAllocate(40));
    {
      TNodeArenaScope inner;
      blocks.push_back(NodeBlockAllocate(40));
    }
    // The inner scope's end leaves arena mode on.
    blocks.push_back(NodeBlockAllocate(40));
  }
  for (std::size_t i = 1; i < blocks.size(); ++i)
    EXPECT_EQ(static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]), 48) << i;
  for (void* b : blocks) std::memset(b, 0x5A, 40);
  for (void* b : blocks) NodeBlockFree(b);
}

// Blocks from arena slabs and from malloc, freed in batches on other
// threads while more are made; the sanitizer builds of the tests report
// slabs that are never given back or given back twice.
TEST_F(NodeArena, BlocksAreFreedOnOtherThreadsInAnyOrder) {
  constexpr int perThread = 20000;
  std::vector<std::vector<void*>> parts(4);
  {
    TNodeArenaScope scope;
    for (int i = 0; i < perThread * 4; ++i) {
      const std::size_t size = i % 97 == 0 ? 6000 : 16 + static_cast<std::size_t>(i % 7) * 24;
      void* b = NodeBlockAllocate(size);
      std::memset(b, i & 0xFF, size);
      parts[static_cast<std::size_t>(i % 4)].push_back(b);
    }
  }
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < parts.size(); ++t) {
    threads.emplace_back([&parts, t] {
      std::vector<void*>& mine = parts[t];
      if (t % 2 == 0) {
        TNodeFreeBatch batch;
        for (auto it = mine.rbegin(); it != mine.rend(); ++it) NodeBlockFree(*it);
      } else {
        for (void* b : mine) NodeBlockFree(b);
      }
    });
  }
  // Meanwhile this thread carves a new slab of its own and frees it again.
  {
    TNodeArenaScope scope;
    std::vector<void*> more;
    for (int i = 0; i < 5000; ++i) more.push_back(NodeBlockAllocate(64));
    TNodeFreeBatch batch;
    for (void* b : more) NodeBlockFree(b);
  }
  for (auto& t : threads) t.join();
}

TEST_F(NodeArena, TreeBuiltUnderAScopeIsDestroyedOnAnotherThread) {
  auto root = std::make_unique<TNorvXMLNode>("Root");
  {
    TNodeArenaScope scope;
    for (int i = 0; i < 3000; ++i) {
      TNorvXMLNode* child = root->AddElement("Item");
      child->AddAttribute("n", std::to_string(i));
      child->AddElement("Leaf")->Text = std::string(40, 'x');
    }
  }
  std::thread([r = std::move(root)]() mutable { r.reset(); }).join();
  EXPECT_EQ(root, nullptr);
}

}  // namespace
}  // namespace rv
