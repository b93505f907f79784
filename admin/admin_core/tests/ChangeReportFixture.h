// A small unpacked change report made by python3's sqlite3 module, as the
// report's producer would write it: Changes.db with the three tables.
// Dates are day counts; the query tests place them relative to today.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "testsupport/ShellCommand.h"

namespace rv::test {

struct TChangeRow {
  int User, Table;
  const char* ModelNumber;
  const char* DashCode;
  const char* ProductName;
  double Master, Quote;
  const char* Field;
  const char* Type;
};

struct TChangeUser {
  int Id;
  const char* Name;
  const char* FullName;
  const char* Email;
};

struct TChangeTable {
  int Id;
  const char* Database;
  const char* Description;
};

// A Python string literal of 1252 text.
inline std::string PyText(const std::string& s) {
  std::string out = "b'";
  for (unsigned char c : s) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    out += buf;
  }
  return out + "'.decode('cp1252')";
}

// Writes folder/Changes.db; fails the test when python3 cannot.
inline void MakeChangeReport(const std::string& folder, const std::vector<TChangeUser>& users,
                             const std::vector<TChangeTable>& tables, const std::vector<TChangeRow>& rows) {
  std::string py =
      "import sqlite3\n"
      "db = sqlite3.connect(" + PyText(folder + "/Changes.db") + ")\n"
      "db.execute('CREATE TABLE changes_users (UserID INTEGER, UserName TEXT, UserFullName TEXT, UserEmail TEXT)')\n"
      "db.execute('CREATE TABLE changes_tables (TableID INTEGER, TableDatabase TEXT, TableDescription TEXT)')\n"
      "db.execute('CREATE TABLE changes_data (UserID INTEGER, TableID INTEGER, ModelNumber TEXT, DashCode TEXT, "
      "ProductName TEXT, MasterLastRevised REAL, QuoteLastRevised REAL, ChangeFieldName TEXT, ChangeFieldType TEXT)')\n";
  for (const auto& u : users)
    py += "db.execute('INSERT INTO changes_users VALUES (?,?,?,?)', (" + std::to_string(u.Id) + ", " + PyText(u.Name) +
          ", " + PyText(u.FullName) + ", " + PyText(u.Email) + "))\n";
  for (const auto& t : tables)
    py += "db.execute('INSERT INTO changes_tables VALUES (?,?,?)', (" + std::to_string(t.Id) + ", " +
          PyText(t.Database) + ", " + PyText(t.Description) + "))\n";
  for (const auto& r : rows) {
    char dates[64];
    std::snprintf(dates, sizeof dates, "%.6f, %.6f", r.Master, r.Quote);
    py += "db.execute('INSERT INTO changes_data VALUES (?,?,?,?,?,?,?,?,?)', (" + std::to_string(r.User) + ", " +
          std::to_string(r.Table) + ", " + PyText(r.ModelNumber) + ", " + PyText(r.DashCode) + ", " +
          PyText(r.ProductName) + ", " + dates + ", " + PyText(r.Field) + ", " + PyText(r.Type) + "))\n";
  }
  py += "db.commit()\n";
  const std::string script = folder + "/make_report.py";
  std::ofstream(script) << py;
  const TCommandResult r = RunCommand("/usr/bin/python3 " + ShellQuote(script) + " 2>&1");
  ASSERT_EQ(r.exitCode, 0) << r.output;
}

// The report most tests share: three users (alice and bob both changed
// Bolt), four quote sheets in three databases (one named with a quote),
// changes today - 5 and today - 60.
inline void MakeStandardReport(const std::string& folder, double today) {
  const double recent = today - 5 + 0.75, old = today - 60 + 0.25;
  MakeChangeReport(
      folder,
      {{1, "alice", "Alice Archer", "alice@example.com"}, {2, "bob", "Bob Baker", ""},
       {3, "carol", "Carol Cole", "carol@example.com"}},
      {{10, "Hardware", "Spring Quote"}, {11, "Hardware", "Autumn Quote"}, {20, "Lighting", "Lamps Quote"},
       {30, "O'Neil", "Quote"}},
      {{1, 10, "M1", "01", "Bolt", recent, recent, "PRICE", "F"},
       {1, 10, "M1", "01", "Bolt", recent, recent, "Description", "F"},
       {1, 10, "M2", "02", "Nut", old, old, "ShipTo", "A"},
       {1, 11, "M3", "03", "Washer", old, old, "Price", "F"},
       {1, 20, "L1", "01", "Lamp", recent, recent, "COLOR", "F"},
       {2, 10, "M4", "04", "Screw", recent, recent, "PRICE", "F"},
       {2, 10, "M1", "01", "Bolt", recent, recent, "PRICE", "F"},
       {3, 20, "L2", "02", "Shade", recent, recent, "BillTo", "A"},
       {3, 20, "L3", "03", "Bulb", recent, recent, "PRICE", "F"},
       {3, 20, "L4", "04", "Base", old, old, "WEIGHT", "F"},
       {3, 30, "Q1", "01", "Quoted", recent, recent, "PRICE", "F"}});
}

}  // namespace rv::test
