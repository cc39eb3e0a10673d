#pragma once
// Helpers of the history manager tests: parts of a model tied to streams of their own, a finder
// that follows the history attributes, and retiring a part so that its stream goes with it.

#include <gtest/gtest.h>

#include <initializer_list>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/zk_husk/history/attrib_history.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "kernel/zk_husk/history/stream_finder.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace history_test {

using namespace entity_test;

// Finds streams through the history attribute of an entity's top owner, or the map.
class attribute_finder : public StreamFinder {
public:
    HISTORY_STREAM *findStream(ENTITY *e) override { return findStreamFromAttribute(e); }
};

// A part: a root entity tied to a new stream.
struct part {
    TEST_ENT *root = nullptr;
    HISTORY_STREAM *stream = nullptr;
};

// Makes the part in an operation of the default stream and distributes it to its stream.
inline part make_part(int value, attribute_finder &finder) {
    part p;
    p.stream = new HISTORY_STREAM;
    operation([&] {
        p.root = new TEST_ENT(value);
        new ATTRIB_HISTORY(p.root, p.stream);
    });
    DELTA_STATE *ds = note_state();
    HISTORY_MANAGER::distributeDeltaState(ds, &finder, 1, 0);
    return p;
}

// One noted operation, distributed.
template <class F>
outcome distributed_step(F work, attribute_finder &finder, int hide = 0) {
    operation(work);
    DELTA_STATE *ds = note_state();
    return HISTORY_MANAGER::distributeDeltaState(ds, &finder, 1, hide);
}

// The bulletins of every board of a delta state.
inline int bulletins_in(DELTA_STATE const *ds) {
    int n = 0;
    for (BULLETIN_BOARD *bb = ds ? ds->bb() : nullptr; bb; bb = bb->next())
        n += bulletin_count(bb);
    return n;
}

inline int boards_in(DELTA_STATE const *ds) {
    int n = 0;
    for (BULLETIN_BOARD *bb = ds ? ds->bb() : nullptr; bb; bb = bb->next())
        ++n;
    return n;
}

// Ends parts: each loses its history attribute (recorded in the default stream, whose deletion
// then frees the attribute and its stream) and then itself, with the other entities given.
inline void retire(std::initializer_list<ENTITY *> roots, std::initializer_list<ENTITY *> others = {}) {
    for (ENTITY *r : roots)
        HISTORY_MANAGER::detach(r);
    operation([&] {
        for (ENTITY *e : others)
            e->lose();
        for (ENTITY *r : roots)
            r->lose();
    });
}

}  // namespace history_test
