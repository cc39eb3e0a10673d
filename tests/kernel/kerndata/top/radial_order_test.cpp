// The direction into a face and the radial order of coedges: fans of faces about one edge
// placed at known angles, with ties broken by curvature and then by sense; edges left alone;
// the hooks of composite curves and mesh surfaces; the traces; and the sort of old files.

#include "kernel/kerndata/top/radial_order.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"

namespace {

using entity_test::operation;

constexpr double pi = 3.1415926535898;

// How one face meets the edge: the angle of its direction into the face about +z, the senses
// of its coedge and its face, and its surface: a plane, or a cylinder of radius 1 touching
// that plane along the edge on the side away from its outward normal. For a forward coedge
// the sort gives the cylinder curvature -1 on a forward face and +1 on a reversed one.
struct face_row {
    double degrees;
    int coedge_sense = 0;
    int face_sense = 0;
    int cylinder = 0;
};

class RadialOrder : public savres_test::SaveRestore {
public:
    EDGE *edge = nullptr;
    std::vector<COEDGE *> coedges;  // in the order of the rows
    std::vector<ENTITY *> made;

    template <class T>
    T *keep(T *e) {
        made.push_back(e);
        return e;
    }

    static unit_vector into(double degrees) {
        double const a = degrees * pi / 180.0;
        return unit_vector(cos(a), sin(a), 0);
    }

    // The edge along +z from the origin with one face per row, so that walking its partners
    // from its coedge meets them in the order of the rows.
    void fan(std::vector<face_row> const &rows) {
        operation([&] {
            VERTEX *a = keep(new VERTEX(new APOINT(0, 0, 0)));
            VERTEX *b = keep(new VERTEX(new APOINT(0, 0, 2)));
            edge = keep(new EDGE(a, b, new STRAIGHT(position(0, 0, 0), unit_vector(0, 0, 1)), 0));
            coedges.assign(rows.size(), nullptr);
            // Each new coedge enters the ring right after the edge's coedge: build the first,
            // then the others last to first.
            for (size_t n = 0; n < rows.size(); ++n) {
                size_t const i = n == 0 ? 0 : rows.size() - n;
                face_row const &s = rows[i];
                COEDGE *c = keep(new COEDGE(edge, s.coedge_sense, nullptr, nullptr));
                coedges[i] = c;
                // N x T points into the face: N = T x w for the direction w into it.
                vector const T(0, 0, s.coedge_sense ? -1.0 : 1.0);
                unit_vector const along = normalise(T * into(s.degrees));
                unit_vector const N = s.face_sense ? -along : along;
                SURFACE *surf;
                if (s.cylinder == 0)
                    surf = new PLANE(position(0, 0, 0), N);
                else
                    surf = new CONE(position(0, 0, 0) - N, unit_vector(0, 0, 1), vector(N), 1.0, 0.0, 1.0);
                LOOP *l = keep(new LOOP(c, nullptr));
                keep(new FACE(l, nullptr, surf, s.face_sense));
            }
        });
        ASSERT_EQ(ring(), coedges);
    }

    // The partner ring from the edge's coedge.
    std::vector<COEDGE *> ring() const {
        std::vector<COEDGE *> r;
        COEDGE *c = edge->coedge();
        for (size_t i = 0; c && i < 20; ++i) {
            r.push_back(c);
            c = c->partner();
            if (c == edge->coedge())
                break;
        }
        return r;
    }

    std::vector<COEDGE *> in_order(std::vector<int> const &index) const {
        std::vector<COEDGE *> r;
        for (int i : index)
            r.push_back(coedges[i]);
        return r;
    }

    void sort() {
        operation([&] { sort_coedges(edge); });
    }

protected:
    void TearDown() override {
        operation([&] {
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                (*it)->lose();
        });
        savres_test::SaveRestore::TearDown();
    }
};

TEST_F(RadialOrder, IntoFaceIsPerpendicularToTheCoedgeInsideTheFace) {
    fan({{0}, {90, 1, 0}, {200, 0, 1}, {315, 1, 1, 1}});
    double const degrees[] = {0, 90, 200, 315};
    position const mid(0, 0, 1);
    unit_vector const up(0, 0, 1);
    for (size_t i = 0; i < coedges.size(); ++i) {
        unit_vector const truth = into(degrees[i]);
        unit_vector const given = into_face(coedges[i], 1.0, mid, up);
        unit_vector const worked_out = into_face(coedges[i], NULL_REF, NULL_REF, NULL_REF);
        for (unit_vector const &u : {given, worked_out}) {
            EXPECT_NEAR(u.x(), truth.x(), 1e-9) << i;
            EXPECT_NEAR(u.y(), truth.y(), 1e-9) << i;
            EXPECT_NEAR(u.z(), truth.z(), 1e-9) << i;
        }
    }
}

TEST_F(RadialOrder, FacesSortByAngleFromTheReferenceWhateverTheirSenses) {
    struct sense_case {
        char const *name;
        std::vector<face_row> rows;
    } const cases[] = {
        {"all forward", {{0}, {270}, {90}}},
        {"mixed senses", {{0, 1, 0}, {270, 0, 1}, {90, 1, 1}}},
        {"reference reversed", {{0, 1, 1}, {270, 1, 0}, {90, 0, 0}}},
    };
    for (auto const &k : cases) {
        made.clear();
        fan(k.rows);
        sort();
        EXPECT_EQ(ring(), in_order({0, 2, 1})) << k.name;
        // Sorting a sorted ring changes nothing.
        BULLETIN_BOARD *bb = operation([&] { sort_coedges(edge); });
        EXPECT_EQ(entity_test::bulletin_count(bb), 0) << k.name;
        operation([&] {
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                (*it)->lose();
        });
    }
    made.clear();
}

TEST_F(RadialOrder, FiveFacesComeOutInAngleOrder) {
    fan({{30}, {300}, {45}, {200}, {100}});
    sort();
    // Angles from the reference: 0, 270, 15, 170, 70.
    EXPECT_EQ(ring(), in_order({0, 2, 4, 3, 1}));
}

TEST_F(RadialOrder, AtOneAngleTheSmallerCurvatureComesFirst) {
    // The cylinder on a forward face has curvature -1 in the sort, the plane 0.
    fan({{0}, {90}, {90, 0, 0, 1}});
    sort();
    EXPECT_EQ(ring(), in_order({0, 2, 1}));
}

TEST_F(RadialOrder, AtOneAngleAndCurvatureTheForwardCoedgeComesFirst) {
    for (int reversed_first : {1, 0}) {
        made.clear();
        fan({{0}, {90, reversed_first, 0}, {90, 1 - reversed_first, 0}});
        sort();
        EXPECT_EQ(ring(), reversed_first ? in_order({0, 2, 1}) : in_order({0, 1, 2}));
        operation([&] {
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                (*it)->lose();
        });
    }
    made.clear();
}

TEST_F(RadialOrder, TheReferenceStaysFirstUnlessATieHasASmallerCurvature) {
    // On a reversed face the cylinder's curvature is +1 and the reference stays first; on a
    // forward face it is -1 and the cylinder goes before it (the ring from the reference then
    // reaches it last).
    fan({{0}, {90}, {0, 0, 1, 1}});
    sort();
    EXPECT_EQ(ring(), in_order({0, 2, 1}));
    EXPECT_EQ(coedges[0]->partner(), coedges[2]);
    operation([&] {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            (*it)->lose();
    });
    made.clear();
    fan({{0}, {0, 0, 0, 1}, {90}});
    sort();
    EXPECT_EQ(ring(), in_order({0, 2, 1}));
    EXPECT_EQ(coedges[1]->partner(), coedges[0]);
}

TEST_F(RadialOrder, EdgesWithTwoCoedgesOrWireCoedgesAreLeftAlone) {
    fan({{0}, {270}});
    std::vector<COEDGE *> const two = ring();
    BULLETIN_BOARD *bb = operation([&] { sort_coedges(edge); });
    EXPECT_EQ(ring(), two);
    EXPECT_EQ(entity_test::bulletin_count(bb), 0);

    EDGE *wire_edge = nullptr;
    std::vector<COEDGE *> wired;
    operation([&] {
        wire_edge = keep(new EDGE(keep(new VERTEX(new APOINT(0, 0, 0))), keep(new VERTEX(new APOINT(1, 0, 0))),
                                  new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0));
        for (int i = 0; i < 3; ++i) {
            COEDGE *c = keep(new COEDGE(wire_edge, i % 2, nullptr, nullptr));
            keep(new WIRE(c, nullptr));
            wired.push_back(c);
        }
    });
    std::vector<COEDGE *> before;
    for (COEDGE *c : wired)
        before.push_back(c->partner());
    bb = operation([&] {
        sort_coedges(wire_edge);
        sort_coedges(nullptr);
    });
    EXPECT_EQ(entity_test::bulletin_count(bb), 0);
    for (size_t i = 0; i < wired.size(); ++i)
        EXPECT_EQ(wired[i]->partner(), before[i]);
}

// Fixtures standing in for composite curves and mesh surfaces.
struct hook_record {
    std::vector<EDGE *> sides;
    std::vector<COEDGE *> neighbourhoods;
    std::vector<double> params;
};
hook_record *record = nullptr;
void side_hook(EDGE *e) { record->sides.push_back(e); }
void neighbourhood_hook(COEDGE *c, double t) {
    record->neighbourhoods.push_back(c);
    record->params.push_back(t);
}

TEST_F(RadialOrder, CompositeCurveAndMeshSurfaceHooksAreToldBeforeEachEvaluation) {
    fan({{0}, {270}, {90}});
    hook_record got;
    record = &got;
    radial_curve_side_hook const old_side = set_radial_curve_side_hook(side_hook);
    radial_surface_neighborhood_hook const old_mesh = set_radial_surface_neighborhood_hook(neighbourhood_hook);
    // The mesh geometry entities install theirs at load; they come back afterwards.
    EXPECT_NE(old_side, nullptr);
    EXPECT_NE(old_mesh, nullptr);
    sort();
    EXPECT_EQ(set_radial_curve_side_hook(old_side), side_hook);
    EXPECT_EQ(set_radial_surface_neighborhood_hook(old_mesh), neighbourhood_hook);
    record = nullptr;
    EXPECT_EQ(ring(), in_order({0, 2, 1}));
    // Per coedge: once before its point and direction, once in each into_face.
    ASSERT_EQ(got.sides.size(), 9u);
    for (EDGE *e : got.sides)
        EXPECT_EQ(e, edge);
    // Per coedge: the reference's into_face, its own, and once before its curvature.
    ASSERT_EQ(got.neighbourhoods.size(), 9u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got.neighbourhoods[3 * i], coedges[0]);
        EXPECT_EQ(got.neighbourhoods[3 * i + 1], coedges[i]);
        EXPECT_EQ(got.neighbourhoods[3 * i + 2], coedges[i]);
    }
    for (double t : got.params)
        EXPECT_EQ(t, 1.0);
}

TEST_F(RadialOrder, TracesAtDetailsLevelWithPointersIn64Bits) {
    fan({{0}, {270}, {90}});
    entity_test::captured_file out;
    {
        entity_test::debug_file_scope file(out.fp());
        entity_test::debug_level_scope level("coedge_sort", 30);
        sort();
    }
    std::string const text = out.text();
    EXPECT_EQ(text.rfind("sort_coedges: begin\n", 0), 0u) << text;
    EXPECT_NE(text.find("Angle = 4.712389"), std::string::npos) << text;
    EXPECT_NE(text.find("Curvature = "), std::string::npos) << text;
    char pointers[64];
    snprintf(pointers, sizeof pointers, "swapping coedges %p %p ", (void *)coedges[1], (void *)coedges[2]);
    EXPECT_NE(text.find(pointers), std::string::npos) << text;
    EXPECT_NE(text.find("resetting partner on "), std::string::npos) << text;
    size_t const end = text.find("sort_coedges: end\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(end + 18, text.size());
}

// Files older than 105 did not keep the ring in order: their edges are sorted on restore.
TEST_F(RadialOrder, RestoringAFileBefore105SortsTheRing) {
    fan({{0}, {270}, {90}});
    for (int version : {104, 105}) {
        SCOPED_TRACE(version);
        set_save_file_version(version / 100, version % 100);
        ENTITY_LIST list;
        list.add(edge);
        std::string const file = savres_test::saved(list, 1);
        set_save_file_version(0, -1);
        ENTITY_LIST back;
        operation([&] { ASSERT_EQ(savres_test::restored(file, 1, back), 0); });
        std::vector<ENTITY *> got = savres_test::live(back);
        ASSERT_EQ(got.size(), 1u);
        ASSERT_TRUE(is_EDGE(got[0]));
        auto *e = static_cast<EDGE *>(got[0]);
        // The angles of the ring from the restored edge's coedge.
        std::vector<double> seen;
        std::vector<ENTITY *> restored_parts;
        COEDGE *c = e->coedge();
        for (int i = 0; c && i < 3; ++i, c = c->partner()) {
            unit_vector const u = into_face(c, 1.0, position(0, 0, 1), unit_vector(0, 0, 1));
            seen.push_back(atan2(u.y(), u.x()) * 180.0 / pi);
            restored_parts.push_back(c->loop()->face());
            restored_parts.push_back(c->loop());
            restored_parts.push_back(c);
        }
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(c, e->coedge());
        EXPECT_NEAR(seen[0], 0.0, 1e-9);
        EXPECT_NEAR(seen[1], version < 105 ? 90.0 : -90.0, 1e-9);
        EXPECT_NEAR(seen[2], version < 105 ? -90.0 : 90.0, 1e-9);
        restored_parts.push_back(e);
        restored_parts.push_back(e->start());
        restored_parts.push_back(e->end());
        operation([&] {
            for (ENTITY *x : restored_parts)
                x->lose();
        });
    }
}

}  // namespace
