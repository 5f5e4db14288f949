#pragma once
// An ordered collection with optional case-insensitive unique keys and 1-based positions,
// as the language's Collection. Duplicate key -> DuplicateKeyError (a vb::Error with number
// 457); missing key or index, or both before and after given -> InvalidCallError.
#include "base/errors.h"
#include <QString>
#include <vector>

namespace vb {

template <class T> class Collection {
public:
    int Count() const { return int(items_.size()); }
    // Adds at the end, or before/after a 1-based position (0 = not given). An empty key means
    // the item has none.
    void Add(const T &value, const QString &key = QString(), int before = 0, int after = 0);
    bool Exists(const QString &key) const { return find(key) >= 0; }
    const T &Item(int index) const; // 1-based
    const T &Item(const QString &key) const;
    T &Item(int index);
    T &Item(const QString &key);
    QString KeyAt(int index) const; // 1-based; "" when the item has no key
    void Remove(int index);
    void Remove(const QString &key);
    void Clear() { items_.clear(); }

private:
    struct Entry {
        QString key;
        T value;
    };
    int find(const QString &key) const {
        if (key.isEmpty()) return -1;
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].key.compare(key, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    }
    std::vector<Entry> items_;
};

} // namespace vb

#include "base/collection_impl.h"
