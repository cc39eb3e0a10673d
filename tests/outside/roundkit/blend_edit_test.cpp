/*
 * Recomputes the cylinder and spring lines of rounds already on a body after a support face is
 * given another surface, and compares them with positions worked out by hand. A test rounds the
 * body, puts the replacement in the map of its edit object, and hands blend faces and edit to
 * recompute_all_blends. The tests never set the replacement on the body's own face, so the edges
 * still show the old shape while the results follow the new one. Results come back as an array
 * parallel to the faces, null where no blend can be made.
 */
#include <gtest/gtest.h>

#include <map>

#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "tests/outside/roundkit/roundkit_test_support.h"

namespace {

using namespace roundkit_test;

// A local operation's view for the tests: chosen faces get new surfaces, the others keep
// theirs. Asking for the box or a corresponding point is counted: planes need neither.
class test_blend_edit : public BLEND_EDIT {
public:
    // Holds bare pointers: the test that puts a surface in here also loses it. A face with no
    // entry counts as unmoved.
    std::map<FACE *, SURFACE *> moved;
    // Mutable because inter_box is const and still has to count.
    mutable int other_calls = 0;

    box inter_box() const override {
        ++other_calls;
        return box();
    }
    SURFACE *get_surface(COEDGE *c) const override {
        FACE *f = c->loop()->face();
        auto it = moved.find(f);
        return it == moved.end() ? f->geometry() : it->second;
    }
    int correspond_point(COEDGE *, position const &, double const &, position &) override {
        ++other_calls;
        return 0;
    }
};

// The rounded block (edge x = y = 10 along z, radius 2) with its faces.
struct rounded_block {
    obri_test::block_body b;
    FACE *blend = nullptr;
};

rounded_block make_rounded() {
    rounded_block r;
    r.b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
    // Edge 11 runs along z at x = y = 10. EXPECT is used because ASSERT returns without a value
    // and so cannot stand in a function that returns one.
    EXPECT_EQ(round_edges({r.b.edges[11]}, 2.0), 0);
    r.blend = blend_faces(r.b.body)[0];
    return r;
}

// Deletes the results as the local operations do: each spring element, the cleared entry, the
// array.
void free_results(blend_info **out, int m) {
    if (out == nullptr)
        return;
    for (int k = 0; k < m; ++k) {
        if (out[k] == nullptr)
            continue;
        for (spring_curve_info *s = out[k]->springs; s;) {
            // The successor is read before the delete, since the element is gone after it.
            spring_curve_info *next = s->next;
            delete s;
            s = next;
        }
        // The chain is already deleted, so the entry must not point to it when its own destructor
        // runs.
        out[k]->springs = nullptr;
        delete out[k];
    }
    delete[] out;
}

double distance_to_axis(cone const &c, straight const &l) {
    // Takes off the part of d along the axis, which needs a unit normal, and measures the rest.
    // For a line parallel to the axis it does not matter where its root point lies.
    vector const d = l.root_point - c.base.centre;
    return (d - (d % c.base.normal) * c.base.normal).len();
}

// The spring element of the edge, null when none.
spring_curve_info const *spring_of(blend_info const *info, EDGE *e) {
    for (spring_curve_info const *s = info->springs; s; s = s->next)
        if (s->edge == e)
            return s;
    return nullptr;
}

// Each spring line runs with its edge and passes through the expected point's line along z.
void expect_spring(blend_info const *info, EDGE *e, double x, double y) {
    spring_curve_info const *s = spring_of(info, e);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->crv, nullptr);
    straight const &l = static_cast<straight const &>(*s->crv);
    EXPECT_NEAR(l.root_point.x(), x, 1e-12);
    EXPECT_NEAR(l.root_point.y(), y, 1e-12);
    vector const along = at(e->end()) - at(e->start());
    // Only the sign matters: the line must have the edge's sense, taken from the edge's present
    // vertices.
    EXPECT_GT(along % l.direction, 0.0);
    EXPECT_NEAR(fabs(l.direction.z()), 1.0, 1e-15);
}

TEST_F(RoundkitTest, ReblendAfterASupportMoves) {
    trial([&] {
        rounded_block r = make_rounded();
        FACE *x_face = r.b.faces[1], *y_face = r.b.faces[3];
        EDGE *on_x = edges_between(r.blend, x_face)[0], *on_y = edges_between(r.blend, y_face)[0];
        test_blend_edit edit;
        auto *moved = new PLANE(position(12, 0, 0), unit_vector(1, 0, 0));
        edit.moved[x_face] = moved;
        FACE *faces[1] = {r.blend};
        blend_info **out = recompute_all_blends(1, faces, &edit);
        ASSERT_NE(out, nullptr);
        ASSERT_NE(out[0], nullptr);
        ASSERT_NE(out[0]->surf, nullptr);
        cone const &c = static_cast<cone const &>(*out[0]->surf);
        EXPECT_TRUE(c.cylinder());
        EXPECT_NEAR(fabs(c.base.normal.z()), 1.0, 1e-15);
        // The axis lies the radius inside x = 12 and y = 10: 12 - 2 = 10 and 10 - 2 = 8. The
        // spring lines pass through its feet on the two planes, (12, 8) and (10, 10).
        EXPECT_NEAR(c.base.centre.x(), 10.0, 1e-12);
        EXPECT_NEAR(c.base.centre.y(), 8.0, 1e-12);
        EXPECT_NEAR(c.base.major_axis.len(), 2.0, 1e-12);
        expect_spring(out[0], on_x, 12.0, 8.0);
        expect_spring(out[0], on_y, 10.0, 10.0);
        EXPECT_EQ(edit.other_calls, 0);
        free_results(out, 1);
        moved->lose();
    });
}

TEST_F(RoundkitTest, ReblendAfterASupportTilts) {
    trial([&] {
        rounded_block r = make_rounded();
        FACE *x_face = r.b.faces[1], *y_face = r.b.faces[3];
        double const a = 10.0 * pi / 180.0;
        unit_vector const n(cos(a), sin(a), 0);
        auto *tilted = new PLANE(position(10, 0, 0), n);
        test_blend_edit edit;
        edit.moved[x_face] = tilted;
        FACE *faces[1] = {r.blend};
        blend_info **out = recompute_all_blends(1, faces, &edit);
        ASSERT_NE(out, nullptr);
        ASSERT_NE(out[0], nullptr);
        cone const &c = static_cast<cone const &>(*out[0]->surf);
        // The axis 2 inside both planes, and the spring lines on them at the feet.
        position const O = c.base.centre;
        // With a = 10 degrees, y = 8 and (x - 10) cos a + 8 sin a = -2 give x of about 6.56. The
        // feet are then near (8.53, 8.35) on the tilted plane and (6.56, 10) on the other.
        EXPECT_NEAR((O - position(10, 0, 0)) % n, -2.0, 1e-12);
        EXPECT_NEAR(O.y() - 10.0, -2.0, 1e-12);
        EXPECT_LT(fabs(c.base.normal % n), 1e-15);
        EDGE *on_x = edges_between(r.blend, x_face)[0], *on_y = edges_between(r.blend, y_face)[0];
        straight const &lx = static_cast<straight const &>(*spring_of(out[0], on_x)->crv);
        straight const &ly = static_cast<straight const &>(*spring_of(out[0], on_y)->crv);
        EXPECT_NEAR((lx.root_point - position(10, 0, 0)) % n, 0.0, 1e-12);
        EXPECT_NEAR(ly.root_point.y(), 10.0, 1e-12);
        EXPECT_NEAR(distance_to_axis(c, lx), 2.0, 1e-12);
        EXPECT_NEAR(distance_to_axis(c, ly), 2.0, 1e-12);
        free_results(out, 1);
        tilted->lose();
    });
}

TEST_F(RoundkitTest, ReblendGivesNullEntriesItCannotMake) {
    trial([&] {
        rounded_block r = make_rounded();
        FACE *x_face = r.b.faces[1];
        // A cylinder of radius 10 about (20, 5), which touches x = 10 at y = 5 but is no plane.
        // The plane after it is parallel to the other support y = 10, so the two share no corner
        // to round.
        auto *curved = new CONE(position(20, 5, 0), unit_vector(0, 0, 1), vector(10, 0, 0), 1.0, 0.0, 1.0);
        auto *parallel = new PLANE(position(0, 0, 0), unit_vector(0, 1, 0));
        for (SURFACE *s : {static_cast<SURFACE *>(curved), static_cast<SURFACE *>(parallel)}) {
            test_blend_edit edit;
            edit.moved[x_face] = s;
            FACE *faces[2] = {r.blend, x_face};  // the support is no blend face: null too
            blend_info **out = recompute_all_blends(2, faces, &edit);
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(out[0], nullptr);
            EXPECT_EQ(out[1], nullptr);
            free_results(out, 2);
        }
        test_blend_edit edit;
        FACE *faces[1] = {r.blend};
        // A count of zero, a null array or a null edit gives no array at all, unlike a face that
        // fails, which gives a null entry.
        EXPECT_EQ(recompute_all_blends(0, faces, &edit), nullptr);
        EXPECT_EQ(recompute_all_blends(1, nullptr, &edit), nullptr);
        EXPECT_EQ(recompute_all_blends(1, faces, nullptr), nullptr);
        curved->lose();
        parallel->lose();
    });
}

TEST_F(RoundkitTest, ReblendResultsFollowTheArrayOrder) {
    trial([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        // Along z at (10, 10) and at (0, 0).
        ASSERT_EQ(round_edges({b.edges[11], b.edges[8]}, 2.0), 0);
        std::vector<FACE *> blends = blend_faces(b.body);
        ASSERT_EQ(blends.size(), 2u);
        test_blend_edit edit;
        // The second pass swaps the two faces, so results filled in body order rather than array
        // order would put the axes (8, 8) and (2, 2) the wrong way round.
        for (int order = 0; order < 2; ++order) {
            FACE *faces[2] = {blends[order], blends[1 - order]};
            blend_info **out = recompute_all_blends(2, faces, &edit);
            ASSERT_NE(out, nullptr);
            for (int k = 0; k < 2; ++k) {
                ASSERT_NE(out[k], nullptr);
                cone const &c = static_cast<cone const &>(*out[k]->surf);
                cone const &old = cylinder_of(faces[k]);
                EXPECT_NEAR(c.base.centre.x(), old.base.centre.x(), 1e-12);
                EXPECT_NEAR(c.base.centre.y(), old.base.centre.y(), 1e-12);
                int springs = 0;
                for (spring_curve_info const *s = out[k]->springs; s; s = s->next, ++springs) {
                    COEDGE *c = s->edge->coedge();
                    // The edge may hand out the coedge on either side, so the blend face is looked
                    // for on both.
                    EXPECT_TRUE(c->loop()->face() == faces[k] || c->partner()->loop()->face() == faces[k]);
                }
                EXPECT_EQ(springs, 2);
            }
            free_results(out, 2);
        }
    });
}

TEST_F(RoundkitTest, ReblendOfAConcaveFill) {
    trial([&] {
        prism_body p = make_l_block(7.0);
        ASSERT_EQ(round_edges({p.edges[11]}, 1.0), 0);
        FACE *blend = blend_faces(p.body)[0];
        // The support y = 4 (side 2) moves to y = 5.
        FACE *side = p.faces[4];
        test_blend_edit edit;
        auto *moved = new PLANE(position(0, 5, 0), unit_vector(0, 1, 0));
        edit.moved[side] = moved;
        FACE *faces[1] = {blend};
        blend_info **out = recompute_all_blends(1, faces, &edit);
        ASSERT_NE(out, nullptr);
        ASSERT_NE(out[0], nullptr);
        cone const &c = static_cast<cone const &>(*out[0]->surf);
        // Outside the material: 1 beyond both planes x = 4 and y = 5.
        EXPECT_NEAR(c.base.centre.x(), 5.0, 1e-12);
        // In a concave corner the radius is added, not taken off: 4 + 1 = 5 and 5 + 1 = 6. The
        // planes' normals point to the open side, where the axis lies.
        EXPECT_NEAR(c.base.centre.y(), 6.0, 1e-12);
        free_results(out, 1);
        moved->lose();
    });
}

}  // namespace
