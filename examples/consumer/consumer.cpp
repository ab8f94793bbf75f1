// A program that uses the installed qx SQLite3 library: it makes an encrypted
// database in a new temporary file, reads a total through TSQLite3Query and
// prints it by a number pattern with FormatFloat.
#include <exception>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "qx_SQLite3.h"
#include "qx_SQLite3Functions.h"
#include "qx_SQLite3Query.h"

// A demo's key. A real program asks its user for the key or reads it from
// its settings, never from its source.
constexpr char16_t kDemoKey[] = u"consumer-demo-key";

int main() {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("qx-consumer-" + std::to_string(std::random_device{}()) + ".db3");
  int status = 0;
  try {
    TSQLite3Database db;
    db.SetDatabaseName(file.u16string());
    db.SetPassword(kDemoKey);
    db.Open();
    db.Execute(u"create table PRICES(ITEM text, PRICE real);"
               u"insert into PRICES values ('tea', 2.5), ('cake', 1234.25), ('čaj', 0.125)");
    TSQLite3Query query;
    query.SetDatabase(&db);
    query.Open(u"select count(*) as ITEMS, sum(PRICE) as TOTAL from PRICES");
    std::cout << "items: " << StringToUtf8(query.FieldByName(u"ITEMS")->AsString()) << '\n'
              << "total: " << StringToUtf8(FormatFloat(u"0.00", query.FieldByName(u"TOTAL")->AsFloat())) << '\n';
    query.Close();
    db.Close();
  } catch (const std::exception& e) {
    std::cerr << "consumer: " << e.what() << '\n';
    status = 1;
  }
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return status;
}
