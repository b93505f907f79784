#include "core/base/SlackVector.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace rv {
namespace {

using TPtr = std::shared_ptr<int>;

std::vector<int> Values(const TSlackVector<TPtr>& v) {
  std::vector<int> out;
  for (const TPtr& p : v) out.push_back(p ? *p : -1);
  return out;
}
std::vector<int> Values(const std::vector<TPtr>& v) {
  std::vector<int> out;
  for (const TPtr& p : v) out.push_back(p ? *p : -1);
  return out;
}

// Every operation done on a plain vector alongside, in a random order that
// mixes front and back work, leaves both with the same elements, and an
// element taken out is released at once.
TEST(SlackVectorTest, MatchesAPlainVectorThroughMixedOperations) {
  std::mt19937 random(11);
  TSlackVector<TPtr> slack;
  std::vector<TPtr> plain;
  int next = 0;
  std::weak_ptr<int> lastRemoved;
  for (int step = 0; step < 20000; ++step) {
    const int size = static_cast<int>(plain.size());
    const int at = size == 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(size + 1));
    switch (random() % 7) {
      case 0:
      case 1: {  // the front, as a newest-first list adds
        auto p = std::make_shared<int>(next++);
        slack.insert(slack.begin(), p);
        plain.insert(plain.begin(), p);
        break;
      }
      case 2: {
        auto p = std::make_shared<int>(next++);
        slack.insert(slack.begin() + at, p);
        plain.insert(plain.begin() + at, p);
        break;
      }
      case 3: {
        auto p = std::make_shared<int>(next++);
        slack.push_back(p);
        plain.push_back(p);
        break;
      }
      case 4:
      case 5:
        if (size > 0) {
          const int gone = at == size ? size - 1 : at;
          lastRemoved = plain[static_cast<std::size_t>(gone)];
          const auto after = slack.erase(slack.begin() + gone);
          plain.erase(plain.begin() + gone);
          ASSERT_EQ(after - slack.begin(), gone);
          ASSERT_TRUE(lastRemoved.expired()) << "step " << step;
        }
        break;
      case 6:
        if (size > 0) {
          const int to = at + static_cast<int>(random() % static_cast<unsigned>(size - at + 1));
          slack.erase(slack.begin() + at, slack.begin() + to);
          plain.erase(plain.begin() + at, plain.begin() + to);
        }
        break;
    }
    ASSERT_EQ(slack.size(), plain.size()) << "step " << step;
    if (step % 97 == 0) {
      ASSERT_EQ(Values(slack), Values(plain)) << "step " << step;
    }
  }
  EXPECT_EQ(Values(slack), Values(plain));
}

// Handing the elements to a plain vector and back keeps their order, and
// the room in front is not handed over as elements.
TEST(SlackVectorTest, SwapsWithAPlainVectorWithoutItsRoom) {
  TSlackVector<TPtr> slack;
  for (int i = 0; i < 5; ++i) slack.insert(slack.begin(), std::make_shared<int>(i));
  std::vector<TPtr> plain{std::make_shared<int>(9)};
  slack.swap(plain);
  EXPECT_EQ(Values(plain), (std::vector<int>{4, 3, 2, 1, 0}));
  EXPECT_EQ(Values(slack), (std::vector<int>{9}));
  slack = std::move(plain);
  EXPECT_EQ(Values(slack.ToVector()), (std::vector<int>{4, 3, 2, 1, 0}));
  EXPECT_EQ(*slack.front(), 4);
  EXPECT_EQ(*slack.back(), 0);
  EXPECT_THROW(slack.at(5), std::out_of_range);
}

}  // namespace
}  // namespace rv
