// The INI reader and writer: a file of the input's first field, then writes, deletes and
// reads of names and values from the rest. Every change must read back as asked and leave
// every other entry's value as it was.
#include "fuzz/fuzz_input.h"
#include "platform/ini/ini.h"
#include "platform/ini/ini_document.h"

#include <QMap>
#include <QtGlobal>

namespace {

using ini::detail::TrimBlanks;

// Section name (case-folded) -> key name (case-folded) -> what GetString gives. Only the
// first section and key of each name count: they are the ones a read finds.
using Entries = QMap<QString, QMap<QString, QString>>;

const QString kMissing = QStringLiteral("\x01missing");

// A section without entries reads like no section at all.
Entries withoutEmpty(Entries e) {
    e.removeIf([](const auto &section) { return section.value().isEmpty(); });
    return e;
}

Entries readAll(const QString &file) {
    Entries all;
    QStringList sections = ini::SectionNames(file);
    sections.prepend(QString());
    for (const QString &s : sections) {
        const QString sKey = s.toCaseFolded();
        if (all.contains(sKey)) continue;
        QMap<QString, QString> &keys = all[sKey];
        for (const QString &k : ini::KeyNames(file, s))
            if (!keys.contains(k.toCaseFolded()))
                keys[k.toCaseFolded()] = ini::GetString(file, s, k, kMissing);
    }
    return withoutEmpty(all);
}

QString describe(const Entries &e) {
    QStringList out;
    for (auto s = e.begin(); s != e.end(); ++s)
        for (auto k = s->begin(); k != s->end(); ++k)
            out << QStringLiteral("[%1] %2=%3").arg(s.key(), k.key(), *k);
    return out.join(u'\n');
}

QString stripQuotes(const QString &v) {
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

// What a read gives after a write of value: its first line, blanks trimmed, quotes removed.
QString expectedValue(const QString &value) {
    qsizetype cut = 0;
    while (cut < value.size() && value[cut] != u'\r' && value[cut] != u'\n') ++cut;
    return stripQuotes(TrimBlanks(value.left(cut)));
}

void checkFitted(const QStringList &names, int size) {
    qsizetype used = 1;
    for (const QString &n : names) used += n.size() + 1;
    FUZZ_CHECK(names.isEmpty() || used <= qMax(size, 1), QStringLiteral("size %1").arg(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 16384) return -1;
    fuzz::Fields in(data, size);
    const QString file = fuzz::ScratchFile(QStringLiteral("fuzz.ini"), in.bytes());
    Entries before = readAll(file);
    while (!in.atEnd()) {
        const int op = in.choice() % 4;
        const QString section = in.text();
        const QString key = in.text();
        const QString sKey = TrimBlanks(section).toCaseFolded();
        const QString kKey = TrimBlanks(key).toCaseFolded();
        Entries expected = before;
        switch (op) {
        case 0: {
            const QString value = in.text();
            if (ini::WriteString(file, section, key, value)) expected[sKey][kKey] = expectedValue(value);
            break;
        }
        case 1:
            FUZZ_CHECK(ini::DeleteKey(file, section, key));
            if (expected.contains(sKey)) expected[sKey].remove(kKey);
            break;
        case 2:
            FUZZ_CHECK(ini::DeleteSection(file, section));
            expected.remove(sKey);
            break;
        case 3: {
            // The reads that take a caller's buffer size.
            const int bufferSize = in.choice();
            const QString got = ini::GetString(file, section, key, key, bufferSize);
            FUZZ_CHECK(got.size() < qMax(bufferSize, 1));
            checkFitted(ini::SectionNames(file, bufferSize), bufferSize);
            checkFitted(ini::KeyNames(file, section, bufferSize), bufferSize);
            ini::GetInt(file, section, key, 7);
            break;
        }
        }
        expected = withoutEmpty(expected);
        const Entries after = readAll(file);
        FUZZ_CHECK(after == expected, QStringLiteral("op %1 [%2] %3\nexpected:\n%4\ngot:\n%5")
                                          .arg(op)
                                          .arg(section, key, describe(expected), describe(after)));
        before = after;
    }
    return 0;
}
