#pragma once
// 128-bit identifiers of classes and interfaces, written "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace com {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    // From the 36 characters between the braces; a malformed text fails to compile when
    // used in a constant expression.
    static constexpr Guid From(const char (&text)[37]) {
        Guid g;
        int i = 0;
        const auto hex = [&](int digits) {
            std::uint32_t v = 0;
            for (int n = 0; n < digits; ++n, ++i) {
                const char c = text[i];
                const int d = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : throw "not a hexadecimal digit";
                v = v * 16 + std::uint32_t(d);
            }
            return v;
        };
        const auto dash = [&] {
            if (text[i++] != '-') throw "dash expected";
        };
        g.data1 = hex(8);
        dash();
        g.data2 = std::uint16_t(hex(4));
        dash();
        g.data3 = std::uint16_t(hex(4));
        dash();
        g.data4[0] = std::uint8_t(hex(2));
        g.data4[1] = std::uint8_t(hex(2));
        dash();
        for (int k = 2; k < 8; ++k) g.data4[std::size_t(k)] = std::uint8_t(hex(2));
        return g;
    }

    bool operator==(const Guid &) const = default;
};

using IID = Guid;
using CLSID = Guid;

// "{4DB2DDEA-226A-4791-9F22-D293B7105258}": braces, capital digits.
QString ToString(const Guid &g);
// The braced form, letters of either case; nullopt for anything else.
std::optional<Guid> ParseGuid(QStringView text);

} // namespace com
