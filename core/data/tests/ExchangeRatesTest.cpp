/*
 * Checks the exchange rate list through its own calls and through its stream form. A rate is found
 * by its ordered pair of currencies, ignoring case, so setting a known pair replaces the entry at
 * its index and a new pair is appended. The stream holds a count, a time stamp and then the
 * entries, and a load either replaces the whole list or raises and changes nothing.
 */
#include "core/data/ExchangeRates.h"

#include <gtest/gtest.h>

#include "core/data/tests/RecordPython.h"

namespace rv {
namespace {

TEST(ExchangeRateList, SetRateReplacesTheOrderedPairIgnoringCase) {
  TRVExchangeRateList list;
  EXPECT_EQ(list.SetRate("USD", "eur", 0.8), 0);
  EXPECT_EQ(list.SetRate("EUR", "USD", 1.25), 1);  // the other direction is its own rate
  EXPECT_GT(list.TimeStamp(), 0.0);
  // Held across the next SetRate to show that a replaced rate becomes a new entry object and the
  // old one is not written to.
  const auto before = list.GetItem(0);
  EXPECT_EQ(list.SetRate("usd", "EUR", 0.9), 0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(0)->Rate, 0.9);
  EXPECT_EQ(list.GetItem(0)->FromCurrency, "USD");
  EXPECT_EQ(before->Rate, 0.8);  // a held entry does not change under its reader
  EXPECT_EQ(list.IndexOf("eur", "usd"), 1);
  EXPECT_EQ(list.IndexOf("GBP", "USD"), -1);
  // With two entries the valid indexes are 0 and 1, so 2 is the first one past the end.
  EXPECT_THROW(list.SetRateAt(2, 1.0), EListError);
}

TEST(ExchangeRateList, MergeTakesTheOtherListsTimeStamp) {
  TRVExchangeRateList list, other;
  list.SetRate("USD", "EUR", 0.8);
  other.SetRate("usd", "eur", 0.95);
  other.SetRate("GBP", "USD", 1.3);
  // Stamped after the last SetRate, so nothing those calls do to the stamp can reach the value
  // checked below.
  other.SetTimeStamp(40000.5);
  list.Merge(other);
  ASSERT_EQ(list.Count(), 2);
  // The pair matches despite its case, so 0.8 becomes 0.95 in place and only GBP to USD is
  // appended.
  EXPECT_EQ(list.GetItem(0)->Rate, 0.95);
  EXPECT_EQ(list.GetItem(1)->FromCurrency, "GBP");
  EXPECT_EQ(list.TimeStamp(), 40000.5);
}

TEST(ExchangeRateList, StreamBytesAsAnIndependentReaderSeesThem) {
  TRVExchangeRateList list;
  list.SetRate("USD", "EUR", 0.9);
  list.SetRate("HKD", "USD", 0.128);
  list.SetTimeStamp(45001.75);
  TMemoryStream stream;
  list.SaveToStream(stream);
  // A separate decoder catches a layout mistake that SaveToStream and LoadFromStream share, which
  // a round trip alone would pass.
  EXPECT_EQ(DecodeRecordWithPython("rates", stream.Bytes()),
            "{\"count\": 2, \"items\": [[\"USD\", \"EUR\", 0.9], [\"HKD\", \"USD\", 0.128]], \"stamp\": 45001.75}");

  TRVExchangeRateList loaded;
  // A leftover entry that the load must drop: the count afterwards is 2, not 3.
  loaded.SetRate("X", "Y", 2);
  stream.SetPosition(0);
  loaded.LoadFromStream(stream);
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.GetItem(1)->ToCurrency, "USD");
  EXPECT_EQ(loaded.GetItem(1)->Rate, 0.128);
  EXPECT_EQ(loaded.TimeStamp(), 45001.75);
}

TEST(ExchangeRateList, LoadingAnEmptyListKeepsItsTimeStamp) {
  TMemoryStream stream;
  stream.WriteI32(0);
  stream.WriteDouble(123.5);
  stream.SetPosition(0);
  TRVExchangeRateList list;
  list.SetRate("USD", "EUR", 1);
  list.LoadFromStream(stream);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.TimeStamp(), 123.5);
}

TEST(ExchangeRateList, DamagedStreamsRaiseAndLeaveTheListAsItWas) {
  TRVExchangeRateList list;
  list.SetRate("USD", "EUR", 0.9);
  // The count is stored low byte first, so the first case asks for 268,435,456 entries with only
  // eight bytes behind it.
  const std::string cases[] = {
      std::string("\x00\x00\x00\x10", 4) + std::string(8, '\0'),            // count beyond the bytes
      std::string("\x01\0\0\0", 4) + std::string(8, '\0') + "\x98USD\x98",  // cut short in the second name
  };
  for (const auto& bytes : cases) {
    TMemoryStream stream(bytes);
    EXPECT_THROW(list.LoadFromStream(stream), EStreamError);
    // The same list meets both damaged streams, so a failed load that kept part of its input would
    // show here.
    ASSERT_EQ(list.Count(), 1);
  }
}

}  // namespace
}  // namespace rv
