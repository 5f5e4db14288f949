#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>

namespace com {

BSTR SysAllocStringLen(const char16_t *text, std::uint32_t length) {
    if (length > (UINT32_MAX - 6) / 2) return nullptr;
    const std::uint32_t bytes = length * 2;
    auto *block = static_cast<unsigned char *>(std::malloc(4 + std::size_t(bytes) + 2));
    if (!block) return nullptr;
    std::memcpy(block, &bytes, 4);
    auto *s = reinterpret_cast<char16_t *>(block + 4);
    if (text)
        std::memcpy(s, text, bytes);
    else
        std::memset(s, 0, bytes);
    s[length] = 0;
    return s;
}

BSTR SysAllocString(const char16_t *text) {
    if (!text) return nullptr;
    std::uint32_t n = 0;
    while (text[n]) ++n;
    return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR s) {
    if (s) std::free(reinterpret_cast<unsigned char *>(s) - 4);
}

std::uint32_t SysStringLen(BSTR s) {
    if (!s) return 0;
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<unsigned char *>(s) - 4, 4);
    return bytes / 2;
}

BSTR ToBstr(const QString &s) {
    return SysAllocStringLen(reinterpret_cast<const char16_t *>(s.utf16()), std::uint32_t(s.size()));
}

QString FromBstr(BSTR s) {
    return s ? QString::fromUtf16(s, SysStringLen(s)) : QString();
}

} // namespace com
