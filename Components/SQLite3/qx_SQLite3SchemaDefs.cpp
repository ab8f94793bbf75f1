// TSchemaDefs: the collection of a connection's schema definitions.
#include "qx_SQLite3SchemaDefs.h"

#include "qx_SQLite3Database.h"

// Holds the schema definitions of one connection; the factory passed to the base class creates
// each added item as a TSchemaDef, which is what allows AddSchemaDef to cast without a check.
TSchemaDefs::TSchemaDefs(TSQLite3Database* ASQLiteDatabase)
    : TCollection([](TCollection* c) -> TCollectionItem* { return new TSchemaDef(c); }),
      FSQLiteDatabase(ASQLiteDatabase) {}

TSchemaDef* TSchemaDefs::AddSchemaDef() { return static_cast<TSchemaDef*>(Add()); }

TSchemaDef* TSchemaDefs::FindBySchemaName(const UnicodeString& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTextAscii(Items(i)->SchemaName(), Name)) return Items(i);
  return nullptr;
}

TObject* TSchemaDefs::GetOwner() const { return FSQLiteDatabase; }

void TSchemaDefs::AssignTo(TPersistent* Dest) const {
  if (auto* defs = dynamic_cast<TSchemaDefs*>(Dest)) {
    // Another TSchemaDefs takes the items over through its own Assign.
    defs->Assign(this);
    return;
  }
  TCollection::AssignTo(Dest);
}
