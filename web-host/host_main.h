#pragma once
// The entry procedure both web host programs share.
#include "web-host/host_kind.h"

namespace webhost {

int RunHost(const HostKind &kind, int argc, char **argv);

} // namespace webhost
