#pragma once
// Counted UTF-16 strings that cross between a library and its host: whichever side gets
// one may free it, because both allocate them the same way (the C heap, with the length
// in bytes in front and a NUL after). A null string counts as empty.
#include <QString>
#include <cstdint>

namespace com {

using BSTR = char16_t *;

BSTR SysAllocStringLen(const char16_t *text, std::uint32_t length);
BSTR SysAllocString(const char16_t *text);
void SysFreeString(BSTR s);
std::uint32_t SysStringLen(BSTR s);

BSTR ToBstr(const QString &s);
QString FromBstr(BSTR s);

// Frees the string it holds when it goes.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const QString &s) : s_(ToBstr(s)) {}
    ~Bstr() { SysFreeString(s_); }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;
    BSTR get() const { return s_; }
    BSTR *put() {
        SysFreeString(s_);
        s_ = nullptr;
        return &s_;
    }
    QString text() const { return FromBstr(s_); }

private:
    BSTR s_ = nullptr;
};

} // namespace com
