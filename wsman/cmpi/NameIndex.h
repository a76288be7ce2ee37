// A table that finds named entries by name: positions into the caller's own
// array of entries, kept in one open-addressed block. No allocation per name
// and no copy of a name, so sets of hundreds of thousands of names (one
// instance of that many properties) fill and search in linear time.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace pelk {

class NameIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // The position whose name is `name`, or kNone. `nameAt(position)` gives
    // the name of the caller's entry at a position.
    template <class NameAt>
    uint32_t find(std::string_view name, const NameAt& nameAt) const
    {
        if (slots_.empty()) {
            return kNone;
        }
        const uint32_t hash = hashOf(name);
        for (size_t i = hash & mask(); slots_[i].position != kNone; i = (i + 1) & mask()) {
            if (slots_[i].hash == hash && nameAt(slots_[i].position) == name) {
                return slots_[i].position;
            }
        }
        return kNone;
    }

    // The position whose name is `name`; when there is none, records
    // `position` (the caller's next entry, to be named `name`) and returns
    // kNone. One search serves both. Throws std::bad_alloc when the table
    // cannot grow, and then records nothing.
    template <class NameAt>
    uint32_t findOrInsert(std::string_view name, uint32_t position, const NameAt& nameAt)
    {
        if ((used_ + 1) * 2 > slots_.size()) {
            grow();
        }
        const uint32_t hash = hashOf(name);
        size_t i = hash & mask();
        for (; slots_[i].position != kNone; i = (i + 1) & mask()) {
            if (slots_[i].hash == hash && nameAt(slots_[i].position) == name) {
                return slots_[i].position;
            }
        }
        slots_[i] = {position, hash};
        ++used_;
        return kNone;
    }

    // Records the entry at `position` under its name, which the table does
    // not hold yet. Throws std::bad_alloc when the table cannot grow.
    template <class NameAt>
    void insert(uint32_t position, const NameAt& nameAt)
    {
        if ((used_ + 1) * 2 > slots_.size()) {
            grow();
        }
        place({position, hashOf(nameAt(position))});
        ++used_;
    }

    // Makes room for `names` names in all without growing again. Throws
    // std::bad_alloc when it cannot.
    void reserve(size_t names)
    {
        size_t size = slots_.empty() ? 16 : slots_.size();
        while (size < names * 2) {
            size *= 2;
        }
        if (size > slots_.size()) {
            regrow(size);
        }
    }

    bool empty() const { return used_ == 0; }
    void clear()
    {
        slots_.clear();
        used_ = 0;
    }

private:
    struct Slot {
        uint32_t position = kNone;
        uint32_t hash = 0;
    };

    static uint32_t hashOf(std::string_view name)
    {
        return static_cast<uint32_t>(std::hash<std::string_view>()(name));
    }
    size_t mask() const { return slots_.size() - 1; }

    void place(Slot slot)
    {
        size_t i = slot.hash & mask();
        while (slots_[i].position != kNone) {
            i = (i + 1) & mask();
        }
        slots_[i] = slot;
    }

    // Doubles the block (at least 16 slots) and places every entry again.
    void grow() { regrow(slots_.empty() ? 16 : slots_.size() * 2); }

    void regrow(size_t size)
    {
        std::vector<Slot> old(size);
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.position != kNone) {
                place(slot);
            }
        }
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
};

}  // namespace pelk
