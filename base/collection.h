#pragma once
// An ordered collection with optional case-insensitive unique keys and 1-based positions,
// as the language's Collection. Duplicate key -> DuplicateKeyError (a vb::Error with number
// 457); missing key or index, or both before and after given -> InvalidCallError.
#include "base/errors.h"
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <vector>

namespace vb {

template <class T> class Collection {
public:
    int Count() const { return int(items_.size()); }
    // Adds at the end, or before/after a 1-based position (0 = not given). An empty key means
    // the item has none.
    void Add(const T &value, const QString &key = QString(), int before = 0, int after = 0);
    // Adds at the end unless key (not empty) is present already; false then. One lookup.
    bool AddNew(const T &value, const QString &key);
    bool Exists(const QString &key) const { return find(key) >= 0; }
    const T &Item(int index) const; // 1-based
    const T &Item(const QString &key) const;
    T &Item(int index);
    T &Item(const QString &key);
    QString KeyAt(int index) const; // 1-based; "" when the item has no key
    void Remove(int index);
    void Remove(const QString &key);
    // Room for n items, so that filling a long collection never rebuilds its key index.
    void Reserve(int n);
    void Clear() {
        items_.clear();
        slots_.clear();
        keyed_ = 0;
    }

private:
    struct Entry {
        QString key;
        T value;
        quint32 hash = 0; // of the folded key
    };
    // The key index: open addressing over the keyed items, each slot the hash of the folded
    // key and the item's position. A lookup compares hashes and reads a key's text only when
    // they agree, so long collections stay fast to fill and to search.
    struct Slot {
        quint32 hash = 0;
        qint32 index = -1; // -1: empty
    };
    // Keys folded as the case-insensitive comparison folds them.
    static QString Fold(const QString &key) {
        bool ascii = true;
        for (const QChar c : key)
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii) return key.toLower(); // the same as folding there, and much faster
        QList<uint> codes = key.toUcs4();
        for (uint &c : codes) c = QChar::toCaseFolded(c);
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData()), codes.size());
    }
    static quint32 HashOf(const QString &folded) {
        const size_t h = qHash(folded, QHashSeed::globalSeed());
        return quint32(h ^ (quint64(h) >> 32));
    }
    // The slot that holds the folded key, or the empty slot where it would go; slots_ is
    // never empty here.
    size_t probe(const QString &folded, quint32 hash, bool *found) const;
    // The item position of key, -1 when there is none.
    int find(const QString &key) const;
    // Makes room for n keys (capacity 0 = as the item count needs) and indexes every item again.
    void rebuild(size_t keys);
    std::vector<Entry> items_;
    std::vector<Slot> slots_; // a power of two in size, at most half used; or empty
    size_t keyed_ = 0;
};

} // namespace vb

#include "base/collection_impl.h"
