// Tying composite curves to the meshes around their edges, refining the meshes along them,
// and merging coincident curves.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <math.h>
#include <string>
#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/meshhusk/mesh/par_tree.h"
#include "kernel/meshhusk/mesh/mesh_tree.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/meshhusk/entity/mesh_entity_support.h"
#include "tests/kernel/meshhusk/mesh/tri3_mesh_support.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace entity_test;
using namespace mesh_entity_test;

class Imprinting : public ModellerTest {};

using triple = std::array<std::array<double, 3>, 3>;

// The element's corners, sorted, rounded to 1e-9.
triple corners(ELEM2D const *e) {
    // The result is compared with ==, so rounding removes small differences from the computation,
    // and sorting makes the starting corner and the sense of rotation irrelevant. The sense is
    // therefore checked separately where it matters.
    triple t;
    for (int i = 0; i < 3; ++i) {
        position const p = e->index_node(i)->coords();
        t[i] = {round(p.x() * 1e9) / 1e9, round(p.y() * 1e9) / 1e9, round(p.z() * 1e9) / 1e9};
    }
    std::sort(t.begin(), t.end());
    return t;
}

// Takes exactly three points and does not round them, so expected corners must be given as values
// that rounding leaves unchanged, such as the whole numbers used here.
triple corners_of(std::vector<position> const &p) {
    triple t;
    for (int i = 0; i < 3; ++i)
        t[i] = {p[i].x(), p[i].y(), p[i].z()};
    std::sort(t.begin(), t.end());
    return t;
}

int node_count(MESHSURF const *m) {
    int n = 0;
    for (P2NODE *x = mesh_of(m)->node(); x; x = x->next())
        ++n;
    return n;
}

// The side of e joining the two points, or -1.
int side_joining(ELEM2D const *e, position const &a, position const &b) {
    // Side k runs from corner k to the next, wrapping from 2 to 0. Either direction is accepted,
    // since two triangles sharing a side run along it in opposite senses.
    for (int k = 0; k < 3; ++k) {
        position const p = e->index_node(k)->coords(), q = e->index_node((k + 1) % 3)->coords();
        if (((p - a).len() < 1e-9 && (q - b).len() < 1e-9) || ((p - b).len() < 1e-9 && (q - a).len() < 1e-9))
            return k;
    }
    return -1;
}

TEST_F(Imprinting, LinkingGivesTheAttributeItsSurfaceAndABackPointer) {
    mesh_face t;
    operation([&] { t = make_t(); });
    ATTRIB_CURSURF *a = t_attribute(t);
    // Before linking, the attribute knows the mesh geometry but not the surface entity that holds
    // it, and the triangle has no way back to the curve.
    EXPECT_EQ(a->surf(), nullptr);
    EXPECT_EQ(a->sur(), mesh_of(t.surf));
    operation([&] { t.curves[0]->add_surf_attributes(t.edges[0]); });
    EXPECT_EQ(a->surf(), t.surf);
    ATTRIB_SURFBACK *back = a->surf_attrib();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->entity(), t_triangle(t));
    EXPECT_EQ(back->user(), a);
    EXPECT_EQ(back->curve(), t.curves[0]);
    // Done once: a second linking adds nothing.
    operation([&] { t.curves[0]->add_surf_attributes(t.edges[0]); });
    EXPECT_EQ(surfbacks(t_triangle(t)).size(), 1u);
    // An edge without coedge, or none, is left alone.
    operation([&] {
        t.curves[0]->add_surf_attributes(nullptr);
        t.curves[0]->imprint_on_bodies(nullptr);
    });
    operation([&] { t.body->lose(); });
}

TEST_F(Imprinting, TheTriangleIsRefinedAlongTheCurve) {
    mesh_face t;
    operation([&] { t = make_t(); });
    TRI3_ELEM *tri = t_triangle(t);
    // Whatever followed the triangle is noted before the refinement, to show that the new elements
    // are inserted directly behind it and the rest of the chain is kept.
    ELEM *after = tri->next();
    operation([&] {
        t.curves[0]->add_surf_attributes(t.edges[0]);
        t.curves[0]->imprint_on_bodies(t.edges[0]);
    });
    std::vector<ELEM2D *> elems = elements_of(t.surf);
    ASSERT_EQ(elems.size(), 3u);
    EXPECT_EQ(elems[0], tri);
    EXPECT_EQ(elems[2]->next(), after);
    position const A(1, 0, 0), B(1, 1, 0);
    // The curve from A to B cuts the corner at (2, 0) off the triangle (0,0), (2,0), (0,2), as B
    // lies on its long side. The remaining four-sided part is divided from (0, 0) to B. The other
    // division, from A to (0, 2), would not match.
    std::vector<triple> got, want = {corners_of({A, position(2, 0, 0), B}),
                                     corners_of({position(0, 0, 0), A, B}),
                                     corners_of({position(0, 0, 0), B, position(0, 2, 0)})};
    for (ELEM2D *e : elems)
        got.push_back(corners(e));
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    double total = 0;
    for (ELEM2D *e : elems) {
        double const s = area(e);
        total += s;
        triple const c = corners(e);
        // The triangle that does not have A as a corner has base 2 and height 1, so area 1; the
        // two beside the curve have 0.5 each. Together they make up the 2.0 of the original
        // triangle, without gap or overlap.
        EXPECT_NEAR(s, c == corners_of({position(0, 0, 0), B, position(0, 2, 0)}) ? 1.0 : 0.5, 1e-12);
        // Every element is anticlockwise about the normal, as the triangle was.
        position const p0 = e->index_node(0)->coords(), p1 = e->index_node(1)->coords(),
                       p2 = e->index_node(2)->coords();
        EXPECT_GT(((p1 - p0) * (p2 - p0)).z(), 0);
    }
    EXPECT_NEAR(total, 2.0, 1e-12);
    // The three corners plus A and B; the nodes are shared between the pieces and not duplicated.
    EXPECT_EQ(node_count(t.surf), 5);
    // The curve element carries one attribute per element beside it, each with its
    // back-pointer and the element's side along the curve.
    std::vector<ATTRIB_CURSURF *> on_curve = cursurfs(chain_of(t.curves[0])->element());
    ASSERT_EQ(on_curve.size(), 2u);
    std::vector<ELEM2D *> beside;
    for (ATTRIB_CURSURF *a : on_curve) {
        ATTRIB_SURFBACK *back = a->surf_attrib();
        ASSERT_NE(back, nullptr);
        ELEM2D *e = static_cast<ELEM2D *>(back->entity());
        beside.push_back(e);
        EXPECT_EQ(back->curve(), t.curves[0]);
        EXPECT_EQ(back->user(), a);
        EXPECT_EQ(a->surf(), t.surf);
        // The side is computed from the corners and compared with the stored one. The next check
        // is needed as well, because -1 on both sides would otherwise pass as agreement.
        EXPECT_EQ(a->coincident_side(), side_joining(e, A, B));
        EXPECT_NE(a->coincident_side(), -1);
        ASSERT_NE(a->start(), nullptr);
        ASSERT_NE(a->end(), nullptr);
        EXPECT_LT((a->start()->coords() - A).len(), 1e-12);
        EXPECT_LT((a->end()->coords() - B).len(), 1e-12);
    }
    EXPECT_NE(beside[0], beside[1]);
    for (ELEM2D *e : beside)
        EXPECT_NE(corners(e), corners_of({position(0, 0, 0), B, position(0, 2, 0)}));
    // The refined mesh is sound: neighbours agree, nodes name their elements.
    std::string const report = tri3_test::debug_text([&] {
        // The check writes to the debug output what it finds wrong, so an empty report is the
        // pass.
        for (ELEM2D *e : elems)
            e->check(1);
    });
    EXPECT_EQ(report, "");
    // The mesh finds every element through its tree.
    for (ELEM2D *e : elems) {
        // Local parameters (1/3, 1/3) give the middle of the element, well away from the sides, so
        // no neighbour could equally be the answer.
        par_pos const mid = e->mesh_parameters(par_pos(1.0 / 3, 1.0 / 3));
        EXPECT_EQ(mesh_of(t.surf)->eval_element(mid), e);
    }
    operation([&] { t.body->lose(); });
}

TEST_F(Imprinting, ARefinementRollsBack) {
    mesh_face t;
    operation([&] { t = make_t(); });
    TRI3_ELEM *tri = t_triangle(t);
    // Linking and refining share one operation and so one bulletin board. Rolling it back has to
    // undo both: the single triangle with its three nodes returns, and the back pointer made by
    // the linking is gone too.
    BULLETIN_BOARD *bb = operation([&] {
        t.curves[0]->add_surf_attributes(t.edges[0]);
        t.curves[0]->imprint_on_bodies(t.edges[0]);
    });
    ASSERT_EQ(elements_of(t.surf).size(), 3u);
    bb->roll();
    std::vector<ELEM2D *> elems = elements_of(t.surf);
    ASSERT_EQ(elems.size(), 1u);
    // The same entity must return, not merely an equal triangle, so that pointers to it held from
    // before the refinement stay usable.
    EXPECT_EQ(elems[0], tri);
    EXPECT_EQ(corners(tri), corners_of({position(0, 0, 0), position(2, 0, 0), position(0, 2, 0)}));
    EXPECT_EQ(node_count(t.surf), 3);
    EXPECT_EQ(t_attribute(t)->surf_attrib(), nullptr);
    operation([&] { t.body->lose(); });
}

}  // namespace
