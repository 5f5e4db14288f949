#include "platform/registry/hive.h"

#include <algorithm>

namespace reg::detail {

namespace {

const char kHeader[] = "SonvaleHive 1";

QString folded(const QString &name) {
    return name.toCaseFolded();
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

bool needsEscape(QChar c) {
    return c == u'\\' || c == u'"' || c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSurrogate();
}

// Appends s in quotes, escaped where needed.
void appendQuoted(QString &q, const QString &s) {
    q += u'"';
    if (std::none_of(s.begin(), s.end(), needsEscape)) {
        q += s;
        q += u'"';
        return;
    }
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
    explicit Cursor(QStringView line) : s_(line) {}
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
        return s_.mid(b, i_ - b).toString();
    }
    std::optional<QString> quoted() {
        if (!peek(u'"')) return std::nullopt;
        QString out;
        for (++i_; i_ < s_.size(); ++i_) {
            // Plain characters up to the next quote or backslash are taken in one piece.
            qsizetype run = i_;
            while (run < s_.size() && s_[run] != u'"' && s_[run] != u'\\') ++run;
            if (run > i_) {
                out += s_.mid(i_, run - i_);
                i_ = run;
                if (i_ >= s_.size()) break;
            }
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
                const std::optional<uint> code = hexNumber(s_.mid(i_ + 1, 4));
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
    QStringView s_;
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
bool parseValueLine(QStringView line, Key &key) {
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
        key.setValue(name, std::move(*v));
        return true;
    }
    return false;
}

void writeValue(QString &out, const QString &name, const Value &v) {
    out += QLatin1String("  ");
    if (name.isEmpty())
        out += u'@';
    else
        appendQuoted(out, name);
    for (const TypeName &t : kTypeNames)
        if (t.type == v.type) (out += u' ') += QLatin1String(t.word);
    switch (v.type) {
    case Type::Sz:
    case Type::ExpandSz:
        out += u' ';
        appendQuoted(out, v.text);
        break;
    case Type::MultiSz:
        if (!v.text.isEmpty())
            for (const QString &part : v.text.split(QChar(0))) {
                out += u' ';
                appendQuoted(out, part);
            }
        break;
    case Type::Dword:
        out += u' ';
        out += QString::number(dwordOf(v.bytes));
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

const QHash<QString, size_t> &Key::subKeyIndex() const {
    if (size_t(subKeyIndex_.size()) != subKeys.size()) {
        subKeyIndex_.clear();
        subKeyIndex_.reserve(qsizetype(subKeys.size()));
        for (size_t i = 0; i < subKeys.size(); ++i) subKeyIndex_.insert(folded(subKeys[i].name), i);
    }
    return subKeyIndex_;
}

const QHash<QString, size_t> &Key::valueIndex() const {
    if (size_t(valueIndex_.size()) != values.size()) {
        valueIndex_.clear();
        valueIndex_.reserve(qsizetype(values.size()));
        for (size_t i = 0; i < values.size(); ++i) valueIndex_.insert(folded(values[i].first), i);
    }
    return valueIndex_;
}

Key *Key::subKey(const QString &n) {
    const auto &index = subKeyIndex();
    const auto it = index.constFind(folded(n));
    return it == index.cend() ? nullptr : &subKeys[*it];
}

const Key *Key::subKey(const QString &n) const {
    return const_cast<Key *>(this)->subKey(n);
}

Key &Key::createSubKey(const QString &n) {
    if (Key *k = subKey(n)) return *k;
    Key k;
    k.name = n;
    subKeys.push_back(std::move(k));
    subKeyIndex_.insert(folded(n), subKeys.size() - 1);
    return subKeys.back();
}

Value *Key::value(const QString &n) {
    const auto &index = valueIndex();
    const auto it = index.constFind(folded(n));
    return it == index.cend() ? nullptr : &values[*it].second;
}

const Value *Key::value(const QString &n) const {
    return const_cast<Key *>(this)->value(n);
}

void Key::setValue(const QString &n, Value v) {
    if (Value *old = value(n)) {
        *old = std::move(v);
        return;
    }
    values.emplace_back(n, std::move(v));
    valueIndex_.insert(folded(n), values.size() - 1);
}

bool Key::removeValue(const QString &n) {
    const auto &index = valueIndex();
    const auto it = index.constFind(folded(n));
    if (it == index.cend()) return false;
    values.erase(values.begin() + qsizetype(*it));
    valueIndex_.clear(); // positions behind it moved; rebuilt on the next lookup
    return true;
}

bool Key::removeSubKey(const QString &n) {
    const auto &index = subKeyIndex();
    const auto it = index.constFind(folded(n));
    if (it == index.cend()) return false;
    subKeys.erase(subKeys.begin() + qsizetype(*it));
    subKeyIndex_.clear();
    return true;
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
        const QStringView line = view;
        const QStringView t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u'#')) continue;
        if (!seenHeader) {
            if (t != QLatin1String(kHeader)) return std::nullopt;
            seenHeader = true;
        } else if (line == QLatin1String("key") || line.startsWith(QLatin1String("key "))) {
            const QStringList path = SplitPath(line.mid(4).toString());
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
