#include "framework/app_globals.h"

namespace fw {

AppGlobals &app() {
    static AppGlobals g;
    return g;
}

} // namespace fw
