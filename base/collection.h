#pragma once
// An ordered collection with optional case-insensitive unique keys and 1-based positions,
// as the language's Collection. Duplicate key -> DuplicateKeyError (a vb::Error with number
// 457); missing key or index, or both before and after given -> InvalidCallError.
#include "base/errors.h"
#include <QSet>
#include <QString>
#include <vector>

namespace vb {

template <class T> class Collection {
public:
    int Count() const { return int(items_.size()); }
    // Adds at the end, or before/after a 1-based position (0 = not given). An empty key means
    // the item has none.
    void Add(const T &value, const QString &key = QString(), int before = 0, int after = 0);
    bool Exists(const QString &key) const { return !key.isEmpty() && keys_.contains(Fold(key)); }
    const T &Item(int index) const; // 1-based
    const T &Item(const QString &key) const;
    T &Item(int index);
    T &Item(const QString &key);
    QString KeyAt(int index) const; // 1-based; "" when the item has no key
    void Remove(int index);
    void Remove(const QString &key);
    void Clear() {
        items_.clear();
        keys_.clear();
    }

private:
    struct Entry {
        QString key;
        T value;
    };
    int find(const QString &key) const {
        if (!Exists(key)) return -1;
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].key.compare(key, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    }
    // Keys folded as the case-insensitive comparison folds them, so key checks stay fast in
    // long collections.
    static QString Fold(const QString &key) {
        QString out;
        out.reserve(key.size());
        for (const char32_t c : key.toUcs4()) out.append(QChar::fromUcs4(QChar::toCaseFolded(c)));
        return out;
    }
    std::vector<Entry> items_;
    QSet<QString> keys_;
};

} // namespace vb

#include "base/collection_impl.h"
