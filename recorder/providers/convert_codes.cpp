#include "recorder/providers/convert_codes.h"
#include "base/codepage.h"

namespace providers {

namespace {

struct Reference {
    const char *name;
    char16_t code;
};

// Applied in this order; "&amp;" early, so a doubly escaped reference ends as one character.
const Reference kReferences[] = {
    {"&quot;", u'"'},    {"&amp;", u'&'},   {"&apos;", u'\''}, {"&lt;", u'<'},    {"&gt;", u'>'},
    {"&nbsp;", u' '},    {"&iexcl;", 161},  {"&curren;", 164}, {"&cent;", 162},   {"&pound;", 163},
    {"&yen;", 165},      {"&brvbar;", 166}, {"&sect;", 167},   {"&uml;", 168},    {"&copy;", 169},
    {"&ordf;", 170},     {"&laquo;", 171},  {"&not;", 172},    {"&shy;", 173},    {"&reg;", 174},
    {"&trade;", 0x2122}, {"&macr;", 175},   {"&deg;", 176},    {"&plusmn;", 177}, {"&sup2;", 178},
    {"&sup3;", 179},     {"&acute;", 180},  {"&micro;", 181},  {"&para;", 182},   {"&middot;", 183},
    {"&cedil;", 184},    {"&sup1;", 185},   {"&ordm;", 186},   {"&raquo;", 187},  {"&frac14;", 188},
    {"&frac12;", 189},   {"&frac34;", 190}, {"&iquest;", 191}, {"&times;", 215},  {"&divide;", 247},
    {"&Agrave;", 192},   {"&Aacute;", 193}, {"&Acirc;", 194},  {"&Atilde;", 195}, {"&Auml;", 196},
    {"&Aring;", 197},    {"&AElig;", 198},  {"&Ccedil;", 199}, {"&Egrave;", 200}, {"&Eacute;", 201},
    {"&Ecirc;", 202},    {"&Euml;", 203},   {"&Igrave;", 204}, {"&Iacute;", 205}, {"&Icirc;", 206},
    {"&Iuml;", 207},     {"&ETH;", 208},    {"&Ntilde;", 209}, {"&Ograve;", 210}, {"&Oacute;", 211},
    {"&Ocirc;", 212},    {"&Otilde;", 213}, {"&Ouml;", 214},   {"&Oslash;", 216}, {"&Ugrave;", 217},
    {"&Uacute;", 218},   {"&Ucirc;", 219},  {"&Uuml;", 220},   {"&Yacute;", 221}, {"&THORN;", 222},
    {"&szlig;", 223},    {"&agrave;", 224}, {"&aacute;", 225}, {"&acirc;", 226},  {"&atilde;", 227},
    {"&auml;", 228},     {"&aring;", 229},  {"&aelig;", 230},  {"&ccedil;", 231}, {"&egrave;", 232},
    {"&eacute;", 233},   {"&ecirc;", 234},  {"&euml;", 235},   {"&igrave;", 236}, {"&iacute;", 237},
    {"&icirc;", 238},    {"&iuml;", 239},   {"&eth;", 240},    {"&ntilde;", 241}, {"&ograve;", 242},
    {"&oacute;", 243},   {"&ocirc;", 244},  {"&otilde;", 245}, {"&ouml;", 246},   {"&oslash;", 248},
    {"&ugrave;", 249},   {"&uacute;", 250}, {"&ucirc;", 251},  {"&uuml;", 252},   {"&yacute;", 253},
    {"&thorn;", 254},    {"&yuml;", 255},
};
static_assert(sizeof(kReferences) / sizeof(kReferences[0]) == 102);

int HexDigit(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

QString DecodePercentEscapes(QString text) {
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (text[i] != u'%') continue;
        const QString digits = text.mid(i + 1, 2);
        if (digits.isEmpty()) continue;
        int code = 0;
        bool valid = true;
        for (QChar c : digits) {
            const int d = HexDigit(c);
            if (d < 0) valid = false;
            code = code * 16 + d;
        }
        if (!valid) continue;
        const QString with = QStringLiteral("%0") + vb::CharOfAnsiByte(code);
        const qsizetype n = std::min<qsizetype>(3, length - i);
        text.replace(i, n, with.left(n));
    }
    text.remove(QStringLiteral("%0"));
    text.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return text;
}

} // namespace

std::int32_t Utf8BytesToCode(const std::vector<int> &b) {
    switch (b.size()) {
    case 1:
        return b[0];
    case 2:
        return (b[0] & 0x1F) * 64 + (b[1] & 0x3F);
    case 3:
        return (b[0] & 0x0F) * 4096 + (b[1] & 0x3F) * 64 + (b[2] & 0x3F);
    default:
        return 0;
    }
}

QString DecodeUtf8Bytes(const QString &text) {
    const qsizetype n = text.size();
    std::vector<int> b(static_cast<std::size_t>(n));
    for (qsizetype i = 0; i < n; ++i) b[std::size_t(i)] = vb::AnsiByteOfChar(text[i]);
    // A character without a byte (-1) is kept as it is and never joins a sequence.
    auto byteAt = [&](qsizetype i) { return i >= 0 && i < n ? b[std::size_t(i)] : -1; };
    auto isContinuation = [&](qsizetype i) { return byteAt(i) >= 0x80 && byteAt(i) <= 0xBF; };
    // Which bytes belong to a well-formed UTF-8 sequence of any lead. A byte 0x80..0xBF outside
    // one is a Latin-1 symbol standing on its own: such a text was never UTF-8 read as bytes.
    std::vector<bool> inSequence(static_cast<std::size_t>(n), false);
    bool strayContinuation = false;
    bool plainUtf8 =
        false; // a sequence no Latin-1 text holds: three bytes or more, or 0x80..0x9F after the lead
    for (qsizetype i = 0; i < n;) {
        const int lead = byteAt(i);
        const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                           : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                          : 1;
        bool whole = length > 1;
        for (int k = 1; whole && k < length; ++k) whole = isContinuation(i + k);
        if (whole) {
            for (int k = 0; k < length; ++k) inSequence[std::size_t(i + k)] = true;
            if (length > 2 || byteAt(i + 1) < 0xA0) plainUtf8 = true;
            i += length;
            continue;
        }
        if (isContinuation(i)) strayContinuation = true;
        ++i;
    }
    auto isLowerLetter = [&](qsizetype i) { return i >= 0 && i < n && text[i].isLower(); };
    auto neighbourFits = [&](qsizetype i) {
        return isLowerLetter(i) || (i >= 0 && i < n && inSequence[std::size_t(i)]);
    };
    // A Latin-1 capital (0xC3..0xC6) before a no-break space or a symbol (0xA0..0xBF) reads just as
    // well as the two characters it is (a capital A-ring, then a no-break space): such a pair is
    // joined only where the text shows it was UTF-8. The small letters after the lead 0xC3 are the
    // common case and always joined; the others, and a no-break space after 0xC3, need a small
    // letter or another UTF-8 sequence beside them, or a sequence elsewhere that is plainly UTF-8.
    auto pairIsUtf8 = [&](qsizetype i) {
        const int lead = byteAt(i), follower = byteAt(i + 1);
        if (follower < 0xA0) return true;
        if (strayContinuation) return false;
        if (plainUtf8 || (lead == 0xC3 && follower != 0xA0)) return true;
        return neighbourFits(i - 1) || neighbourFits(i + 2);
    };
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const int lead = byteAt(i);
        if (lead == 0xE1 && isContinuation(i + 1) && isContinuation(i + 2)) {
            out += QChar(char16_t(Utf8BytesToCode({lead, byteAt(i + 1), byteAt(i + 2)})));
            i += 3;
        } else if (lead >= 0xC3 && lead <= 0xC6 && isContinuation(i + 1) && pairIsUtf8(i)) {
            out += QChar(char16_t(Utf8BytesToCode({lead, byteAt(i + 1)})));
            i += 2;
        } else {
            out += lead < 0 ? text[i] : vb::CharOfAnsiByte(lead);
            ++i;
        }
    }
    return out;
}

QString ConvertCodes(const QString &input) {
    QString text = DecodeUtf8Bytes(input);
    if (text.contains(u'&')) {
        for (const Reference &r : kReferences) text.replace(QLatin1String(r.name), QString(QChar(r.code)));
    }
    if (text.contains(u'%')) text = DecodePercentEscapes(text);
    return DecodeUtf8Bytes(text);
}

} // namespace providers
