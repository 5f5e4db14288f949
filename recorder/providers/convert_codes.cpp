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
    auto byteAt = [&](qsizetype i) { return b[std::size_t(i)]; };
    // Only a real UTF-8 sequence is joined: every byte after the lead is a continuation byte.
    // Latin-1 text where an "A-umlaut" (0xC4) precedes another accented letter is no pair and stays.
    auto continuation = [&](qsizetype i) { return i < n && byteAt(i) >= 0x80 && byteAt(i) <= 0xBF; };
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const int lead = byteAt(i);
        if (lead == 0xE1 && continuation(i + 1) && continuation(i + 2)) {
            out += QChar(char16_t(Utf8BytesToCode({lead, byteAt(i + 1), byteAt(i + 2)})));
            i += 3;
        } else if (lead >= 0xC3 && lead <= 0xC6 && continuation(i + 1)) {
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
