// TSchemaDefs: the collection of the schemas a connection attaches (its
// items are TSchemaDef).
#pragma once

#include "classes/Collection.h"
#include "qx_SQLite3SchemaDef.h"
#include "text/UnicodeText.h"

class TSQLite3Database;

class TSchemaDefs : public TCollection {
 public:
  explicit TSchemaDefs(TSQLite3Database* ASQLiteDatabase);

  TSchemaDef* AddSchemaDef();
  // The first item whose own SchemaName equals Name, ignoring the case of
  // ASCII letters; null when none does.
  TSchemaDef* FindBySchemaName(const UnicodeString& Name) const;
  TSchemaDef* Items(int Index) const { return static_cast<TSchemaDef*>(TCollection::Items(Index)); }
  // Items[Index] := Value copies Value into the item at Index.
  void SetItems(int Index, const TSchemaDef* Value) { Items(Index)->Assign(Value); }
  TSQLite3Database* SQLiteDatabase() const { return FSQLiteDatabase; }
  TObject* GetOwner() const override;
  UnicodeString ClassName() const override { return u"TSchemaDefs"; }

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  TSQLite3Database* FSQLiteDatabase;
};
