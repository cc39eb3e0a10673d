// The plain classes' declarations against the classes themselves: each declared scan gives what
// the class's own copy scan lists, and each class is taken by every shortcut that rests on the
// declarations (the restore follows its indices, its class test answers by class).

#include "kernel/kerndata/data/plain_class.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/support/block_body.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/modeller_fixture.h"

namespace {

using PlainClasses = ModellerTest;

// Every entity reachable from the body by the copy scans.
std::vector<ENTITY *> reach(BODY *body) {
    ENTITY_LIST all;
    all.add(body);
    for (int i = 0; i < all.count(); ++i)
        all[i]->copy_scan(all);
    std::vector<ENTITY *> out;
    for (int i = 0; i < all.count(); ++i)
        out.push_back(all[i]);
    return out;
}

// The references in order, each once, nulls left out: as a list keeps them.
std::vector<ENTITY *> as_listed(ENTITY *const *refs, int n) {
    std::vector<ENTITY *> out;
    for (int i = 0; i < n; ++i)
        if (refs[i] != nullptr && std::find(out.begin(), out.end(), refs[i]) == out.end())
            out.push_back(refs[i]);
    return out;
}

// A block, and a block with a fillet whose faces' coedges carry parameter curves (a spline
// side): between them every declared class, with and without the optional references.
TEST_F(PlainClasses, EachDeclaredScanListsWhatTheClassScanLists) {
    open_bulletin_board(0);
    obri_test::block_body block = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
    obri_test::lop_body spline = obri_test::make_spline_side_fillet_block_body(10, 10, 10, 2);
    std::set<std::type_info const *> met;
    for (BODY *body : {block.body, spline.body})
        for (ENTITY *e : reach(body)) {
            plain_class const *p = plain_class_of(e);
            if (p == nullptr)
                continue;
            SCOPED_TRACE(e->type_name());
            EXPECT_EQ(p->type, &typeid(*e));
            met.insert(p->type);
            ENTITY *to[plain_most_scanned];
            int const n = p->scan(e, to);
            ASSERT_GE(n, 0);
            ASSERT_LE(n, plain_most_scanned);
            ENTITY_LIST list;
            e->copy_scan(list);
            std::vector<ENTITY *> scanned;
            for (int i = 0; i < list.count(); ++i)
                scanned.push_back(list[i]);
            EXPECT_EQ(as_listed(to, n), scanned);
            // The restore follows its indices; its class test answers by class.
            EXPECT_TRUE(followed_class(e));
            if (p->is_class) {
                EXPECT_TRUE(p->is_class(e));
                forget_class_answers();
                class_answer_of(p->type, p->is_class, e);
                class_answer const &a = class_answers[class_answer_slot(p->type, p->is_class)];
                EXPECT_TRUE(a.type == p->type && a.test == p->is_class && a.answer);
                forget_class_answers();
            }
        }
    // A class declared and met by none of the fixtures has nothing checking its declaration.
    for (int i = 0; i < plain_class_count(); ++i)
        EXPECT_TRUE(met.count(plain_class_at(i).type)) << plain_class_at(i).type->name() << " not met";
    EXPECT_GE(plain_class_count(), 11);
    close_bulletin_board(0, 1);
}

// An image stands only for what holds no cache the copy would drop: a box, an edge's range.
TEST_F(PlainClasses, ImagesOnlyWithoutCaches) {
    open_bulletin_board(0);
    obri_test::block_body block = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
    FACE *face = block.faces[0];
    EDGE *edge = block.edges[0];
    plain_class const *f = plain_class_of(face), *e = plain_class_of(edge);
    ASSERT_TRUE(f && f->image && e && e->image);
    EXPECT_TRUE(f->image(face));
    EXPECT_TRUE(e->image(edge));
    get_face_box(face);
    EXPECT_FALSE(f->image(face));
    edge->set_param_range(edge->param_range());
    EXPECT_FALSE(e->image(edge)) << "a stored range";
    close_bulletin_board(0, 1);
}

}  // namespace
