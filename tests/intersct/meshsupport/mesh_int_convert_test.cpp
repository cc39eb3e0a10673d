#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "intersct/kernint/makesil/make_sil.h"
#include "intersct/kernint/makesil/view_spec.h"
#include "intersct/meshsupport/attrib_int.h"
#include "intersct/meshsupport/mesh_int_convert.h"
#include "intersct/meshsupport/mesh_silhouettes.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/meshhusk/curve/compcurv.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/meshsupport/mesh_faces.h"

namespace {

using namespace mesh_faces;

void in_board(auto work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(1, 0);
}

bool near(position const &p, position const &q) { return (p - q).len() < 1e-9; }

// A piece from a to b on the triangle, its ends at nodes when the triangle has a node there.
ATTRIB_INT *piece(ELEM2D *t, position const &a, position const &b, int coincident = -1) {
    auto *line = new straight(a, normalise(b - a));
    line->limit(interval(0.0, (b - a).len()));
    auto *r = new surf_surf_int(line, nullptr, new surf_surf_term(a), new surf_surf_term(b));
    auto *att = new ATTRIB_INT(t, r);
    att->set_start_node(node_at(t, a));
    att->set_end_node(node_at(t, b));
    att->set_coincident_side(coincident);
    att->set_first_side(1);
    return att;
}

// The attributes linked into a ring in the given order.
ATTRIB_INT *ring_of(std::vector<ATTRIB_INT *> const &v) {
    size_t const n = v.size();
    for (size_t i = 0; i < n; ++i) {
        v[i]->set_next(v[(i + 1) % n]);
        v[i]->set_previous(v[(i + n - 1) % n]);
    }
    return v.empty() ? nullptr : v[0];
}

int int_attribs(msh_sur *mesh) {
    int n = 0;
    for (ELEM *e = mesh->element(); e; e = e->next())
        for (ATTRIB *a = find_attrib(e, ATTRIB_MESH_TYPE, ATTRIB_INT_TYPE); a;
             a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_INT_TYPE))
            ++n;
    return n;
}

void free_records(surf_surf_int *r) {
    while (r) {
        surf_surf_int *n = r->next;
        delete r;
        r = n;
    }
}

int record_count(surf_surf_int const *r) {
    int n = 0;
    for (; r; r = r->next)
        ++n;
    return n;
}

position const A(0, 0, 0), B(1, 0, 0), C(1, 1, 0), D(0, 1, 0);

class MeshIntConvert : public CrossingsTest {
protected:
    tri3_msh_sur *mesh = nullptr;
    meshsurf *surf = nullptr;
    ELEM2D *lower = nullptr, *upper = nullptr;
    void make_square() {
        in_board([&] {
            mesh = grid_mesh(1, 0, 0);
            surf = new meshsurf(mesh);
            lower = triangle_at(mesh, A, B, C);
            upper = triangle_at(mesh, A, C, D);
        });
    }
    void TearDown() override {
        if (surf)
            in_board([&] { delete surf; });
        CrossingsTest::TearDown();
    }
};

TEST_F(MeshIntConvert, NullAndCoincidentRings) {
    make_square();
    EXPECT_EQ(convert_int_atts(nullptr, *surf, NULL_REF), nullptr);
    surf_surf_int *out = nullptr;
    in_board([&] {
        ATTRIB_INT *a = piece(lower, A, B), *b = piece(upper, C, D);
        for (ATTRIB_INT *x : {a, b}) {
            surf_surf_int *r = x->ss_int();
            r->int_kind = 1;
            r->left_containment[0] = r->left_containment[1] = 3;
            r->right_containment[0] = r->right_containment[1] = 3;
        }
        out = convert_int_atts(ring_of({a, b}), *surf, NULL_REF);
    });
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->next, nullptr);
    EXPECT_EQ(out->int_curve, nullptr);
    EXPECT_EQ(out->int_kind, 1);
    EXPECT_EQ(out->left_containment[0] + out->left_containment[1] + out->right_containment[0] +
                  out->right_containment[1],
              12);
    EXPECT_EQ(int_attribs(mesh), 0);
    free_records(out);
}

// Three pieces round one triangle close on themselves: one closed curve, one term at both ends.
TEST_F(MeshIntConvert, AClosedRing) {
    make_square();
    surf_surf_int *out = nullptr;
    in_board([&] { out = convert_int_atts(ring_of({piece(lower, A, B), piece(lower, B, C), piece(lower, C, A)}),
                                          *surf, NULL_REF); });
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(record_count(out), 1);
    EXPECT_EQ(out->start_term, out->end_term);
    com_cur *cc = static_cast<compcurv *>(out->int_curve)->get_com_cur();
    int n = 0;
    ELEM1D *first = cc->element();
    for (ELEM1D *e = first; e && n < 10; e = static_cast<ELEM1D *>(e->next())) {
        ++n;
        EXPECT_NE(find_attrib(e, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE), nullptr);
        if (e->next() == first)
            break;
    }
    EXPECT_EQ(n, 3);
    EXPECT_EQ(int_attribs(mesh), 0);
    in_board([&] { free_records(out); });
}

// A chain started at its middle piece grows back, then on; the ends lie at the first and last
// nodes. A piece recorded on both triangles of the diagonal remains once.
TEST_F(MeshIntConvert, AnOpenChainFromTheMiddle) {
    make_square();
    surf_surf_int *out = nullptr;
    in_board([&] {
        ATTRIB_INT *ab = piece(lower, A, B), *bc = piece(lower, B, C), *cd = piece(upper, C, D);
        out = convert_int_atts(ring_of({bc, cd, ab}), *surf, NULL_REF);
    });
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(record_count(out), 1);
    EXPECT_TRUE(near(out->start_term->point, A));
    EXPECT_TRUE(near(out->end_term->point, D));
    EXPECT_TRUE(near(out->int_curve->eval_position(out->start_param), A));
    EXPECT_TRUE(near(out->int_curve->eval_position(out->end_param), D));
    EXPECT_NEAR(out->end_param - out->start_param, 3.0, 1e-9);
    EXPECT_EQ(int_attribs(mesh), 0);
    in_board([&] { free_records(out); });
}

TEST_F(MeshIntConvert, APieceOnBothTrianglesOfASideRemainsOnce) {
    make_square();
    int const lower_side = 2, upper_side = 0;  // A→C on the lower one, C←A on the upper one
    surf_surf_int *out = nullptr;
    in_board([&] {
        ASSERT_EQ(lower->index_element(lower_side), upper);
        ASSERT_EQ(upper->index_element(upper_side), lower);
        out = convert_int_atts(ring_of({piece(lower, A, C, lower_side), piece(upper, C, A, upper_side)}), *surf,
                               NULL_REF);
    });
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(record_count(out), 1);
    com_cur *cc = static_cast<compcurv *>(out->int_curve)->get_com_cur();
    EXPECT_EQ(cc->element()->next(), nullptr) << "one element";
    // It records both triangles along the side.
    int n = 0;
    for (ATTRIB *a = find_attrib(cc->element(), ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE); a;
         a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE))
        ++n;
    EXPECT_EQ(n, 2);
    EXPECT_EQ(int_attribs(mesh), 0);
    in_board([&] { free_records(out); });
}

// A chain comes round to a piece it consumed already; the next conversion starts clean.
TEST_F(MeshIntConvert, ASegmentProcessedTwiceAndTheNextCall) {
    make_square();
    position const P(0.6, 0.1, 0), Q(0.8, 0.1, 0), R(0.8, 0.3, 0);
    int err = 0;
    in_board([&] {
        err = raised_by([&] {
            surf_surf_int *out =
                convert_int_atts(ring_of({piece(lower, P, Q), piece(lower, Q, R), piece(lower, R, Q)}), *surf,
                                 NULL_REF);
            free_records(out);
        });
    });
    EXPECT_EQ(err, SEGMENT_REVISITED);
    surf_surf_int *out = nullptr;
    in_board([&] {
        for (ELEM *e = mesh->element(); e; e = e->next())
            while (ATTRIB *a = find_attrib(e, ATTRIB_MESH_TYPE, ATTRIB_INT_TYPE))
                a->lose();
        out = convert_int_atts(ring_of({piece(lower, P, Q), piece(lower, Q, R)}), *surf, NULL_REF);
    });
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(record_count(out), 1);
    EXPECT_TRUE(near(out->start_term->point, P));
    EXPECT_TRUE(near(out->end_term->point, R));
    in_board([&] { free_records(out); });
}

// Four pieces meeting at one point: no continuation is unique there, so four chains, all
// sharing the term at that point.
TEST_F(MeshIntConvert, ChainsThatTouchShareTheTerm) {
    make_square();
    position const Q(0.7, 0.3, 0);
    surf_surf_int *out = nullptr;
    in_board([&] {
        out = convert_int_atts(ring_of({piece(lower, position(0.6, 0.2, 0), Q), piece(lower, Q, position(0.8, 0.4, 0)),
                                        piece(lower, position(0.8, 0.2, 0), Q), piece(lower, Q, position(0.9, 0.5, 0))}),
                               *surf, NULL_REF);
    });
    ASSERT_EQ(record_count(out), 4);
    surf_surf_term *at_q = nullptr;
    for (surf_surf_int *r = out; r; r = r->next) {
        surf_surf_term *t = near(r->start_term->point, Q) ? r->start_term : r->end_term;
        ASSERT_TRUE(near(t->point, Q));
        if (at_q == nullptr)
            at_q = t;
        EXPECT_EQ(t, at_q);
    }
    EXPECT_EQ(at_q->use_count, 4);
    in_board([&] { free_records(out); });
}

// A chain leaving its triangle across a side into one where nothing continues: a free node on
// the neighbour at the end, with the neighbour's side.
TEST_F(MeshIntConvert, AnOpenEndLeavesAFreeNode) {
    make_square();
    position const P(0.5, 0.1, 0), E(0.5, 0.5, 0);
    surf_surf_int *out = nullptr;
    in_board([&] {
        ATTRIB_INT *a = piece(lower, P, E);
        a->set_end_side(2);
        out = convert_int_atts(ring_of({a}), *surf, NULL_REF);
    });
    ASSERT_EQ(record_count(out), 1);
    ATTRIB *n = find_attrib(upper, ATTRIB_MESH_TYPE, ATTRIB_NODE_TYPE);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(near(static_cast<ATTRIB_NODE *>(n)->coords(), E));
    EXPECT_EQ(static_cast<ATTRIB_NODE *>(n)->side(), upper->lookup_element(lower));
    EXPECT_EQ(find_attrib(lower, ATTRIB_MESH_TYPE, ATTRIB_NODE_TYPE), nullptr);
    in_board([&] {
        n->lose();
        free_records(out);
    });
}

// A piece along the diagonal crease, against a plane through it: the mesh's own sides by the
// plane's normal, the plane's sides against the two triangles; without a second surface the
// first piece's containments stay.
TEST_F(MeshIntConvert, CreaseAgainstOneNormal) {
    struct Case {
        char const *what;
        unit_vector W;
        int left_own, right_own, left_contact_own, right_contact_own;
    } const cases[] = {
        {"across", normalise(vector(-1, 1, 0)), 2, 1, 0, 0},
        {"coplanar, agreeing", unit_vector(0, 0, 1), 1, 1, 1, 1},
        {"coplanar, opposed", unit_vector(0, 0, -1), 1, 1, 2, 2},
    };
    make_square();
    for (Case const &c : cases) {
        surf_surf_int *out = nullptr;
        in_board([&] {
            ATTRIB_INT *a = piece(lower, A, C, 2);
            plane const other(A, c.W);
            out = convert_int_atts(ring_of({a}), *surf, other);
        });
        ASSERT_NE(out, nullptr) << c.what;
        EXPECT_EQ(out->left_containment[0], c.left_own) << c.what;
        EXPECT_EQ(out->right_containment[0], c.right_own) << c.what;
        EXPECT_EQ(out->left_contact[0], c.left_contact_own) << c.what;
        EXPECT_EQ(out->right_contact[0], c.right_contact_own) << c.what;
        if (c.W.z() == 0) {
            // The plane's own sides: its left direction -z leaves the mesh below.
            EXPECT_EQ(out->left_containment[1], 1) << c.what;
            EXPECT_EQ(out->right_containment[1], 2) << c.what;
            EXPECT_EQ(out->left_contact[1], 0) << c.what;
        }
        in_board([&] { free_records(out); });
    }
    surf_surf_int *plain = nullptr;
    in_board([&] {
        ATTRIB_INT *a = piece(lower, A, C, 2);
        a->ss_int()->left_containment[0] = 4;
        plain = convert_int_atts(ring_of({a}), *surf, NULL_REF);
    });
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->left_containment[0], 4);
    EXPECT_EQ(plain->left_contact[0], 0);
    in_board([&] { free_records(plain); });
}

// A piece along a free side: the same triangle on both sides of the crease.
TEST_F(MeshIntConvert, CreaseAlongAFreeSide) {
    make_square();
    surf_surf_int *out = nullptr;
    in_board([&] {
        ASSERT_EQ(lower->index_element(0), nullptr);
        plane const other(A, unit_vector(0, 1, 0));
        out = convert_int_atts(ring_of({piece(lower, A, B, 0)}), *surf, other);
    });
    ASSERT_NE(out, nullptr);
    // Left of A→B is +y, into the triangle and along the plane's normal; right is -y.
    EXPECT_EQ(out->left_containment[0], 2);
    EXPECT_EQ(out->right_containment[0], 1);
    in_board([&] { free_records(out); });
}

// n facets round the z axis, radius 1, from z = 0 to 1, each split into two triangles.
tri3_msh_sur *cylinder_mesh(int n) {
    std::vector<position> p;
    std::vector<par_pos> uv;
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < n; ++k) {
            double const a = 6.2831853071796 * k / n;
            p.push_back(position(cos(a), sin(a), j));
            uv.push_back(par_pos(k, j));
        }
    std::vector<int> t;
    for (int k = 0; k < n; ++k) {
        int const a = k, b = (k + 1) % n, c = n + (k + 1) % n, d = n + k;
        t.insert(t.end(), {a, b, c, a, c, d});
    }
    return new tri3_msh_sur((int)p.size(), (int)t.size() / 3, p.data(), t.data(), uv.data());
}

class MeshSilhouettes : public MeshIntConvert {};

TEST_F(MeshSilhouettes, ACylinderSeenAcrossItsAxis) {
    meshsurf *cyl = nullptr;
    in_board([&] { cyl = new meshsurf(cylinder_mesh(8)); });
    surface *aux = reinterpret_cast<surface *>(cyl);
    surf_surf_int *out = nullptr;
    in_board([&] { out = mesh_silhouettes(*cyl, view_spec(unit_vector(1, 0, 0)), NULL_REF, nullptr, aux); });
    EXPECT_EQ(aux, nullptr);
    ASSERT_EQ(record_count(out), 2);
    std::vector<double> ys;
    for (surf_surf_int *r = out; r; r = r->next) {
        position const s = r->int_curve->eval_position(r->start_param), e = r->int_curve->eval_position(r->end_param);
        EXPECT_NEAR(s.x(), 0.0, 1e-9);
        EXPECT_NEAR(e.x(), 0.0, 1e-9);
        EXPECT_NEAR(s.y(), e.y(), 1e-9);
        EXPECT_NEAR(fabs(s.z() - e.z()), 1.0, 1e-9);
        ys.push_back(s.y());
    }
    EXPECT_NEAR(ys[0] + ys[1], 0.0, 1e-9);
    EXPECT_NEAR(fabs(ys[0]), 1.0, 1e-9);
    in_board([&] { free_records(out); });
    // Through the registry under key 30, and a view from the axis's end sees no turn.
    silhouette_function f = find_silhouette_function(*cyl);
    ASSERT_NE(f, nullptr);
    in_board([&] { out = f(*cyl, view_spec(unit_vector(0, 1, 0)), NULL_REF, aux); });
    EXPECT_EQ(record_count(out), 2);
    in_board([&] { free_records(out); });
    in_board([&] { delete cyl; });
}

TEST_F(MeshSilhouettes, AViewSeeingEveryElementFromOneSide) {
    make_square();
    surface *aux = reinterpret_cast<surface *>(surf);
    surf_surf_int *out = reinterpret_cast<surf_surf_int *>(surf);
    in_board([&] { out = mesh_silhouettes(*surf, view_spec(unit_vector(0, 0, 1)), NULL_REF, nullptr, aux); });
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(aux, nullptr);
    EXPECT_EQ(int_attribs(mesh), 0);
}

}  // namespace
