/*
 * Exercises linked lists whose objects carry their own next and prev links, together with the
 * cursor that a list keeps. head, tail, next and prev return an object and also move the cursor,
 * while add_after, add_before and del work relative to it. The table cases each run on a freshly
 * built list and are judged by walk, which reads the list in both directions. The
 * reference-counted list is checked for counts that stop at zero and for a sweep that frees the
 * objects with no references.
 */
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "intersct/interface/tk_list.h"

namespace {

// The objects from head to tail, checked against the links walked back from the tail.
std::vector<tk_list_object *> walk(tk_list &l) {
    std::vector<tk_list_object *> forward, back;
    // head, next, tail and prev move the list's own cursor, so it is saved here and put back after
    // both walks.
    tk_list_object *const keep = l.get_current();
    for (tk_list_object *o = l.head(); o; o = l.next())
        forward.push_back(o);
    // Inserting at the front turns the tail-to-head walk into head-to-tail order, so the two
    // vectors compare directly.
    for (tk_list_object *o = l.tail(); o; o = l.prev())
        back.insert(back.begin(), o);
    l.set_current(keep);
    EXPECT_EQ(forward, back) << "the prev links disagree with the next links";
    EXPECT_EQ((int)forward.size(), l.count());
    return forward;
}

TEST(TkList, CursorStopsAtTheEnds) {
    tk_list l;
    tk_list_object a, b;
    l.add_tail(&a);
    l.add_tail(&b);
    EXPECT_EQ(l.tail(), &b);
    // Stepping past the tail leaves the cursor null, not on b, so neither next nor prev can get
    // back into the list.
    EXPECT_EQ(l.next(), nullptr);
    EXPECT_EQ(l.get_current(), nullptr);
    EXPECT_EQ(l.next(), nullptr);
    EXPECT_EQ(l.prev(), nullptr) << "no cursor until head or tail";
    EXPECT_EQ(l.head(), &a);
    EXPECT_EQ(l.next(), &b);
    EXPECT_EQ(l.prev(), &a);
    EXPECT_EQ(l.prev(), nullptr);
    EXPECT_EQ(l.prev(), nullptr);
    EXPECT_EQ(l.tail(), &b);
}

TEST(TkList, AddingAndRemoving) {
    tk_list_object o[4];
    using objects = std::vector<tk_list_object *>;
    struct Case {
        char const *what;
        // A plain function pointer accepts lambdas without captures, so a case reaches the objects
        // through its second parameter, which is the array o.
        void (*work)(tk_list &, tk_list_object *);
        objects want;
        tk_list_object *cursor;
    };
    // Each case starts from the list [o0] with the cursor on o0.
    Case const cases[] = {
        {"add_after the only object", [](tk_list &l, tk_list_object *x) { l.add_after(&x[1]); }, {&o[0], &o[1]},
         &o[0]},
        {"add_before the only object", [](tk_list &l, tk_list_object *x) { l.add_before(&x[1]); }, {&o[1], &o[0]},
         &o[0]},
        {"add_after in the middle",
         [](tk_list &l, tk_list_object *x) {
             // add_tail leaves the cursor on o0, so add_after puts x[1] between o0 and x[2].
             l.add_tail(&x[2]);
             l.add_after(&x[1]);
         },
         {&o[0], &o[1], &o[2]}, &o[0]},
        {"add_before in the middle",
         [](tk_list &l, tk_list_object *x) {
             l.add_head(&x[2]);
             l.add_before(&x[1]);
         },
         {&o[2], &o[1], &o[0]}, &o[0]},
        {"add without a cursor",
         [](tk_list &l, tk_list_object *x) {
             // With a null cursor both calls must leave the list alone: neither object is linked
             // in and the count stays 1.
             l.set_current(nullptr);
             l.add_after(&x[1]);
             l.add_before(&x[2]);
         },
         {&o[0]}, nullptr},
        {"del the only object", [](tk_list &l, tk_list_object *x) { EXPECT_EQ(l.del(), &x[0]); },
         {}, nullptr},
        {"del in the middle moves on",
         [](tk_list &l, tk_list_object *x) {
             l.add_tail(&x[1]);
             l.add_tail(&x[2]);
             l.set_current(&x[1]);
             EXPECT_EQ(l.del(), &x[1]);
         },
         {&o[0], &o[2]}, &o[2]},
        {"del at the tail moves back",
         [](tk_list &l, tk_list_object *x) {
             l.add_tail(&x[1]);
             l.tail();
             EXPECT_EQ(l.del(), &x[1]);
         },
         {&o[0]}, &o[0]},
        {"del at the head moves on",
         [](tk_list &l, tk_list_object *x) {
             l.add_tail(&x[1]);
             EXPECT_EQ(l.del(), &x[0]);
         },
         {&o[1]}, &o[1]},
        {"push and pop",
         [](tk_list &l, tk_list_object *x) {
             // push appends at the tail and pop takes from it, so x[2] comes back first and the
             // cursor on o0 is not disturbed.
             l.push(&x[1]);
             l.push(&x[2]);
             EXPECT_EQ(l.pop(), &x[2]);
         },
         {&o[0], &o[1]}, &o[0]},
        {"del_head and del_tail",
         [](tk_list &l, tk_list_object *x) {
             l.add_tail(&x[1]);
             l.add_tail(&x[2]);
             l.add_tail(&x[3]);
             EXPECT_EQ(l.del_head(), &x[0]);
             EXPECT_EQ(l.del_tail(), &x[3]);
             // Places the cursor explicitly, so the expected cursor does not depend on where
             // del_head left it after removing o0.
             l.set_current(&x[1]);
         },
         {&o[1], &o[2]}, &o[1]},
    };
    for (Case const &c : cases) {
        // The objects still hold links from the case before, so they are reset before a new list
        // takes them.
        for (tk_list_object &x : o)
            x = tk_list_object();
        tk_list l;
        l.add_head(&o[0]);
        l.head();
        c.work(l, o);
        EXPECT_EQ(l.get_current(), c.cursor) << c.what;
        EXPECT_EQ(walk(l), c.want) << c.what;
        // front and back are undefined on an empty vector, which is what the case that deletes the
        // only object expects.
        if (!c.want.empty()) {
            EXPECT_EQ(c.want.front()->prev, nullptr) << c.what;
            EXPECT_EQ(c.want.back()->next, nullptr) << c.what;
        }
    }
}

TEST(TkList, EmptyLists) {
    tk_list l;
    EXPECT_EQ(l.pop(), nullptr);
    EXPECT_EQ(l.count(), 0);
    EXPECT_EQ(l.del_head(), nullptr);
    EXPECT_EQ(l.del(), nullptr);
    EXPECT_EQ(l.head(), nullptr);
    EXPECT_EQ(l.count(), 0);
    tk_list_object a;
    l.push(&a);
    tk_list const copy = l;
    EXPECT_EQ(copy.count(), 1);
    EXPECT_EQ(l.pop(), &a);
    EXPECT_EQ(l.count(), 0);
    EXPECT_EQ(l.tail(), nullptr);
}

TEST(ReferenceList, Counts) {
    reference_list_object r;
    EXPECT_EQ(r.get_references(), 0);
    EXPECT_EQ(r.dec_references(), 0) << "stays at 0";
    EXPECT_EQ(r.inc_references(), 1);
    EXPECT_EQ(r.add_references(2), 3);
    // 3 - 5 gives 0, not -2, so the next add_references(4) starts from 0 and gives 4.
    EXPECT_EQ(r.sub_references(5), 0);
    EXPECT_EQ(r.add_references(4), 4);
    EXPECT_EQ(r.sub_references(1), 3);
    EXPECT_EQ(r.dec_references(), 2);
}

TEST(ReferenceList, SweepFreesTheUnreferenced) {
    struct Case {
        std::vector<int> references;
        std::vector<int> kept;  // indices
    } const cases[] = {
        {{2, 0, 0, 1}, {0, 3}},
        {{0, 0, 0}, {}},
        {{0, 1, 0}, {1}},
        {{1, 1}, {0, 1}},
    };
    for (Case const &c : cases) {
        reference_list l;
        std::vector<reference_list_object *> made;
        for (int n : c.references) {
            auto *o = new reference_list_object;
            o->add_references(n);
            made.push_back(o);
            l.add_tail(o);
        }
        // With counts {2, 0, 0, 1} this removes two neighbours in the middle; {0, 0, 0} empties
        // the list and {0, 1, 0} removes both ends.
        l.del_unreferenced_objects();
        std::vector<tk_list_object *> want;
        // made still holds pointers to objects the sweep has freed, so from here on it is indexed
        // by the kept positions alone.
        for (int k : c.kept)
            want.push_back(made[k]);
        EXPECT_EQ(walk(l), want);
        // The sweep freed the others; the sanitizer build sees a double or a missing free.
        for (tk_list_object *o : want)
            delete static_cast<reference_list_object *>(o);
    }
}

}  // namespace
