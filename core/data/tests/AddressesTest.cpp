/*
 * Tests the address record and the address list: the fields and identifiers of each kind, lookups,
 * merging by time stamp, the XML lines and the stream form. The stream is checked from two sides,
 * by a Python decoder that shares no code with the writer and by loading it back. Several tests
 * depend on the order of entries, so the order of the Add calls and the time stamps matter.
 */
#include "core/data/Addresses.h"

#include <gtest/gtest.h>

#include "core/data/RVConstants.h"
#include "core/data/tests/RecordPython.h"

namespace rv {
namespace {

// Only D1 is set, so Id(2) prints as {00000002-0000-0000-0000-000000000000} and Id(0) would equal
// the zero ID.
TGUID Id(std::uint32_t n) {
  TGUID g;
  g.D1 = n;
  return g;
}

TEST(AddressInfo, KindsDefineTheirFieldsAndIdentifiers) {
  // The second argument depends on the kind: a company takes the GUID of its type, a contact the
  // ID of its company.
  const auto company = TRVAddressInfo::CreateWith(Id(1), MakeCompanyTypeGUID(ctFactory), akCompany);
  ASSERT_EQ(company.FieldCount(), 10);
  EXPECT_EQ(company.Fields.GetFieldName(0), "CompanyTitle");
  EXPECT_EQ(company.Fields.GetCaption(7), "Postal Code\\Zip");
  EXPECT_EQ(company.Fields.GetCaption(3), "");
  EXPECT_EQ(company.Fields.GetMaxLength(9), 13);
  EXPECT_EQ(company.Fields.GetEditMask(9), "999999999999-9;0; ");
  EXPECT_TRUE(company.Active);
  EXPECT_EQ(company.GetCompanyType(), ctFactory);
  EXPECT_EQ(company.GetCompanyID(), Id(1));
  EXPECT_EQ(company.GetID(), Id(1));

  auto contact = TRVAddressInfo::CreateWith(Id(2), Id(1), akContact);
  ASSERT_EQ(contact.FieldCount(), 5);
  EXPECT_EQ(contact.Fields.GetFieldName(4), "ContactEmail");
  EXPECT_EQ(contact.GetCompanyID(), Id(1));
  EXPECT_EQ(contact.GetID(), Id(1));  // the company the contact belongs to
  EXPECT_EQ(contact.GetContactID(), Id(2));
  // Caught by hand because the message is compared too; the failure line is reached only when
  // nothing was thrown.
  try {
    contact.GetCompanyTypeGUID();
    ADD_FAILURE() << "a contact has no company type";
  } catch (const ERVAddressException& e) {
    EXPECT_STREQ(e.what(), "Can only get CompanyTypeGUID for Company Address Info.");
  }
  EXPECT_THROW(contact.GetCompanyType(), ERVAddressException);
  // A contact has fields 0 to 4, so 5 is the first index out of range.
  EXPECT_THROW(contact.Fields.GetCaption(5), EListError);
}

TEST(AddressInfo, DisplayNameFallsBackToTheName) {
  auto company = TRVAddressInfo::CreateWith(Id(1), {}, akCompany);
  company.Fields.SetValue(1, "Acme Ltd");
  EXPECT_EQ(company.GetDisplayName(), "Acme Ltd");
  // The display name is stored apart from field 1, so GetName still answers the full name
  // afterwards.
  company.SetDisplayName("Acme");
  EXPECT_EQ(company.GetDisplayName(), "Acme");
  EXPECT_EQ(company.GetName(), "Acme Ltd");
  // Index 10 is one past the last company field: reading a value there answers an empty string,
  // while GetCaption raises for a bad index.
  EXPECT_EQ(company.GetFieldValue(10), "");
  EXPECT_EQ(company.GetFieldValueByName("companyname"), "Acme Ltd");
  EXPECT_EQ(company.GetFieldValueByName("Nowhere"), "");
  // A default record has no fields, so reading its display name gives an empty string but setting
  // one raises.
  TRVAddressInfo empty;
  EXPECT_EQ(empty.GetDisplayName(), "");
  EXPECT_THROW(empty.SetDisplayName("x"), EListError);
}

TEST(AddressList, LooksUpByIDAndParent) {
  TRVAddressList list;
  list.AddNew(akCompany);  // zero ID
  list.Add(std::make_shared<TRVAddressInfo>(TRVAddressInfo::CreateWith(Id(5), Id(9), akContact)));
  auto active = std::make_shared<TRVAddressInfo>(TRVAddressInfo::CreateWith(Id(6), Id(9), akContact));
  // Entries 1 and 2 share the parent Id(9). With entry 1 inactive, the search by parent has to
  // pass over it and answer 2.
  list.Get(1)->Active = false;
  list.Add(active);
  EXPECT_EQ(list.IndexOfID(TGUID{}), -1);  // even though entry 0 has the zero ID
  EXPECT_EQ(list.IndexOfID(Id(6)), 2);
  EXPECT_EQ(list.IndexOfActiveByParentID(Id(9)), 2);
  EXPECT_EQ(list.IndexOfActiveByParentID(Id(8)), -1);
  // DeleteByID answers 0 for an unknown ID as well as for a removed entry, so only the count, down
  // from 3 to 2, shows that one went.
  EXPECT_EQ(list.DeleteByID(Id(77)), 0);
  EXPECT_EQ(list.DeleteByID(Id(5)), 0);
  EXPECT_EQ(list.Count(), 2);
}

TEST(AddressList, AddOrUpdateKeepsTheMainContactAndTheTimeOrder) {
  TRVAddressList list;
  auto first = TRVAddressInfo::CreateWith(Id(1), {}, akCompany);
  first.TimeStamp = 20;
  first.CompanyContactID = Id(100);
  list.Add(std::make_shared<TRVAddressInfo>(first));
  auto second = TRVAddressInfo::CreateWith(Id(2), {}, akCompany);
  second.TimeStamp = 10;
  EXPECT_TRUE(list.AddOrUpdate(second));
  // Stamps 10 and 20 put Id(2) before Id(1), though Id(1) was added first.
  EXPECT_EQ(list.GetItem(0)->ID, Id(2));  // sorted by time stamp

  // Taken before the update, this pointer shows whether AddOrUpdate replaces the entry or writes
  // into the object a reader may hold.
  const auto held = list.GetItem(1);
  auto update = TRVAddressInfo::CreateWith(Id(1), {}, akCompany);
  update.Fields.SetValue(1, "Renamed");
  // Stamp 5 is older than both entries, yet the update is accepted and moves Id(1) from index 1 to
  // index 0.
  update.TimeStamp = 5;
  update.CompanyContactID = Id(200);
  EXPECT_TRUE(list.AddOrUpdate(update));
  ASSERT_EQ(list.Count(), 2);
  const auto entry = list.GetItem(0);
  EXPECT_EQ(entry->GetName(), "Renamed");
  EXPECT_EQ(entry->CompanyContactID, Id(100));  // not copied
  EXPECT_EQ(entry->Fields.GetEditMask(9), "");   // copies carry no edit masks
  EXPECT_EQ(held->GetName(), "");                // a held entry does not change under its reader

  TRVAddressList changed;
  list.AddFieldName("CompanyName");
  list.SetTimeStamp(33);
  // Of the stamps 5 and 10 only 10 is later than 7, so just Id(2) is copied; the field names and
  // the list's own stamp come along.
  changed.AssignChangedSince(list, 7);
  ASSERT_EQ(changed.Count(), 1);
  EXPECT_EQ(changed.GetItem(0)->ID, Id(2));
  EXPECT_EQ(changed.FieldNames(), std::vector<std::string>{"CompanyName"});
  EXPECT_EQ(changed.TimeStamp(), 33.0);
}

TEST(AddressList, SortsByDisplayNameIgnoringCase) {
  TRVAddressList list;
  for (const char* name : {"beta", "Alpha", "gamma"}) list.AddNew(akContact)->SetDisplayName(name);
  list.SortByName();
  EXPECT_EQ(list.GetItem(0)->GetDisplayName(), "Alpha");
  EXPECT_EQ(list.GetItem(2)->GetDisplayName(), "gamma");
}

TEST(AddressList, WritesTheXMLLinesOfAnEntry) {
  TRVAddressList list;
  auto company = list.AddNew(akCompany);
  company->Fields.SetValue(1, "Smith & Sons <UK>");
  // A value of spaces counts as empty: the line is missing when empty fields are left out and is
  // "<CompanyCity/>" when they are written.
  company->Fields.SetValue(4, "   ");
  company->Fields.AddField("", "CompanyContactID", 38, "", "");
  std::vector<std::string> lines;
  // The last argument decides on empty fields: false drops them, true writes each as an empty
  // element.
  list.AddressToXML(lines, 0, false);
  EXPECT_EQ(lines, std::vector<std::string>{"<CompanyName>Smith &amp; Sons &lt;UK&gt;</CompanyName>"});
  lines.clear();
  list.AddressToXML(lines, 0, true);
  ASSERT_EQ(lines.size(), 10u);  // CompanyContactID is left out
  EXPECT_EQ(lines[0], "<CompanyTitle/>");
  EXPECT_EQ(lines[4], "<CompanyCity/>");
  EXPECT_EQ(lines[9], "<CompanyGLN/>");
  EXPECT_THROW(list.AddressToXML(lines, 1, true), EListError);
}

TEST(AddressList, StreamBytesAsAnIndependentReaderSeesThem) {
  TRVAddressList list;
  list.AddFieldName("CompanyName");
  list.AddFieldName("CompanyGLN");
  list.SetTimeStamp(45000.5);
  auto company = std::make_shared<TRVAddressInfo>(TRVAddressInfo::CreateWith(Id(1), MakeCompanyTypeGUID(ctBank), akCompany));
  company->TimeStamp = 45000.25;
  // The stamps here end in .125, .25 and .5, which a double holds exactly, so they can be compared
  // as text.
  company->Fields.SetValue(9, "4006381333931");
  company->CompanyContactID = Id(3);
  // One field of its own only, to keep the bytes short.
  auto contact = std::make_shared<TRVAddressInfo>();
  contact->ID = Id(2);
  contact->TypeOrCompanyID = Id(1);
  contact->Kind = akContact;
  contact->Active = false;
  contact->TimeStamp = 45000.125;
  contact->Fields.AddField("Fax", "ContactFax", 20, "0123", "");
  // The contact goes in first, so it is item 0 in the decoded text and after loading, and the bank
  // is item 1.
  list.Add(contact);
  list.Add(company);
  TMemoryStream stream;
  list.SaveToStream(stream);
  const std::string json = DecodeRecordWithPython("addresses", stream.Bytes());
  // The text is cut where the active company starts, which leaves the contact to compare in full.
  // The company's ten fields are too long for that, so fragments of it are searched for instead.
  EXPECT_EQ(json.substr(0, json.find("{\"active\": 1")),
            "{\"items\": [{\"active\": 0, \"fields\": [[\"Fax\", \"ContactFax\", 20, \"0123\", \"\"]], "
            "\"fields_version\": 1, \"id\": \"{00000002-0000-0000-0000-000000000000}\", \"kind\": 1, "
            "\"parent\": \"{00000001-0000-0000-0000-000000000000}\", \"stamp\": 45000.125}, ");
  EXPECT_NE(json.find("[\"GLN\", \"CompanyGLN\", 13, \"4006381333931\", \"999999999999-9;0; \"]"), std::string::npos)
      << json;
  // A company's parent is its type GUID, so the 5 here comes from MakeCompanyTypeGUID(ctBank), not
  // from an address ID.
  EXPECT_NE(json.find("\"parent\": \"{00000005-0000-0000-0000-000000000000}\", \"stamp\": 45000.25}], "
                      "\"names\": [\"CompanyName\", \"CompanyGLN\"], \"stamp\": 45000.5, \"version\": 1}"),
            std::string::npos)
      << json;

  TRVAddressList loaded;
  // Saving left the position at the end, so the stream must be rewound before it is read.
  stream.SetPosition(0);
  loaded.LoadFromStream(stream);
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.TimeStamp(), 45000.5);
  EXPECT_EQ(loaded.FieldNames().size(), 2u);
  const auto bank = loaded.GetItem(1);
  EXPECT_EQ(bank->GetCompanyType(), ctBank);
  EXPECT_EQ(bank->GetFieldValueByName("CompanyGLN"), "4006381333931");
  EXPECT_EQ(bank->Fields.GetEditMask(9), "");  // the mask travels but is not kept
  EXPECT_EQ(bank->CompanyContactID, TGUID{});  // not part of the form
  EXPECT_FALSE(loaded.GetItem(0)->Active);
}

TEST(AddressList, RefusesWhatItsFormCannotHoldAndDamagedStreams) {
  TRVAddressList list;
  for (int i = 0; i < 256; ++i) list.AddFieldName("F" + std::to_string(i));
  TMemoryStream stream;
  EXPECT_THROW(list.SaveToStream(stream), ERVAddressException);
  // The refusal comes before the first byte is written, which also lets the next save reuse this
  // stream.
  EXPECT_EQ(stream.Size(), 0);

  // The 256 names must go, or the save below would be refused as well.
  list.ClearFieldNames();
  list.AddNew(akCompany);
  list.SaveToStream(stream);
  const std::string bytes = stream.Bytes();
  std::string hugeFieldCount = bytes;
  hugeFieldCount.replace(4 + 8 + 1 + 4 + 42 + 4, 4, std::string("\xFF\xFF\xFF\x0F", 4));
  // The three cases are a missing last byte, a field count of 268435455 (FF FF FF 0F, lowest byte
  // first) and a stream that ends right after a count of 1073741824.
  const std::string cases[] = {bytes.substr(0, bytes.size() - 1), hugeFieldCount,
                               bytes.substr(0, 13) + std::string("\x00\x00\x00\x40", 4)};
  for (const auto& damaged : cases) {
    TRVAddressList loaded;
    // The damaged streams hold a company, so finding this contact still there proves that a failed
    // load left the list alone.
    loaded.AddNew(akContact);
    TMemoryStream in(damaged);
    EXPECT_THROW(loaded.LoadFromStream(in), EStreamError);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.GetItem(0)->Kind, akContact);
  }
}

}  // namespace
}  // namespace rv
