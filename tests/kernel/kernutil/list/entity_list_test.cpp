#include "kernel/kernutil/list/entity_list.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kernutil/list/list_test_support.h"

namespace {

using namespace list_test;

class EntityList : public Lists {};

ENTITY *ent(int i) { return static_cast<ENTITY *>(item(i)); }

// What a trace of list l caught, stopped, with l named L and headers masked.
std::string masked_trace(trace_capture &trace, ENTITY_LIST const &l) {
    trace.stop();
    std::string text = trace.text();
    replace_all(text, pointer_text(&l), "L");
    return mask_headers(text);
}

TEST_F(EntityList, TheCoreBehindEntities) {
    ENTITY_LIST l;
    EXPECT_EQ(l.add(ent(0)), 0);
    EXPECT_EQ(l.add(ent(1)), 1);
    EXPECT_EQ(l.add(ent(0)), 0);
    EXPECT_EQ(l.add(nullptr), -1);
    EXPECT_EQ(l.count(), 2);
    EXPECT_EQ(l.lookup(ent(1)), 1);
    EXPECT_EQ(l.lookup(ent(2)), -1);
    EXPECT_EQ(l.remove(ent(0)), 0);
    EXPECT_EQ(l[0], LIST_ENTRY_DELETED);
    EXPECT_EQ(l.iteration_count(), 1);
    l.init();
    EXPECT_EQ(l.next(), ent(1));
    EXPECT_EQ(l.next(), nullptr);
}

TEST_F(EntityList, LookupWithFlagAdds) {
    ENTITY_LIST l;
    EXPECT_EQ(l.lookup(ent(5), 0), -1);
    EXPECT_EQ(l.count(), 0);
    EXPECT_EQ(l.lookup(ent(5), 1), 0);
    EXPECT_EQ(l.lookup(ent(6), 1), 1);
    EXPECT_EQ(l.lookup(ent(5), 0), 0);
    EXPECT_EQ(l.lookup(ent(5), 1), 0);
    EXPECT_EQ(l.count(), 2);
}

TEST_F(EntityList, RemoveByIndex) {
    ENTITY_LIST l;
    EXPECT_EQ(l.remove(0), -1);  // no storage
    for (int i = 0; i < 4; ++i)
        l.add(ent(i));
    struct {
        int index, result;
    } const cases[] = {{-1, -1}, {4, -1}, {100, -1}, {2, 2}, {0, 0}, {2, 2}};
    for (auto const &c : cases)
        EXPECT_EQ(l.remove(c.index), c.result) << c.index;
    EXPECT_EQ(l.count(), 4);
    EXPECT_EQ(l.iteration_count(), 2);
    EXPECT_EQ(l.lookup(ent(2)), -1);
    EXPECT_EQ(l.lookup(ent(0)), -1);
    EXPECT_EQ(l[2], LIST_ENTRY_DELETED);
    EXPECT_EQ(l.add(ent(2)), 4);
}

TEST_F(EntityList, RemoveByIndexLeavesTheCursor) {
    ENTITY_LIST l;
    for (int i = 0; i < 5; ++i)
        l.add(ent(i));
    l.init();
    EXPECT_EQ(l.next(), ent(0));
    EXPECT_EQ(l.next(), ent(1));
    EXPECT_EQ(l.remove(3), 3);
    EXPECT_EQ(l.remove(0), 0);
    EXPECT_EQ(l.next(), ent(2));
    EXPECT_EQ(l.next(), ent(4));
    EXPECT_EQ(l.next(), nullptr);
}

TEST_F(EntityList, NestedIterationsWithTheirOwnCursors) {
    ENTITY_LIST l;
    for (int i = 0; i < 6; ++i)
        l.add(ent(i));
    l.remove(ent(2));
    std::vector<ENTITY *> const live{ent(0), ent(1), ent(3), ent(4), ent(5)};

    // The list's own cursor stands after ent(0) throughout.
    l.init();
    ASSERT_EQ(l.next(), ent(0));

    int outer_index = -1;
    void *outer_entry = nullptr;
    std::vector<ENTITY *> outer;
    while (ENTITY *e = l.next_from(outer_index, outer_entry)) {
        outer.push_back(e);
        int inner_index = -1;
        void *inner_entry = nullptr;
        std::vector<ENTITY *> inner;
        while (ENTITY *f = l.next_from(inner_index, inner_entry))
            inner.push_back(f);
        EXPECT_EQ(inner, live);
        EXPECT_EQ(l.next_from(inner_index, inner_entry), nullptr);
    }
    EXPECT_EQ(outer, live);
    EXPECT_EQ(l.next(), ent(1));

    ENTITY_LIST empty;
    int index = -1;
    void *entry = nullptr;
    EXPECT_EQ(empty.next_from(index, entry), nullptr);
}

TEST_F(EntityList, TheNullListAnswersMinusOne) {
    ENTITY_LIST &none = NULL_REF;
    EXPECT_TRUE(is_null_ref(none));
    EXPECT_FALSE(is_null_ref(ENTITY_LIST()));
    EXPECT_EQ(none.add(ent(1)), -1);
    EXPECT_EQ(none.lookup(ent(1), 1), -1);
    EXPECT_EQ(none.lookup(ent(1)), -1);
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.remove(0), -1);
    EXPECT_EQ(none[0], nullptr);
    EXPECT_EQ(headers_made(), 0);
}

TEST_F(EntityList, TracesComeBeforeTheCore) {
    // Traces name the entity's type, so this one must be a real entity.
    logging_off_scope quiet;
    TEST_ENT *e = new TEST_ENT(3);
    std::string T = e->type_name();
    std::string E = pointer_text(e), N = pointer_text(nullptr);
    std::string traced;
    {
        ENTITY_LIST l;
        std::string L = pointer_text(&l);
        trace_capture trace;
        l.add(nullptr);
        l.add(e);
        l.remove(0);
        l.lookup(e, 1);
        l.remove(e);
        l.remove(e);
        trace.stop();
        traced = trace.text();
        replace_all(traced, "entity list " + L, "entity list L");
        replace_all(traced, "ENTITY_LIST " + L, "ENTITY_LIST L");
        replace_all(traced, "in void list " + L, "in void list L");
    }
    EXPECT_EQ(mask_headers(traced),
              "Add entity " + N + " to entity list L"
              "Initialise void list H"
              "Add " + T + " " + E + " to entity list L"
              "Add item " + E + " to void list H\tadded 0\n"
              "Delete ENTITY[0] from ENTITY_LIST L"
              "Delete item 0  from void list H\tfound 0\n"
              "Lookup " + T + " " + E + " in void list L"
              "Add " + T + " " + E + " to entity list L"
              "Add item " + E + " to void list H\tadded 1\n"
              "Delete " + T + " " + E + " from ENTITY_LIST L"
              "Delete item " + E + " from void list H\tfound 1\n"
              "Delete " + T + " " + E + " from ENTITY_LIST L"
              "Delete item " + E + " from void list H\tnot found\n");
    e->lose();
}

// A list that defers its chains answers as one that does not, and whenever its chains are
// needed (a removal, found or not) they hold as many tables as the other's: the same additions
// and removals, run on each, with pointers close enough to split chains often.
TEST_F(EntityList, DeferredChainsComeOutAsPlacedAtOnce) {
    struct outcome {
        std::vector<int> answers, tables;
    };
    auto run = [this](bool defer) {
        outcome o;
        ENTITY_LIST l;
        std::mt19937 gen(11);
        for (int i = 0; i < 100; ++i)
            o.answers.push_back(l.add(static_cast<ENTITY *>(item(i, 8))));
        if (defer)
            l.defer_chains();
        for (int step = 0; step < 30000; ++step) {
            ENTITY *p = static_cast<ENTITY *>(item((int)(gen() % 20000), 8));
            unsigned const what = gen() % 16;
            if (what < 10) {
                o.answers.push_back(l.add(p));
            } else if (what < 14) {
                o.answers.push_back(l.lookup(p));
            } else {
                o.answers.push_back(what == 14 ? l.remove(p) : l.remove((int)(gen() % (unsigned)(l.count() + 2))));
                o.tables.push_back(tables_made());
            }
        }
        for (int i = 0; i < l.count(); ++i)
            o.answers.push_back(l[i] == LIST_ENTRY_DELETED ? -2 : l.lookup(l[i]));
        l.remove(static_cast<ENTITY *>(item(100000, 8)));
        o.tables.push_back(tables_made());
        return o;
    };
    outcome const placed = run(false), deferred = run(true);
    EXPECT_EQ(deferred.answers, placed.answers);
    EXPECT_EQ(deferred.tables, placed.tables);
    EXPECT_GT(placed.tables.back(), 0);
}

// Additions alone leave the chains unmade; the first removal makes them as they would be.
TEST_F(EntityList, DeferredChainsWaitForARemoval) {
    ENTITY_LIST placed, deferred;
    placed.add(ent(0));
    deferred.add(ent(0));
    deferred.defer_chains();
    for (int i = 1; i < 2000; ++i)
        placed.add(static_cast<ENTITY *>(item(i, 8)));
    int const tables = tables_made();
    ASSERT_GT(tables, 0);
    for (int i = 1; i < 2000; ++i)
        ASSERT_EQ(deferred.add(static_cast<ENTITY *>(item(i, 8))), i);
    EXPECT_LT(tables_made(), 2 * tables);
    EXPECT_EQ(deferred.lookup(static_cast<ENTITY *>(item(1999, 8))), 1999);
    EXPECT_EQ(deferred.remove(static_cast<ENTITY *>(item(100000, 8))), -1);
    EXPECT_EQ(tables_made(), 2 * tables);
}

// A list emptied by reset answers as a new one, whatever it held: rounds of random additions,
// lookups and removals (short rounds on one chain, long ones with tables and the side index),
// each on a reset list and on a fresh one, against a plain record of slots. Both make the same
// tables, and the reset list keeps one header and as many entries as it ever held at once.
TEST_F(EntityList, ResetListAnswersAsANewOne) {
    ENTITY_LIST scratch;
    std::mt19937 gen(5);
    int most = 0;
    for (int round = 0; round < 60; ++round) {
        int const length = round % 3 == 0 ? 1 + (int)(gen() % 400) : 1 + (int)(gen() % 12);
        ENTITY_LIST fresh;
        std::vector<ENTITY *> slots;  // the record: null for a removed slot
        auto expected_index = [&slots](ENTITY *p) {
            for (size_t i = 0; i < slots.size(); ++i)
                if (slots[i] == p)
                    return (int)i;
            return -1;
        };
        for (int step = 0; step < 3 * length; ++step) {
            ENTITY *p = static_cast<ENTITY *>(item((int)(gen() % (unsigned)(2 * length)), 8));
            unsigned const what = gen() % 8;
            int want = expected_index(p);
            if (what < 5) {
                if (want < 0) {
                    want = (int)slots.size();
                    slots.push_back(p);
                }
                ASSERT_EQ(fresh.add(p), want);
                ASSERT_EQ(scratch.add(p), want);
            } else if (what < 7) {
                ASSERT_EQ(fresh.lookup(p), want);
                ASSERT_EQ(scratch.lookup(p), want);
            } else {
                if (want >= 0)
                    slots[(size_t)want] = nullptr;
                ASSERT_EQ(fresh.remove(p), want);
                ASSERT_EQ(scratch.remove(p), want);
            }
        }
        ASSERT_EQ(scratch.count(), (int)slots.size());
        for (size_t i = 0; i < slots.size(); ++i)
            ASSERT_EQ(scratch[(int)i], slots[i] ? slots[i] : LIST_ENTRY_DELETED) << i;
        int const both = tables_made();
        fresh.clear();
        EXPECT_EQ(both, 2 * tables_made()) << round;
        most = (int)slots.size() > most ? (int)slots.size() : most;
        scratch.reset();
        EXPECT_EQ(scratch.count(), 0);
        EXPECT_EQ(scratch.lookup(slots[0] ? slots[0] : ent(0)), -1);
        EXPECT_EQ(tables_made(), 0);
        EXPECT_EQ(headers_made(), 1);
        EXPECT_EQ(entries_made(), most) << round;
    }
    scratch.clear();
}

// Traced, a reset goes and comes as a clear: the trace reads the same.
TEST_F(EntityList, TracedResetReadsAsAClear) {
    logging_off_scope quiet;
    TEST_ENT *e = new TEST_ENT(3);
    std::string traced[2];
    for (int reset : {0, 1}) {
        ENTITY_LIST l;
        l.add(e);
        trace_capture trace;
        reset ? l.reset() : l.clear();
        l.add(e);
        traced[reset] = masked_trace(trace, l);
    }
    EXPECT_EQ(traced[1], traced[0]);
    EXPECT_NE(traced[0].find("Destroying void list"), std::string::npos);
    e->lose();
}

// Reads of a short list in any order, steps along it included, answer the slot asked for; a
// read past the end answers null and leaves the cursor where it was.
TEST_F(EntityList, ShortListReadsInAnyOrder) {
    ENTITY_LIST l;
    EXPECT_EQ(l[0], nullptr);
    for (int i = 0; i < 6; ++i)
        l.add(ent(i));
    l.remove(ent(2));
    auto want = [](int i) -> ENTITY * { return i >= 6 ? nullptr : i == 2 ? (ENTITY *)LIST_ENTRY_DELETED : ent(i); };
    int const order[] = {0, 1, 2, 3, 5, 4, 9, 5, 6, 0, 3, 4, 1, 2, -1, 3};
    for (int i : order)
        EXPECT_EQ(l[i], i < 0 ? nullptr : want(i)) << i;
    l.init();
    EXPECT_EQ(l[1], ent(1));
    EXPECT_EQ(l.next(), ent(3));
}

// A scratch list kept flat answers as a plain one through rounds of random work, each round
// ended by a reset: additions (up to a dozen items, so that some rounds pass the flat array),
// reads by index in any order, steps of the list's own cursor and of outside ones, lookups,
// removals and counts; both make the same tables.
TEST_F(EntityList, FlatScratchListAnswersAsAPlainOne) {
    ENTITY_LIST flat, plain;
    flat.keep_flat();
    std::mt19937 gen(17);
    int flat_rounds = 0, other_rounds = 0;
    for (int round = 0; round < 400; ++round) {
        int const kinds = 1 + (int)(gen() % 12);
        bool const only_adds = gen() % 2 == 0;
        for (int step = 0; step < 3 * kinds; ++step) {
            ENTITY *p = static_cast<ENTITY *>(item((int)(gen() % (unsigned)kinds), 8));
            unsigned const what = only_adds ? gen() % 3 : gen() % 9;
            if (what == 0) {
                ASSERT_EQ(flat.add(p), plain.add(p));
            } else if (what == 1) {
                int const i = (int)(gen() % (unsigned)(flat.count() + 2)) - 1;
                ASSERT_EQ(flat[i], plain[i]) << i;
            } else if (what == 2) {
                ASSERT_EQ(flat.next(), plain.next());
                ASSERT_EQ(flat.count(), plain.count());
            } else if (what == 3) {
                ASSERT_EQ(flat.lookup(p), plain.lookup(p));
            } else if (what == 4) {
                ASSERT_EQ(flat.remove(p), plain.remove(p));
            } else if (what == 5) {
                int const i = (int)(gen() % (unsigned)(flat.count() + 1));
                ASSERT_EQ(flat.remove(i), plain.remove(i));
            } else if (what == 6) {
                int fi = -1, pi = -1;
                void *fe = nullptr, *pe = nullptr;
                for (;;) {
                    ENTITY *f = flat.next_from(fi, fe);
                    ASSERT_EQ(f, plain.next_from(pi, pe));
                    ASSERT_EQ(fi, pi);
                    if (f == nullptr)
                        break;
                }
            } else if (what == 7) {
                ASSERT_EQ(flat.iteration_count(), plain.iteration_count());
            } else {
                flat.init();
                plain.init();
            }
        }
        ASSERT_EQ(flat.count(), plain.count());
        for (int i = 0; i < plain.count(); ++i)
            ASSERT_EQ(flat[i], plain[i]) << i;
        ASSERT_EQ(flat.next(), plain.next());
        // Both lists make the same tables (none while flat).
        if (only_adds && plain.count() <= 8)
            ++flat_rounds;
        else
            ++other_rounds;
        EXPECT_EQ(tables_made() % 2, 0) << round;
        flat.reset();
        plain.reset();
        ASSERT_EQ(flat.count(), 0);
        ASSERT_EQ(flat[0], nullptr);
    }
    EXPECT_GT(flat_rounds, 50);
    EXPECT_GT(other_rounds, 50);
}

// Additions and reads of up to eight entities make no entries; the ninth, or a lookup, makes
// them all, and the reset list is flat again with the entries kept for later.
TEST_F(EntityList, FlatListMakesEntriesOnlyWhenItMust) {
    ENTITY_LIST l;
    l.keep_flat();
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(l.add(ent(i)), i);
    EXPECT_EQ(l.add(ent(3)), 3);
    EXPECT_EQ(l[5], ent(5));
    EXPECT_EQ(l.next(), ent(6));
    EXPECT_EQ(entries_made(), 0);
    EXPECT_EQ(l.add(ent(8)), 8);
    EXPECT_EQ(entries_made(), 9);
    EXPECT_EQ(l.next(), ent(7));
    l.reset();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(l.add(ent(10 + i)), i);
    EXPECT_EQ(entries_made(), 9);
    EXPECT_EQ(l[1], ent(11));
    EXPECT_EQ(l.lookup(ent(12)), 2);
    EXPECT_EQ(entries_made(), 9);
    EXPECT_EQ(l.next(), ent(12));
    EXPECT_EQ(l.next(), nullptr);
}

// A flat list traced from some point on traces as a plain one with the same past: the trace
// turned on after a few untraced additions, then an addition, a read, a lookup and a removal.
TEST_F(EntityList, FlatListTracesAsAPlainOne) {
    logging_off_scope quiet;
    std::vector<TEST_ENT *> ents;
    for (int i = 0; i < 6; ++i)
        ents.push_back(new TEST_ENT(i));
    std::string traced[2];
    for (int flat : {0, 1}) {
        ENTITY_LIST l;
        if (flat)
            l.keep_flat();
        for (int i = 0; i < 5; ++i)
            l.add(ents[(size_t)i]);
        EXPECT_EQ(l[3], ents[3]);
        trace_capture trace;
        l.add(ents[5]);
        EXPECT_EQ(l[4], ents[4]);
        EXPECT_EQ(l.lookup(ents[2]), 2);
        EXPECT_EQ(l.remove(ents[1]), 1);
        traced[flat] = masked_trace(trace, l);
    }
    EXPECT_EQ(traced[1], traced[0]);
    EXPECT_NE(traced[0].find("added 5"), std::string::npos);
    for (TEST_ENT *e : ents)
        e->lose();
}

TEST_F(EntityList, TypeNameOfNoEntity) { EXPECT_STREQ(entity_type_name(nullptr), "entity"); }

}  // namespace
