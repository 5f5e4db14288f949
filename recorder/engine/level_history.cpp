#include "recorder/engine/level_history.h"

namespace engine {

void LevelHistoryList::Add(std::int32_t level) {
    if (count_ == Capacity) {
        first_ = (first_ + 1) % Capacity;
        --count_;
    }
    items_[(first_ + count_) % Capacity] = level;
    ++count_;
    ++appended_;
}

bool LevelHistoryList::ReplaceNewest(std::int32_t value) {
    if (count_ == 0) return false;
    items_[(first_ + count_ - 1) % Capacity] = value;
    return true;
}

bool LevelHistoryList::NegateNewest() {
    if (count_ == 0) return false;
    return ReplaceNewest(-Newest());
}

std::vector<std::int32_t> LevelHistoryList::Values() const {
    std::vector<std::int32_t> v;
    v.reserve(count_);
    for (int i = 0; i < count_; ++i) v.push_back(Item(i));
    return v;
}

} // namespace engine
