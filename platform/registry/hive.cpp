#include "platform/registry/hive.h"

#include <algorithm>

namespace reg::detail {

namespace {

const char kHeader[] = "SonvaleHive 1";

bool sameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whole text as hexadecimal digits only (no sign, blank or prefix).
std::optional<uint> hexNumber(QStringView s) {
    if (s.isEmpty() || s.size() > 8) return std::nullopt;
    uint v = 0;
    for (QChar c : s) {
        const int d = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (d < 0) return std::nullopt;
        v = v * 16 + uint(d);
    }
    return v;
}

struct TypeName {
    Type type;
    const char *word;
};
const TypeName kTypeNames[] = {{Type::Sz, "sz"},
                               {Type::ExpandSz, "expand_sz"},
                               {Type::MultiSz, "multi_sz"},
                               {Type::Dword, "dword"},
                               {Type::Binary, "binary"}};

QString quote(const QString &s) {
    QString q;
    q.reserve(s.size() + 2);
    q += u'"';
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\\' || c == u'"') {
            q += u'\\';
            q += c;
        } else if (c == u'\n') {
            q += u"\\n";
        } else if (c == u'\r') {
            q += u"\\r";
        } else if (c == u'\t') {
            q += u"\\t";
        } else if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            q += c;
            q += s[++i];
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSurrogate()) {
            q += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            q += c;
        }
    }
    q += u'"';
    return q;
}

quint32 dwordOf(const QByteArray &b) {
    quint32 v = 0;
    for (qsizetype i = std::min<qsizetype>(b.size(), 4) - 1; i >= 0; --i) v = (v << 8) | quint8(b[i]);
    return v;
}

QByteArray dwordBytes(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xff);
    return b;
}

// Reads the tokens of one value line.
class Cursor {
public:
    explicit Cursor(const QString &line) : s_(line) {}
    void skipBlanks() {
        while (i_ < s_.size() && (s_[i_] == u' ' || s_[i_] == u'\t')) ++i_;
    }
    bool atEnd() {
        skipBlanks();
        return i_ >= s_.size();
    }
    bool peek(QChar c) {
        skipBlanks();
        return i_ < s_.size() && s_[i_] == c;
    }
    QString word() {
        skipBlanks();
        const qsizetype b = i_;
        while (i_ < s_.size() && s_[i_] != u' ' && s_[i_] != u'\t') ++i_;
        return s_.mid(b, i_ - b);
    }
    std::optional<QString> quoted() {
        if (!peek(u'"')) return std::nullopt;
        QString out;
        for (++i_; i_ < s_.size(); ++i_) {
            const QChar c = s_[i_];
            if (c == u'"') {
                ++i_;
                return out;
            }
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (++i_ >= s_.size()) return std::nullopt;
            switch (s_[i_].unicode()) {
            case u'\\':
                out += u'\\';
                break;
            case u'"':
                out += u'"';
                break;
            case u'n':
                out += u'\n';
                break;
            case u'r':
                out += u'\r';
                break;
            case u't':
                out += u'\t';
                break;
            case u'0':
                out += QChar(0);
                break;
            case u'u': {
                const std::optional<uint> code = hexNumber(QStringView(s_).mid(i_ + 1, 4));
                if (!code || i_ + 4 >= s_.size()) return std::nullopt;
                out += QChar(char16_t(*code));
                i_ += 4;
                break;
            }
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

private:
    const QString &s_;
    qsizetype i_ = 0;
};

std::optional<Value> parseData(Cursor &c, Type type) {
    Value v;
    v.type = type;
    switch (type) {
    case Type::Sz:
    case Type::ExpandSz: {
        const std::optional<QString> text = c.quoted();
        if (!text) return std::nullopt;
        v.text = *text;
        break;
    }
    case Type::MultiSz: {
        QStringList parts;
        while (!c.atEnd()) {
            const std::optional<QString> part = c.quoted();
            if (!part) return std::nullopt;
            parts.append(*part);
        }
        v.text = parts.join(QChar(0));
        break;
    }
    case Type::Dword: {
        const QString w = c.word();
        bool ok = false;
        std::optional<uint> d;
        if (w.startsWith(QLatin1String("0x")))
            d = hexNumber(QStringView(w).mid(2));
        else if (const uint dec = w.toUInt(&ok, 10); ok && !w.startsWith(u'+'))
            d = dec;
        if (!d) return std::nullopt;
        v.bytes = dwordBytes(*d);
        break;
    }
    case Type::Binary:
        while (!c.atEnd()) {
            const QString pair = c.word();
            const std::optional<uint> b = hexNumber(pair);
            if (pair.size() != 2 || !b) return std::nullopt;
            v.bytes.append(char(*b));
        }
        break;
    }
    if (!c.atEnd()) return std::nullopt;
    return v;
}

// One value line: "@" or a quoted name, the type, the data.
bool parseValueLine(const QString &line, Key &key) {
    Cursor c(line);
    QString name;
    if (c.peek(u'@')) {
        c.word();
    } else {
        const std::optional<QString> n = c.quoted();
        if (!n || n->isEmpty()) return false;
        name = *n;
    }
    const QString typeWord = c.word();
    for (const TypeName &t : kTypeNames) {
        if (typeWord != QLatin1String(t.word)) continue;
        std::optional<Value> v = parseData(c, t.type);
        if (!v) return false;
        if (Value *old = key.value(name))
            *old = std::move(*v);
        else
            key.values.emplace_back(name, std::move(*v));
        return true;
    }
    return false;
}

void writeValue(QString &out, const QString &name, const Value &v) {
    out += QStringLiteral("  ");
    out += name.isEmpty() ? QStringLiteral("@") : quote(name);
    for (const TypeName &t : kTypeNames)
        if (t.type == v.type) (out += u' ') += QLatin1String(t.word);
    switch (v.type) {
    case Type::Sz:
    case Type::ExpandSz:
        out += u' ' + quote(v.text);
        break;
    case Type::MultiSz:
        if (!v.text.isEmpty())
            for (const QString &part : v.text.split(QChar(0))) out += u' ' + quote(part);
        break;
    case Type::Dword:
        out += u' ' + QString::number(dwordOf(v.bytes));
        break;
    case Type::Binary:
        for (char b : v.bytes) out += QStringLiteral(" %1").arg(quint8(b), 2, 16, QLatin1Char('0'));
        break;
    }
    out += u'\n';
}

void writeKey(QString &out, const Key &key, const QString &path, bool isRoot) {
    if (!key.values.empty() || (key.subKeys.empty() && !isRoot)) {
        out += isRoot ? QStringLiteral("key\n") : QStringLiteral("key ") + path + u'\n';
        for (const auto &[name, value] : key.values) writeValue(out, name, value);
    }
    std::vector<const Key *> order;
    for (const Key &k : key.subKeys) order.push_back(&k);
    std::stable_sort(order.begin(), order.end(), [](const Key *a, const Key *b) {
        return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
    });
    for (const Key *k : order) writeKey(out, *k, isRoot ? k->name : path + u'\\' + k->name, false);
}

} // namespace

Key *Key::subKey(const QString &n) {
    for (Key &k : subKeys)
        if (sameName(k.name, n)) return &k;
    return nullptr;
}

const Key *Key::subKey(const QString &n) const {
    return const_cast<Key *>(this)->subKey(n);
}

Key &Key::createSubKey(const QString &n) {
    if (Key *k = subKey(n)) return *k;
    subKeys.push_back(Key{n, {}, {}});
    return subKeys.back();
}

Value *Key::value(const QString &n) {
    for (auto &[valueName, v] : values)
        if (sameName(valueName, n)) return &v;
    return nullptr;
}

const Value *Key::value(const QString &n) const {
    return const_cast<Key *>(this)->value(n);
}

QStringList SplitPath(const QString &path) {
    return path.split(u'\\', Qt::SkipEmptyParts);
}

bool IsStorableKeyName(const QString &name) {
    if (name.isEmpty()) return false;
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

Key *Find(Key &root, const QStringList &path) {
    Key *k = &root;
    for (const QString &n : path)
        if (!(k = k->subKey(n))) return nullptr;
    return k;
}

const Key *Find(const Key &root, const QStringList &path) {
    return Find(const_cast<Key &>(root), path);
}

Key &Create(Key &root, const QStringList &path) {
    Key *k = &root;
    for (const QString &n : path) k = &k->createSubKey(n);
    return *k;
}

QByteArray Serialize(const Key &root) {
    QString out = QLatin1String(kHeader) + u'\n';
    writeKey(out, root, QString(), true);
    return out.toUtf8();
}

std::optional<Key> Parse(const QByteArray &text) {
    Key root;
    Key *current = nullptr;
    bool seenHeader = false;
    const QString all = QString::fromUtf8(text);
    for (QStringView view : QStringView(all).split(u'\n')) {
        if (view.endsWith(u'\r')) view.chop(1);
        const QString line = view.toString();
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u'#')) continue;
        if (!seenHeader) {
            if (t != QLatin1String(kHeader)) return std::nullopt;
            seenHeader = true;
        } else if (line == QLatin1String("key") || line.startsWith(QLatin1String("key "))) {
            const QStringList path = SplitPath(line.mid(4));
            if (!std::all_of(path.begin(), path.end(), IsStorableKeyName)) return std::nullopt;
            current = &Create(root, path);
        } else if (!current || !parseValueLine(line, *current)) {
            return std::nullopt;
        }
    }
    return root;
}

} // namespace reg::detail

namespace reg {

std::optional<std::pair<QString, Value>> ParseValueText(const QString &line) {
    detail::Key key;
    if (!detail::parseValueLine(line, key) || key.values.size() != 1) return std::nullopt;
    return std::move(key.values.front());
}

} // namespace reg
