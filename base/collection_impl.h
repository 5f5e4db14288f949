#pragma once
// Member definitions of vb::Collection; included at the end of base/collection.h.
#include "base/collection.h"

namespace vb {

template <class T> size_t Collection<T>::probe(const QString &folded, quint32 hash, bool *found) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &s = slots_[i];
        if (s.index < 0 || (s.hash == hash && Fold(items_[size_t(s.index)].key) == folded)) {
            *found = s.index >= 0;
            return i;
        }
    }
}

template <class T> int Collection<T>::find(const QString &key) const {
    if (key.isEmpty() || keyed_ == 0) return -1;
    const QString folded = Fold(key);
    bool found = false;
    const size_t at = probe(folded, HashOf(folded), &found);
    return found ? slots_[at].index : -1;
}

template <class T> void Collection<T>::rebuild(size_t keys) {
    size_t size = 8;
    while (size < 2 * keys) size *= 2;
    slots_.assign(size, Slot{});
    const size_t mask = size - 1;
    for (size_t n = 0; n < items_.size(); ++n) {
        if (items_[n].key.isEmpty()) continue;
        size_t i = items_[n].hash & mask;
        while (slots_[i].index >= 0) i = (i + 1) & mask;
        slots_[i] = Slot{items_[n].hash, qint32(n)};
    }
}

template <class T> void Collection<T>::Reserve(int n) {
    if (n <= 0) return;
    items_.reserve(size_t(n));
    if (2 * size_t(n) > slots_.size()) rebuild(size_t(n));
}

template <class T> void Collection<T>::Add(const T &value, const QString &key, int before, int after) {
    if (before != 0 && after != 0) throw InvalidCallError();
    if (Exists(key)) throw DuplicateKeyError();
    size_t pos = items_.size();
    if (before != 0) {
        if (before < 1 || before > Count()) throw InvalidCallError();
        pos = size_t(before - 1);
    } else if (after != 0) {
        if (after < 1 || after > Count()) throw InvalidCallError();
        pos = size_t(after);
    }
    const quint32 hash = key.isEmpty() ? 0 : HashOf(Fold(key));
    items_.insert(items_.begin() + std::ptrdiff_t(pos), Entry{key, value, hash});
    if (!key.isEmpty()) ++keyed_;
    // Items after pos moved: their positions in the index are indexed again.
    if (pos + 1 < items_.size() || 2 * keyed_ > slots_.size()) {
        rebuild(keyed_);
    } else if (!key.isEmpty()) {
        bool found = false;
        slots_[probe(Fold(key), hash, &found)] = Slot{hash, qint32(pos)};
    }
}

template <class T> bool Collection<T>::AddNew(const T &value, const QString &key) {
    if (key.isEmpty()) {
        items_.push_back(Entry{key, value, 0});
        return true;
    }
    if (2 * (keyed_ + 1) > slots_.size()) rebuild(keyed_ + 1);
    const QString folded = Fold(key);
    const quint32 hash = HashOf(folded);
    bool found = false;
    const size_t at = probe(folded, hash, &found);
    if (found) return false;
    slots_[at] = Slot{hash, qint32(items_.size())};
    items_.push_back(Entry{key, value, hash});
    ++keyed_;
    return true;
}

template <class T> const T &Collection<T>::Item(int index) const {
    if (index < 1 || index > Count()) throw InvalidCallError();
    return items_[size_t(index - 1)].value;
}

template <class T> const T &Collection<T>::Item(const QString &key) const {
    const int i = find(key);
    if (i < 0) throw InvalidCallError();
    return items_[size_t(i)].value;
}

template <class T> T &Collection<T>::Item(int index) {
    return const_cast<T &>(static_cast<const Collection &>(*this).Item(index));
}

template <class T> T &Collection<T>::Item(const QString &key) {
    return const_cast<T &>(static_cast<const Collection &>(*this).Item(key));
}

template <class T> QString Collection<T>::KeyAt(int index) const {
    if (index < 1 || index > Count()) throw InvalidCallError();
    return items_[size_t(index - 1)].key;
}

template <class T> void Collection<T>::Remove(int index) {
    if (index < 1 || index > Count()) throw InvalidCallError();
    if (!items_[size_t(index - 1)].key.isEmpty()) --keyed_;
    items_.erase(items_.begin() + (index - 1));
    rebuild(keyed_); // the positions after it moved
}

template <class T> void Collection<T>::Remove(const QString &key) {
    const int i = find(key);
    if (i < 0) throw InvalidCallError();
    Remove(i + 1);
}

} // namespace vb
