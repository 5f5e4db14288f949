#pragma once
// Member definitions of vb::Collection; included at the end of base/collection.h.
#include "base/collection.h"

namespace vb {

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
    items_.insert(items_.begin() + std::ptrdiff_t(pos), Entry{key, value});
    if (!key.isEmpty()) keys_.insert(Fold(key));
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
    const QString &key = items_[size_t(index - 1)].key;
    if (!key.isEmpty()) keys_.remove(Fold(key));
    items_.erase(items_.begin() + (index - 1));
}

template <class T> void Collection<T>::Remove(const QString &key) {
    const int i = find(key);
    if (i < 0) throw InvalidCallError();
    keys_.remove(Fold(items_[size_t(i)].key));
    items_.erase(items_.begin() + i);
}

} // namespace vb
