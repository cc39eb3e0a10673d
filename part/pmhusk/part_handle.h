#pragma once
// part_handle: names a part by its identifier and its slot in the part registry, each 16 bits.
// Identifier 0 (the null handle among others) names the background part. A handle of a deleted
// part resolves to null, since its slot is empty or holds a part with another identifier.

#include <stdint.h>

class PART;

class part_handle {
    uint16_t id_;
    uint16_t index_;

public:
    constexpr part_handle() : id_(0), index_(0) {}
    // Each half cut to 16 bits.
    constexpr part_handle(int id, int index) : id_((uint16_t)id), index_((uint16_t)index) {}

    unsigned Id() const { return id_; }
    unsigned Index() const { return index_; }
    bool operator==(part_handle const &other) const { return id_ == other.id_ && index_ == other.index_; }

    // The background part for identifier 0; otherwise the part in slot Index when it has this
    // identifier, else null. Not owned.
    PART *Part() const;
};
