// TSchemaDef: one schema to attach, and attaching or detaching it on the
// owning connection as its Active flag changes.
#include "qx_SQLite3SchemaDef.h"

#include "qx_SQLite3Database.h"
#include "qx_SQLite3Internal.h"

using qx_internal::AttachSchemaName;

TSchemaDef::TSchemaDef(TCollection* Collection) : TCollectionItem(Collection) {
  if (auto* defs = dynamic_cast<TSchemaDefs*>(Collection)) FSQLiteDatabase = defs->SQLiteDatabase();
}

UnicodeString TSchemaDef::EffectiveSchemaName() const {
  if (FSchemaName.empty() && FDatabase != nullptr) return FDatabase->SchemaName();
  return FSchemaName;
}

UnicodeString TSchemaDef::EffectiveDatabaseName() const {
  if (FDatabaseName.empty() && FDatabase != nullptr) return FDatabase->DatabaseName();
  return FDatabaseName;
}

void TSchemaDef::SetActive(bool Value) {
  if (Value == FActive) return;
  if (!FEnabled || FSQLiteDatabase == nullptr || !FSQLiteDatabase->Connected()) {
    // A closed connection has detached everything already.
    FActive = false;
    FAttachedSchemaName.clear();
    return;
  }
  if (Value) {
    const UnicodeString file = EffectiveDatabaseName();
    const UnicodeString schema = AttachSchemaName(file, EffectiveSchemaName());
    FSQLiteDatabase->AttachDatabase(file, schema);
    FAttachedSchemaName = schema;
  } else {
    // Detached under the name it was attached with, whatever the settings
    // say by now.
    FSQLiteDatabase->DetachDatabase(FAttachedSchemaName, false);
    FAttachedSchemaName.clear();
  }
  FActive = Value;
}

void TSchemaDef::SetEnabled(bool Value) {
  if (!Value) SetActive(false);
  FEnabled = Value;
}

void TSchemaDef::SetSchemaName(const UnicodeString& Value) {
  if (Value == FSchemaName) return;
  SetActive(false);
  FSchemaName = Value;
}

void TSchemaDef::SetDatabaseName(const UnicodeString& Value) {
  if (Value == FDatabaseName) return;
  SetActive(false);
  FDatabaseName = Value;
}

void TSchemaDef::SetDatabase(TSQLite3Database* Value) {
  if (Value == FDatabase) return;
  SetActive(false);
  FDatabase = Value;
  // The owning connection hears when that connection goes away.
  if (FDatabase != nullptr && FSQLiteDatabase != nullptr) FSQLiteDatabase->FreeNotification(FDatabase);
}

void TSchemaDef::DatabaseRemoved() {
  try {
    SetDatabase(nullptr);
  } catch (const std::exception&) {
    // Detaching failed: the schema stays attached under its name, but the
    // link to a connection that is going away must not outlive it.
    FDatabase = nullptr;
  }
}

void TSchemaDef::Assign(const TPersistent* Source) {
  const auto* other = dynamic_cast<const TSchemaDef*>(Source);
  if (other == nullptr) {
    TCollectionItem::Assign(Source);
    return;
  }
  if (other == this) return;
  SetEnabled(other->FEnabled);
  SetSchemaName(other->FSchemaName);
  SetDatabaseName(other->FDatabaseName);
  SetDatabase(other->FDatabase);
}
