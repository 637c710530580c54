#pragma once
// The reference application server object: IAppServer through its vtable and through IDispatch,
// with ISupportErrorInfo. Its providers run SQL on the product database (ProductDatabase).
#include <windows.h>

// Creates a server object and asks it for iid (the class factory's CreateInstance).
HRESULT CreateAppServer(REFIID iid, void** out);
