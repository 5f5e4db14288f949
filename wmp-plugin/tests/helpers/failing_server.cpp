// A library whose registration fails and that has no unregistration entry point.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t DllRegisterServer() {
    return static_cast<std::int32_t>(0x80004005u);
}
