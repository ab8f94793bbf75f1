// Packages for the installer tests: an encrypted package file with the
// table FILES and rows given by the test, and the attribute word of a file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/FileAttributes.h"
#include "qx_SQLite3.h"
#include "qx_SQLite3Functions.h"

namespace installertest {

inline const char16_t* const kPackageTable =
    u"create table FILES(DESTDIR text, DESTNAME text, FLAGS text, ATTRIBS text, COMPONENTS text, FILE blob)";

struct PackageRow {
  std::u16string destDir;
  std::u16string destName;
  std::string content;
  std::optional<std::u16string> flags = std::nullopt;
  std::optional<std::u16string> attribs = std::nullopt;
};

// Creates the package (replacing a file of that name) with the rows in
// order, each content as one zlib stream.
inline void WritePackage(const std::filesystem::path& file, const std::vector<PackageRow>& rows,
                         const std::u16string& password = u"738196") {
  std::filesystem::remove(file);
  TSQLite3Database db;
  db.SetDatabaseName(Utf8ToString(file.string()));
  db.SetPassword(password);
  db.Open();
  db.Execute(kPackageTable);
  TSQLite3Stmt insert(&db);
  insert.Prepare(u"insert into FILES (DESTDIR,DESTNAME,FLAGS,ATTRIBS,FILE) values (?,?,?,?,?)");
  for (const PackageRow& row : rows) {
    insert.Bind_Str(1, row.destDir);
    insert.Bind_Str(2, row.destName);
    if (row.flags) insert.Bind_Str(3, *row.flags); else insert.Bind_Null(3);
    if (row.attribs) insert.Bind_Str(4, *row.attribs); else insert.Bind_Null(4);
    const std::vector<uint8_t> packed = Compress(row.content.data(), row.content.size());
    insert.Bind_Blob(5, packed.data(), static_cast<int>(packed.size()), SQLITE_TRANSIENT_PTR);
    insert.StepAndReset();
  }
}

// Runs a script on a package: rows and objects that the runs never write.
inline void AlterPackage(const std::filesystem::path& file, const std::u16string& sql,
                         const std::u16string& password = u"738196") {
  TSQLite3Database db;
  db.SetDatabaseName(Utf8ToString(file.string()));
  db.SetPassword(password);
  db.Open();
  db.Execute(sql);
}

inline uint32_t AttrOf(const std::filesystem::path& path) {
  return FileGetAttr(Utf8ToString(path.string())) & (faReadOnly | faHidden | faSysFile);
}

}  // namespace installertest
