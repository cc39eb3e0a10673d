#pragma once
// ATTRIB_HISTORY: ties its owner (a part of the model kept apart) to a history stream of its
// own. The attribute object owns the stream; after a merge several own one, so streams carry a
// use count, and a stream merged into another lives until that one goes. Backup copies name the
// stream too (their contents may come back by a roll) but own nothing.

#include "kernel/kerndata/attrib/attrib.h"

class HISTORY_STREAM;

ENTITY_DECLARATIONS(ATTRIB_HISTORY, 2)

class ATTRIB_HISTORY : public ATTRIB {
    HISTORY_STREAM *stream_;

    ENTITY_FUNCTIONS(ATTRIB_HISTORY)

public:
    // Owns the stream, and names itself the stream's attribute when it has none (so that a save
    // with history ties them again on restore).
    explicit ATTRIB_HISTORY(ENTITY *owner = nullptr, HISTORY_STREAM *stream = nullptr);
    // Copy the pointer, not the ownership.
    ATTRIB_HISTORY(ATTRIB_HISTORY const &other) = default;
    ATTRIB_HISTORY &operator=(ATTRIB_HISTORY const &other) = default;

    HISTORY_STREAM *stream() const { return stream_; }
    // Stores the stream without backup and owns it (the history reader).
    void setStream(HISTORY_STREAM *s);

    void lose() override { ATTRIB::lose(); }
    // With flag 1 (this owner goes away): takes the other entity's stream, into which its own
    // is merged.
    void merge_owner(ENTITY *other, int deleting_owner) override;

protected:
    // Gives up the stream it owns; the last use deletes it.
    ~ATTRIB_HISTORY() override;
    void fixup_copy(ENTITY *copy) const;
};

// The uses of a stream: the history attribute objects owning it and the streams it was merged
// into (0 for a stream nothing owns).
int history_stream_uses(HISTORY_STREAM const *s);
