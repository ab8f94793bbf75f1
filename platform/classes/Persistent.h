// The root of objects that can copy their state from one another: Assign
// asks the source to copy itself into the target (AssignTo) when the target
// does not know the source's kind, and a pair that cannot be copied raises
// the platform's assignment error.
#pragma once

#include "component/Object.h"
#include "text/UnicodeText.h"

class TPersistent : public TObject {
 public:
  // Copies Source's state into this object. The base hands over to
  // Source->AssignTo(this); a null Source or an unknown pair raises
  // EConvertError "Cannot assign a %s to a %s".
  virtual void Assign(const TPersistent* Source);
  // The class name used in the assignment error.
  virtual UnicodeString ClassName() const { return u"TPersistent"; }
  // The object this one belongs to, or null.
  virtual TObject* GetOwner() const { return nullptr; }

 protected:
  // Copies this object's state into Dest; the base raises the assignment
  // error.
  virtual void AssignTo(TPersistent* Dest) const;
  // Lets Assign reach a source's AssignTo from a derived class.
  static void CallAssignTo(const TPersistent* Source, TPersistent* Dest) { Source->AssignTo(Dest); }

 private:
  [[noreturn]] void AssignError(const TPersistent* Source) const;
};
