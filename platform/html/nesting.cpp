#include "platform/html/nesting.h"
#include <string>
#include <unordered_map>
#include <vector>

namespace html {

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsNameChar(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool OneOf(const std::string &name, std::initializer_list<const char *> names) {
    for (const char *n : names)
        if (name == n) return true;
    return false;
}

// Empty elements, and those the parser closes when the next of their kind or their parent's
// end comes: a page full of them nests no deeper for it.
bool NotCounted(const std::string &name) {
    return OneOf(name, {"area",     "base",  "br",    "col",    "embed", "hr",    "img",    "input",
                        "link",     "meta",  "param", "source", "track", "wbr",   "keygen", "basefont",
                        "bgsound",  "frame", "image", "p",      "li",    "dt",    "dd",     "option",
                        "optgroup", "tr",    "td",    "th",     "thead", "tbody", "tfoot",  "colgroup",
                        "caption",  "rb",    "rt",    "rtc",    "rp",    "html",  "head",   "body"});
}

bool RawText(const std::string &name) {
    return OneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"});
}

qsizetype Find(const QByteArray &s, const char *what, qsizetype from) {
    const qsizetype at = s.indexOf(what, from);
    return at < 0 ? s.size() : at;
}

// The end of a tag's attributes: the ">" outside quotes, or the end of the markup.
qsizetype TagEnd(const QByteArray &s, qsizetype i, bool *selfClosing) {
    char quote = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            *selfClosing = i > 0 && s[i - 1] == '/';
            return i;
        }
    }
    return s.size();
}

// The end of a raw text element's text: its end tag, in any letter case.
qsizetype RawTextEnd(const QByteArray &s, qsizetype i, const std::string &name) {
    const QByteArray end = "</" + QByteArray::fromStdString(name);
    for (;; ++i) {
        i = s.indexOf("</", i);
        if (i < 0) return s.size();
        if (i + end.size() <= s.size() && s.mid(i, end.size()).toLower() == end) return i;
    }
}

} // namespace

qsizetype TooDeepFrom(const QByteArray &s, int maxDepth) {
    std::vector<std::string> open;
    std::unordered_map<std::string, int> openCount;
    qsizetype i = 0;
    while (i < s.size()) {
        i = s.indexOf('<', i);
        if (i < 0) break;
        const qsizetype tag = i;
        if (s.mid(i, 4) == "<!--") {
            i = Find(s, "-->", i + 4) + 3;
            continue;
        }
        if (i + 1 < s.size() && (s[i + 1] == '!' || s[i + 1] == '?')) {
            i = Find(s, ">", i + 2) + 1;
            continue;
        }
        const bool closing = i + 1 < s.size() && s[i + 1] == '/';
        qsizetype n = i + (closing ? 2 : 1);
        if (n >= s.size() || !IsLetter(s[n])) {
            ++i;
            continue;
        }
        std::string name;
        for (; n < s.size() && IsNameChar(s[n]); ++n) name += Lower(s[n]);
        bool selfClosing = false;
        i = TagEnd(s, n, &selfClosing) + 1;
        if (closing) {
            const auto count = openCount.find(name);
            if (count == openCount.end() || count->second == 0) continue;
            while (!open.empty()) {
                const std::string top = std::move(open.back());
                open.pop_back();
                --openCount[top];
                if (top == name) break;
            }
            continue;
        }
        if (name == "plaintext") break; // the rest is text
        if (RawText(name)) {
            i = RawTextEnd(s, i, name);
            continue;
        }
        if (selfClosing || NotCounted(name)) continue;
        open.push_back(name);
        ++openCount[name];
        if (int(open.size()) > maxDepth) return tag;
    }
    return -1;
}

} // namespace html
