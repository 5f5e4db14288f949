#pragma once
// The library's resources: its registry script (REGISTRY 101) and the two texts the
// player shows through the res:// addresses of the registration (102, 103).
#include <QString>

namespace wmp {

QString RegistryScript();
QString StringResource(int id); // empty for an unknown number

} // namespace wmp
