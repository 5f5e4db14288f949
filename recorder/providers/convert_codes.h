#pragma once
// Decoding the text taken from pages: stray UTF-8 byte sequences read as single bytes,
// named character references and percent escapes become the characters they stand for.
#include <QString>
#include <cstdint>
#include <vector>

namespace providers {

// DecodeUtf8Bytes, then the named references (in their fixed order, names compared exactly),
// then percent escapes, then DecodeUtf8Bytes again.
QString ConvertCodes(const QString &text);
// Joins the two-byte sequences with the leads 0xC3..0xC6 and the three-byte sequences with
// the lead 0xE1 back into one character where the text was UTF-8 read as single bytes: a
// capital before a no-break space or a symbol stays when nothing beside it shows UTF-8.
// Characters the single-byte code page lacks pass through unchanged.
QString DecodeUtf8Bytes(const QString &text);
// The code of one to three UTF-8 bytes; 0 for any other count.
std::int32_t Utf8BytesToCode(const std::vector<int> &bytes);

} // namespace providers
