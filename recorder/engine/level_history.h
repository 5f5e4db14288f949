#pragma once
// LevelHistory: the levels of the last 200 buffers (10 s), oldest first. Each measured buffer
// adds Max(peak left, peak right); others turn the newest entry into a marker (negative
// values: a negated level where a song file opens, -1 where it closes, -2 at a media-data
// change). Markers replace the newest entry, never add one, so there are never more than 200.
#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class LevelHistoryList {
public:
    static constexpr int Capacity = 200;

    // Adds a level; when the list holds exactly 200 entries the oldest goes first.
    void Add(std::int32_t level);
    int Count() const { return count_; }
    // Entry i, 0 = oldest. i must be below Count().
    std::int32_t Item(int i) const { return items_[(first_ + i) % Capacity]; }
    std::int32_t Newest() const { return Item(count_ - 1); }
    // Replaces the newest entry; false (nothing changed) when the list is empty.
    bool ReplaceNewest(std::int32_t value);
    // The start marker: the newest entry negated.
    bool NegateNewest();
    void Clear() { first_ = count_ = 0; }
    // Levels added since the list was made (markers do not count): tells a reader how many
    // arrived since it last looked.
    std::uint64_t Appended() const { return appended_; }
    std::vector<std::int32_t> Values() const;

private:
    std::array<std::int32_t, Capacity> items_{};
    int first_ = 0;
    int count_ = 0;
    std::uint64_t appended_ = 0;
};

} // namespace engine
