// TSchemaDef: one schema that a connection attaches.
//
// A TSchemaDef describes one database file to attach under a schema name;
// its Active flag attaches and detaches it on the owning connection. Empty
// settings are taken from another connection (Database): its SchemaName
// and its DatabaseName.
#pragma once

#include "classes/Collection.h"
#include "text/UnicodeText.h"

class TSQLite3Database;

class TSchemaDef : public TCollectionItem {
 public:
  explicit TSchemaDef(TCollection* Collection);

  // Writing True attaches, False detaches; only while the item is enabled
  // and the owning connection is open, otherwise Active reads False. When
  // attaching or detaching raises, Active keeps its old value.
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  // Writing False first deactivates the item.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  // Writing a different value first deactivates the item (detaching it
  // under the name it was attached with); it stays inactive afterwards.
  const UnicodeString& SchemaName() const { return FSchemaName; }
  void SetSchemaName(const UnicodeString& Value);
  const UnicodeString& DatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(const UnicodeString& Value);
  TSQLite3Database* Database() const { return FDatabase; }
  void SetDatabase(TSQLite3Database* Value);

  // SchemaName, or the SchemaName of Database when that is empty.
  UnicodeString EffectiveSchemaName() const;
  // DatabaseName, or the DatabaseName of Database when that is empty.
  UnicodeString EffectiveDatabaseName() const;
  // The connection that owns the collection.
  TSQLite3Database* SQLiteDatabase() const { return FSQLiteDatabase; }

  // Copies Enabled, SchemaName, DatabaseName and Database of another item;
  // Active is not copied.
  void Assign(const TPersistent* Source) override;
  UnicodeString ClassName() const override { return u"TSchemaDef"; }

 private:
  friend class TSQLite3Database;
  // Lets go of a connection that is going away, also when detaching fails.
  void DatabaseRemoved();

  TSQLite3Database* FSQLiteDatabase = nullptr;
  bool FActive = false;
  bool FEnabled = true;
  UnicodeString FSchemaName;
  UnicodeString FDatabaseName;
  TSQLite3Database* FDatabase = nullptr;
  // The schema name the item is attached under while it is active.
  UnicodeString FAttachedSchemaName;
};
