// COM on the calling thread for the length of one call of the shell: the
// shell's link object, and the handlers that ShellExecuteExW may load, are
// apartment-threaded COM objects. A thread that has COM already keeps it as
// it is (a second initialisation of the same kind is only counted, and a
// thread of the other kind answers RPC_E_CHANGED_MODE and is left alone);
// each successful initialisation is balanced when the scope ends.
#pragma once

#include <windows.h>
#include <objbase.h>

class TComApartment {
 public:
  TComApartment()
      : FResult(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~TComApartment() {
    if (SUCCEEDED(FResult)) ::CoUninitialize();
  }
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;

 private:
  HRESULT FResult;
};

// One reference to a COM object, released when it ends.
template <typename Interface>
class TComReference {
 public:
  TComReference() = default;
  ~TComReference() {
    if (FObject != nullptr) FObject->Release();
  }
  TComReference(const TComReference&) = delete;
  TComReference& operator=(const TComReference&) = delete;

  Interface* operator->() const { return FObject; }
  Interface* Get() const { return FObject; }
  // Where a call that makes or finds the object stores it; the reference
  // must be empty.
  void** Out() { return reinterpret_cast<void**>(&FObject); }

 private:
  Interface* FObject = nullptr;
};
