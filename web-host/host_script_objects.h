#pragma once
// What host code sees: the window "frmMain" with its public members and controls, and the
// application object "App".
#include "platform/script/host_object.h"
#include "web-host/host_kind.h"

namespace webhost {

class frmMain;

script::ObjectPtr MakeWindowObject(frmMain &window);
// Path (the program folder), Title, EXEName, ProductName, CompanyName, Major, Minor, Revision.
script::ObjectPtr MakeAppObject(const HostKind &kind);

} // namespace webhost
