#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "facedrop/facedrop.h"
#include "intersct/kernint/extend/extend.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/spl_sur.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/interrupt/interrupt.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/facedrop/facedrop_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/save_files.h"
#include "tests/support/topology_compare.h"

namespace {

using facedrop_test::facedrop_error;
using facedrop_test::FacedropTest;
using obri_test::lop_body;
using obri_test::trial;

double const pi = 3.14159265358979323846;

// ---------------------------------------------------------------- checks of a body

struct counts {
    int faces, edges, vertices;
};

counts count_of(BODY *b) {
    obri_test::topology_walk w(b);
    return {w.faces, w.edges, w.vertices};
}

std::vector<FACE *> faces_of(BODY *b) { return obri_test::walked_faces(b); }

std::vector<EDGE *> edges_of(BODY *b) { return obri_test::walked_edges(b); }

double off_surface(FACE *f, position const &p) {
    position foot;
    unit_vector n;
    surf_princurv curv;
    f->geometry()->equation().point_perp(p, foot, n, curv);
    return (foot - p).len();
}

position pos(VERTEX *v) { return v->geometry()->coords(); }

// Points along the edge, its ends included.
std::vector<position> samples(EDGE *e, int n = 5) {
    interval const r = e->param_range();
    curve const &c = e->geometry()->equation();
    std::vector<position> out;
    for (int k = 0; k <= n; ++k) {
        double const t = r.start_pt() + (r.end_pt() - r.start_pt()) * k / n;
        out.push_back(c.eval_position(e->sense() ? -t : t));
    }
    return out;
}

// Links consistent, every edge with two partner coedges of opposite senses on two faces whose
// surfaces hold the edge, every vertex on its edges' ends.
std::string body_faults(BODY *b) {
    obri_test::topology_walk w(b);
    if (!w.faults.empty())
        return w.faults[0];
    for (EDGE *e : edges_of(b)) {
        COEDGE *c = e->coedge();
        if (!c || !c->partner() || c->partner() == c || c->partner()->partner() != c)
            return "edge without two partner coedges";
        if (c->sense() == c->partner()->sense())
            return "partners of one sense";
        if (!e->geometry())
            return "edge without curve";
        for (position const &p : samples(e))
            for (COEDGE *k : {c, c->partner()})
                if (off_surface(k->loop()->face(), p) > resabs)
                    return "edge off its face's surface";
        if ((samples(e).front() - pos(e->start())).len() > resabs ||
            (samples(e).back() - pos(e->end())).len() > resabs)
            return "edge's ends off its vertices";
    }
    return "";
}

double volume_of(BODY *b) {
    plane const proj(position(0.3, -0.2, 0.5), normalise(vector(1, 2, 3)));
    int count = 0;
    return body_mass_pr(b, proj, 2, 1e-10, count).volume();
}

std::string saved(BODY *body) {
    FILE *fp = tmpfile();
    ENTITY_LIST list;
    list.add(body);
    EXPECT_TRUE(api_save_entity_list(fp, 1, list).ok());
    std::string const bytes = obri_test::without_date(obri_test::file_bytes(fp));
    fclose(fp);
    return bytes;
}

// Saved, restored and saved again: the two texts equal.
void expect_round_trip(BODY *body) {
    std::string const first = saved(body);
    FILE *fp = tmpfile();
    fputs(first.c_str(), fp);
    rewind(fp);
    ENTITY_LIST back;
    ASSERT_TRUE(api_restore_entity_list(fp, 1, back).ok());
    fclose(fp);
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(saved(static_cast<BODY *>(back[0])), first);
}

// An edge expected in the result: its ends (either way round) and what its points satisfy.
struct expected_edge {
    position a, b;
    std::function<bool(position const &)> on;
};

bool has_edge(BODY *b, expected_edge const &x) {
    for (EDGE *e : edges_of(b)) {
        position const s = pos(e->start()), t = pos(e->end());
        bool const ends = ((s - x.a).len() < resabs && (t - x.b).len() < resabs) ||
                          ((s - x.b).len() < resabs && (t - x.a).len() < resabs);
        if (!ends)
            continue;
        bool all = true;
        for (position const &p : samples(e, 8))
            all = all && x.on(p);
        if (all)
            return true;
    }
    return false;
}

bool on_segment(position const &p, position const &a, position const &b) {
    vector const d = b - a;
    double const t = ((p - a) % d) / (d % d);
    return t > -1e-9 && t < 1 + 1e-9 && (a + t * d - p).len() < resabs;
}

// ---------------------------------------------------------------- the removal table

using obri_test::profile_piece;

std::vector<profile_piece> const square_with_two_fillets = {
    {2, 0}, {10, 0}, {10, 8, true, 8, 8, true}, {8, 10}, {0, 10}, {0, 2, true, 2, 2, true}};

// The L [0, 10]^2 less [4, 10]^2, 10 high, with a fillet of radius 2 in its inner edge.
std::vector<profile_piece> const filleted_l = {
    {0, 0}, {10, 0}, {10, 4}, {6, 4, true, 6, 6, false}, {4, 6}, {4, 10}, {0, 10}};

// The capped cylinder (3, 3, 2, 5): the cylinder, the frustum from radius 3 at 3 to radius 2 at
// sqrt(21), and the cap of height 5 - sqrt(21).
double capped_volume_before() {
    double const z2 = sqrt(21.0), cap = 5 - z2;
    return pi * 9 * 3 + pi * (z2 - 3) * (9 + 6 + 4) / 3 + pi * cap * cap * (15 - cap) / 3;
}

struct removal_case {
    char const *name;
    std::function<lop_body()> make;
    std::vector<int> remove;  // face indices; negative from the end
    counts before, after;
    double volume_before, volume_after;
    std::vector<expected_edge> edges;
};

std::vector<removal_case> removal_cases() {
    auto on_corner_line = [](position const &p) { return on_segment(p, position(10, 10, 0), position(10, 10, 10)); };
    expected_edge const sharp_edge{position(10, 10, 0), position(10, 10, 10), on_corner_line};
    return {
        {"cylinder fillet on an edge", [] { return obri_test::make_fillet_block_body(10, 10, 10, 2); }, {-1},
         {7, 15, 10}, {6, 12, 8}, 1000 - 10 * (4 - pi), 1000, {sharp_edge}},
        {"chamfer face on an edge", [] { return obri_test::make_chamfer_block_body(10, 10, 10, 2); }, {-1},
         {7, 15, 10}, {6, 12, 8}, 1000 - 10 * 2, 1000, {sharp_edge}},
        {"triangle chamfer at a corner", [] { return obri_test::make_corner_chamfer_body(2); }, {-1},
         {7, 15, 10}, {6, 12, 8}, 1000 - 8.0 / 6.0, 1000,
         {{position(10, 10, 0), position(10, 10, 10), on_corner_line},
          {position(10, 0, 10), position(10, 10, 10),
           [](position const &p) { return on_segment(p, position(10, 0, 10), position(10, 10, 10)); }}}},
        {"chamfer ring on the top edges", [] { return obri_test::make_chamfer_ring_body(2); }, {-1, -2, -3, -4},
         {10, 20, 12}, {6, 12, 8},
         // The block less four prisms along the edges, the corner pyramids counted twice.
         1000 - 4 * (2.0 * 10) + 4 * (8.0 / 3.0), 1000,
         {{position(0, 0, 10), position(10, 0, 10),
           [](position const &p) { return on_segment(p, position(0, 0, 10), position(10, 0, 10)); }}}},
        {"cone chamfer on a cylinder's top edge", [] { return obri_test::make_chamfered_cylinder_body(3, 5, 1); },
         {2}, {4, 3, 3}, {3, 2, 2}, pi * (9 * 4 + (9 + 6 + 4) / 3.0), pi * 9 * 5,
         {{position(3, 0, 5), position(3, 0, 5),
           [](position const &p) {
               return fabs(hypot(p.x(), p.y()) - 3) < resabs && fabs(p.z() - 5) < resabs;
           }}}},
        {"torus round on a cylinder's top edge", [] { return obri_test::make_chamfered_cylinder_body(3, 5, 1, true); },
         {2}, {4, 3, 3}, {3, 2, 2}, pi * (36 + 4) + pi * pi + 2 * pi / 3, pi * 9 * 5,
         {{position(3, 0, 5), position(3, 0, 5),
           [](position const &p) {
               return fabs(hypot(p.x(), p.y()) - 3) < resabs && fabs(p.z() - 5) < resabs;
           }}}},
        // The sphere meets the cylinder at z = 4 and z = -4: the ring closes on the circle at 4,
        // under a cap of height 1.
        {"cone between a cylinder and a spherical cap", [] { return obri_test::make_capped_cylinder_body(3, 3, 2, 5); },
         {2}, {4, 3, 3}, {3, 2, 2}, capped_volume_before(), pi * 9 * 4 + pi * 14 / 3,
         {{position(3, 0, 4), position(3, 0, 4),
           [](position const &p) {
               return fabs(hypot(p.x(), p.y()) - 3) < resabs && fabs(p.z() - 4) < resabs;
           }}}},
        {"fillet in the inner edge of an L", [] { return obri_test::make_prism_body(filleted_l, 10); }, {5},
         {9, 21, 14}, {8, 18, 12}, 10 * (64 + 4 - pi), 640,
         {{position(4, 4, 0), position(4, 4, 10),
           [](position const &p) { return on_segment(p, position(4, 4, 0), position(4, 4, 10)); }}}},
        {"two fillets on opposite edges at once",
         [] { return obri_test::make_prism_body(square_with_two_fillets, 10); },
         {4, 7}, {8, 18, 12}, {6, 12, 8}, 1000 - 20 * (4 - pi), 1000,
         {sharp_edge,
          {position(0, 0, 0), position(0, 0, 10),
           [](position const &p) { return on_segment(p, position(0, 0, 0), position(0, 0, 10)); }}}},
    };
}

FACE *face_at(lop_body const &b, int i) {
    int const n = static_cast<int>(b.faces.size());
    return b.faces[static_cast<size_t>(i < 0 ? n + i : i)];
}

TEST_F(FacedropTest, RemovedFacesLeaveTheBodyClosedOnItsExtendedNeighbours) {
    for (removal_case const &k : removal_cases()) {
        SCOPED_TRACE(k.name);
        trial([&] {
            lop_body b = k.make();
            counts const c0 = count_of(b.body);
            EXPECT_EQ(c0.faces, k.before.faces);
            EXPECT_EQ(c0.edges, k.before.edges);
            EXPECT_EQ(c0.vertices, k.before.vertices);
            ASSERT_EQ(body_faults(b.body), "") << "the test body itself";
            EXPECT_NEAR(volume_of(b.body), k.volume_before, 1e-6 * k.volume_before);
            std::vector<FACE *> gone;
            for (int i : k.remove)
                gone.push_back(face_at(b, i));
            // The kept faces and their surfaces.
            std::vector<std::pair<FACE *, SURFACE *>> kept;
            for (FACE *f : b.faces) {
                bool removed = false;
                for (FACE *g : gone)
                    removed = removed || g == f;
                if (!removed)
                    kept.push_back({f, f->geometry()});
            }
            outcome const o = api_remove_faces(static_cast<int>(gone.size()), gone.data(), position(0, 0, 0),
                                               position(0, 0, 0));
            ASSERT_TRUE(o.ok()) << o.error_number();
            counts const c1 = count_of(b.body);
            EXPECT_EQ(c1.faces, k.after.faces);
            EXPECT_EQ(c1.edges, k.after.edges);
            EXPECT_EQ(c1.vertices, k.after.vertices);
            EXPECT_EQ(body_faults(b.body), "");
            std::vector<FACE *> const now = faces_of(b.body);
            ASSERT_EQ(now.size(), kept.size());
            for (size_t i = 0; i < kept.size(); ++i) {
                bool found = false;
                for (FACE *f : now)
                    found = found || f == kept[i].first;
                EXPECT_TRUE(found) << "kept face " << i;
                EXPECT_EQ(kept[i].first->geometry(), kept[i].second) << "face " << i << " on its old surface";
            }
            for (expected_edge const &x : k.edges)
                EXPECT_TRUE(has_edge(b.body, x)) << "edge from (" << x.a.x() << ", " << x.a.y() << ", " << x.a.z()
                                                 << ")";
            EXPECT_NEAR(volume_of(b.body), k.volume_after, 1e-6 * k.volume_after);
            expect_round_trip(b.body);
        });
    }
}

// The box may hold the gap and the place where its neighbours meet: a box round the whole
// block closes the fillet's gap as no box does.
TEST_F(FacedropTest, ABoxHoldingTheMeetingClosesTheGap) {
    trial([&] {
        lop_body b = obri_test::make_fillet_block_body(10, 10, 10, 2);
        FACE *f = b.faces.back();
        ASSERT_TRUE(api_remove_faces(1, &f, position(-1, -1, -1), position(11, 11, 11)).ok());
        EXPECT_EQ(count_of(b.body).faces, 6);
        EXPECT_NEAR(volume_of(b.body), 1000, 1e-6);
    });
}

// ---------------------------------------------------------------- failures

struct failure_case {
    char const *name;
    std::function<lop_body()> make;
    std::function<std::vector<FACE *>(lop_body const &, lop_body const &)> faces;  // body, another body
    position low, high;
    std::function<int()> error;
};

lop_body block() {
    obri_test::block_body bb = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
    lop_body b;
    b.body = bb.body;
    b.faces.assign(bb.faces, bb.faces + 6);
    return b;
}

TEST_F(FacedropTest, GapsThatDoNotCloseAndBadArgumentsLeaveTheBodyUnchanged) {
    auto fillet = [] { return obri_test::make_fillet_block_body(10, 10, 10, 2); };
    auto gap = [] { return facedrop_error("FD_GAP_NOT_CLOSED"); };
    std::vector<failure_case> const cases = {
        {"top face of a block", block,
         [](lop_body const &b, lop_body const &) { return std::vector<FACE *>{b.faces[5]}; },
         position(0, 0, 0), position(0, 0, 0), gap},
        {"fillet with a box that leaves out the sharp edge", fillet,
         [](lop_body const &b, lop_body const &) { return std::vector<FACE *>{b.faces.back()}; }, position(0, 0, 0),
         position(9, 9, 9), gap},
        // The fillet's gap closes but the side's does not: found before the fillet's is edited.
        {"a closing fillet with a side whose gap does not close", fillet,
         [](lop_body const &b, lop_body const &) { return std::vector<FACE *>{b.faces[3], b.faces.back()}; },
         position(0, 0, 0), position(0, 0, 0), gap},
        {"faces of two bodies", fillet,
         [](lop_body const &b, lop_body const &o) { return std::vector<FACE *>{b.faces.back(), o.faces.back()}; },
         position(0, 0, 0), position(0, 0, 0), [] { return facedrop_error("FD_NOT_ONE_BODY"); }},
        {"no faces", fillet, [](lop_body const &, lop_body const &) { return std::vector<FACE *>{}; },
         position(0, 0, 0), position(0, 0, 0), [] { return facedrop_error("FD_NO_FACES"); }},
        {"a null face", fillet,
         [](lop_body const &b, lop_body const &) { return std::vector<FACE *>{b.faces.back(), nullptr}; },
         position(0, 0, 0), position(0, 0, 0), [] { return NULL_FACE; }},
    };
    ASSERT_TRUE(api_check_on());
    for (failure_case const &k : cases) {
        SCOPED_TRACE(k.name);
        trial([&] {
            lop_body b = k.make(), twin = k.make(), other = k.make();
            std::vector<FACE *> faces = k.faces(b, other);
            outcome const o = api_remove_faces(static_cast<int>(faces.size()), faces.data(), k.low, k.high);
            EXPECT_EQ(o.error_number(), k.error());
            // Compared inside the enclosing board, before anything is rolled back.
            EXPECT_EQ(obri_test::compare_bodies(twin.body, b.body), "");
            EXPECT_EQ(obri_test::compare_bodies(twin.body, other.body), "");
        });
    }
}

// The chamfered block 10 x 10 x 10 with a post of its own lump just outside the chamfer: the
// sharp corner that removing the chamfer restores would run through the post, so the result is
// refused and the body left as it was; a post clear of the corner lets the removal stand.
TEST_F(FacedropTest, ARestoredCornerThroughAnotherLumpIsRefused) {
    struct row {
        char const *what;
        double x0, x1;
        bool closes;
    } const rows[] = {{"post across the restored side", 9.5, 10.5, false}, {"post clear of it", 10.5, 11.5, true}};
    for (row const &k : rows) {
        SCOPED_TRACE(k.what);
        auto make = [&] {
            lop_body b = obri_test::make_chamfer_block_body(10, 10, 10, 2);
            lop_body post = obri_test::make_prism_body({{k.x0, 9.2}, {k.x1, 9.2}, {k.x1, 9.6}, {k.x0, 9.6}}, 10);
            LUMP *extra = post.body->lump();
            post.body->set_lump(nullptr);
            extra->set_body(b.body);
            extra->set_next(b.body->lump());
            b.body->set_lump(extra);
            return b;
        };
        // As the outermost frame, each board settling as it closes: the refused frame's own
        // board is undone there.
        option_header *settle = find_option("bb_immediate_close");
        settle->push(1);
        lop_body b, twin;
        obri_test::in_board([&] {
            b = make();
            twin = make();
        });
        FACE *chamfer = b.faces.back();
        outcome const o = api_remove_faces(1, &chamfer, position(0, 0, 0), position(0, 0, 0));
        if (k.closes) {
            EXPECT_TRUE(o.ok()) << o.error_number();
            obri_test::in_board([&] { EXPECT_NEAR(volume_of(b.body), 1000.0 + 1.0 * 0.4 * 10.0, 1e-6); });
        } else {
            EXPECT_EQ(o.error_number(), facedrop_error("FD_GAP_NOT_CLOSED"));
            EXPECT_EQ(obri_test::compare_bodies(twin.body, b.body), "");
        }
        obri_test::in_board([&] {
            obri_test::lose_body_tree(b.body);
            obri_test::lose_body_tree(twin.body);
        });
        settle->pop();
    }
}

TEST_F(FacedropTest, NullFaceWithoutArgumentChecksIsRefusedToo) {
    api_checking_option.push(0);
    trial([&] {
        lop_body b = obri_test::make_fillet_block_body(10, 10, 10, 2);
        lop_body twin = obri_test::make_fillet_block_body(10, 10, 10, 2);
        FACE *faces[2] = {b.faces.back(), nullptr};
        EXPECT_EQ(api_remove_faces(2, faces, position(0, 0, 0), position(0, 0, 0)).error_number(),
                  facedrop_error("FD_NOT_ONE_BODY"));
        EXPECT_EQ(obri_test::compare_bodies(twin.body, b.body), "");
    });
    api_checking_option.pop();
}

void raise_interrupt(char const *name) {
    if (std::string(name) == "API")
        sys_error(SIGINT_FAULT);
}

TEST_F(FacedropTest, AnInterruptAtThePollComesBackInTheOutcome) {
    trial([&] {
        lop_body b = obri_test::make_fillet_block_body(10, 10, 10, 2);
        lop_body twin = obri_test::make_fillet_block_body(10, 10, 10, 2);
        FACE *f = b.faces.back();
        set_obri_interrupt_checker(raise_interrupt);
        outcome const o = api_remove_faces(1, &f, position(0, 0, 0), position(0, 0, 0));
        set_obri_interrupt_checker(nullptr);
        EXPECT_EQ(o.error_number(), SIGINT_FAULT);
        EXPECT_EQ(obri_test::compare_bodies(twin.body, b.body), "");
    });
}

// Called from inside another api_ call, a failure comes back in the inner outcome only and the
// outer call goes on.
outcome enclosing_call(BODY *&made, outcome &inner) {
    API_BEGIN
        obri_test::block_body bb = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
        made = bb.body;
        inner = api_remove_faces(1, &bb.faces[5], position(0, 0, 0), position(0, 0, 0));
        EXPECT_EQ(count_of(made).faces, 6) << "the body is whole while the outer call goes on";
    API_END
    return result;
}

TEST_F(FacedropTest, InsideAnEnclosingCallAFailureComesBackInTheOutcomeOnly) {
    trial([&] {
        BODY *made = nullptr;
        outcome inner;
        EXPECT_TRUE(enclosing_call(made, inner).ok());
        EXPECT_EQ(inner.error_number(), facedrop_error("FD_GAP_NOT_CLOSED"));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(body_faults(made), "");
    });
}

}  // namespace

namespace {

// A half disc of radius 5, 4 high, whose corner at (5, 0) carries a fillet of radius 1 between
// the flat side y = 0 and the cylinder: the two supports meet along the lines x = 5 and
// x = -5, both within the box; the gap closes on the one beside it.
lop_body filleted_half_disc() {
    double const R = 5, rho = 1, xc = sqrt((R - rho) * (R - rho) - rho * rho), k = R / (R - rho);
    return obri_test::make_prism_body(
        {{-R, 0}, {xc, 0, true, xc, rho, true}, {xc * k, rho * k, true, 0, 0, true}}, 4);
}

// The flat side as a plane, or as a spline defined only over the face (x from -5 to the
// fillet), which its extension carries past both meetings.
TEST_F(FacedropTest, SupportsThatMeetTwiceInTheBoxCloseOnTheMeetingBesideTheGap) {
    for (int kind = 0; kind < 4; ++kind) {
        bool const boxed = kind & 1, on_spline = kind & 2;
        SCOPED_TRACE(boxed ? "box round the body" : "no box");
        SCOPED_TRACE(on_spline ? "flat side on a spline" : "flat side on a plane");
        trial([&] {
            lop_body b = filleted_half_disc();
            if (on_spline) {
                double const xc = sqrt(15.0);
                obri_test::put_on_flat_spline(b.faces[2], position(-5, 0, 0), vector(xc + 5, 0, 0), vector(0, 0, 4));
            }
            ASSERT_EQ(body_faults(b.body), "");
            {
                // Less than the half disc by the corner the fillet cuts off: the big circle's
                // sector to the fillet's tangent point, less the triangle to the fillet's centre
                // and the fillet's own sector.
                double const xc = sqrt(15.0), beta = atan2(1.0, xc);
                double const cut = 12.5 * beta - xc / 2 - (beta + pi / 2) / 2;
                EXPECT_NEAR(volume_of(b.body), 4 * (pi * 25 / 2 - cut), 1e-6) << "the body itself";
            }
            FACE *f = b.faces[3];
            position const low = boxed ? position(-6, -6, -1) : position(0, 0, 0);
            position const high = boxed ? position(6, 6, 5) : position(0, 0, 0);
            outcome const o = api_remove_faces(1, &f, low, high);
            ASSERT_TRUE(o.ok()) << o.error_number();
            counts const c = count_of(b.body);
            EXPECT_EQ(c.faces, 4);
            EXPECT_EQ(c.edges, 6);
            EXPECT_EQ(c.vertices, 4);
            EXPECT_EQ(body_faults(b.body), "");
            EXPECT_TRUE(has_edge(b.body, {position(5, 0, 0), position(5, 0, 4), [](position const &p) {
                                              return on_segment(p, position(5, 0, 0), position(5, 0, 4));
                                          }}));
            EXPECT_NEAR(volume_of(b.body), pi * 25 / 2 * 4, 1e-6);
            expect_round_trip(b.body);
        });
    }
}

// The test bodies themselves: closed, consistent, and of the volume their profile gives, for
// blocks of any extent.
TEST_F(FacedropTest, FilletedBlocksOfAnyExtentAreConsistentAndOfTheirVolume) {
    struct extent {
        double a, b, c, r;
    };
    for (extent const &e : {extent{10, 10, 10, 2}, extent{3, 4, 5, 1}, extent{7, 2, 1, 0.5}}) {
        SCOPED_TRACE(e.a + 10 * e.b);
        trial([&] {
            lop_body b = obri_test::make_fillet_block_body(e.a, e.b, e.c, e.r);
            EXPECT_EQ(body_faults(b.body), "");
            counts const n = count_of(b.body);
            EXPECT_EQ(n.faces, 7);
            EXPECT_EQ(n.edges, 15);
            EXPECT_EQ(n.vertices, 10);
            double const v = (e.a * e.b - e.r * e.r * (1 - pi / 4)) * e.c;
            EXPECT_NEAR(volume_of(b.body), v, 1e-6 * v);
            // Two straight spring edges, along z, where the fillet touches its planes.
            int springs = 0;
            for (EDGE *ed : edges_of(b.body)) {
                position const s = pos(ed->start()), t = pos(ed->end());
                bool const along_z = fabs(s.x() - t.x()) < resabs && fabs(s.y() - t.y()) < resabs;
                if (along_z && ((fabs(s.x() - e.a) < resabs && fabs(s.y() - (e.b - e.r)) < resabs) ||
                                (fabs(s.x() - (e.a - e.r)) < resabs && fabs(s.y() - e.b) < resabs)))
                    ++springs;
            }
            EXPECT_EQ(springs, 2);
        });
    }
    trial([&] {
        for (lop_body const &b : {obri_test::make_corner_chamfer_body(2), obri_test::make_chamfer_ring_body(2),
                                  obri_test::make_chamfered_cylinder_body(3, 5, 1),
                                  obri_test::make_capped_cylinder_body(3, 3, 2, 5), filleted_half_disc()})
            EXPECT_EQ(body_faults(b.body), "");
    });
}

}  // namespace

namespace {

// The full frame's trace lines, with the outcome's identifier on the way out.
TEST_F(FacedropTest, TracesItsEntryAndExit) {
    module_debug *api = find_module("api");
    ASSERT_NE(api, nullptr);
    unsigned const level = api->level;
    FILE *out = tmpfile();
    FILE *const saved_fp = get_debug_file_ptr();
    set_debug_file_ptr(out);
    api->level = 20;
    outcome const o = api_remove_faces(0, nullptr, position(0, 0, 0), position(0, 0, 0));
    api->level = level;
    set_debug_file_ptr(saved_fp);
    EXPECT_EQ(o.error_number(), facedrop_error("FD_NO_FACES"));
    EXPECT_EQ(obri_test::file_bytes(out), "calling api_remove_faces\nleaving api_remove_faces: FD_NO_FACES\n");
    fclose(out);
}

}  // namespace

namespace {

// A body placed by a transform: the box is in model space, the body's geometry in its own.
TEST_F(FacedropTest, TheBoxOfAPlacedBodyIsTakenInModelSpace) {
    trial([&] {
        lop_body b = obri_test::make_fillet_block_body(10, 10, 10, 2);
        b.body->set_transform(new TRANSFORM(translate_transf(vector(100, 0, 0))));
        FACE *f = b.faces.back();
        ASSERT_TRUE(api_remove_faces(1, &f, position(99, -1, -1), position(111, 11, 11)).ok());
        EXPECT_EQ(count_of(b.body).faces, 6);
        EXPECT_EQ(body_faults(b.body), "");
        EXPECT_NEAR(volume_of(b.body), 1000, 1e-6);
    });
    trial([&] {
        lop_body b = obri_test::make_fillet_block_body(10, 10, 10, 2);
        b.body->set_transform(new TRANSFORM(translate_transf(vector(100, 0, 0))));
        FACE *f = b.faces.back();
        // In body space this box would hold the sharp edge; in model space it does not.
        EXPECT_EQ(api_remove_faces(1, &f, position(-1, -1, -1), position(11, 11, 11)).error_number(),
                  facedrop_error("FD_GAP_NOT_CLOSED"));
    });
}

}  // namespace

namespace {

// A double-sided face bounds no solid: its body is not a solid to close.
TEST_F(FacedropTest, ADoubleSidedFaceIsNotOfASolidBody) {
    trial([&] {
        lop_body b = obri_test::make_fillet_block_body(10, 10, 10, 2);
        FACE *f = b.faces.back();
        f->set_sides(1);
        counts const before = count_of(b.body);
        EXPECT_EQ(api_remove_faces(1, &f, position(0, 0, 0), position(0, 0, 0)).error_number(),
                  facedrop_error("FD_NOT_ONE_BODY"));
        counts const after = count_of(b.body);
        EXPECT_EQ(after.faces, before.faces);
        EXPECT_EQ(after.edges, before.edges);
    });
}

}  // namespace

namespace {

// ---------------------------------------------------------------- spline neighbours

// The range a stubbed extender gives back: the definition's own, whatever was asked.
par_box old_range_extender(spl_sur &def, par_box const &, int, extension_info &u_ext, extension_info &v_ext) {
    set_extension_statuses(u_ext, 1, 1);
    set_extension_statuses(v_ext, 1, 1);
    return def.param_range();
}

double v_end(FACE *f) { return f->geometry()->equation().param_range().v_range().end_pt(); }

// The spline side y = 10 is defined only up to x = 8: the fillet's gap closes on the line
// x = y = 10 only where the spline is carried on to the plane x = 10.
TEST_F(FacedropTest, ASplineSupportIsExtendedToCloseTheGap) {
    struct row {
        char const *name;
        position low, high;
    } const rows[] = {
        {"no box", position(0, 0, 0), position(0, 0, 0)},
        {"a box round the body", position(-1, -1, -1), position(11, 11, 11)},
        // Holds the sharp edge but not the spline's far end at x = 0.
        {"a box round the sharp edge", position(7, 7, -1), position(11, 11, 11)},
    };
    for (row const &k : rows) {
        SCOPED_TRACE(k.name);
        trial([&] {
            lop_body b = obri_test::make_spline_side_fillet_block_body(10, 10, 10, 2);
            ASSERT_EQ(body_faults(b.body), "") << "the test body itself";
            EXPECT_NEAR(volume_of(b.body), 1000 - 10 * (4 - pi), 1e-6 * 1000);
            FACE *spline_face = b.faces[2], *plane_face = b.faces[5], *fillet = b.faces.back();
            ASSERT_NEAR(v_end(spline_face), 8.0, 1e-12);
            outcome const o = api_remove_faces(1, &fillet, k.low, k.high);
            ASSERT_TRUE(o.ok()) << o.error_number();
            counts const c = count_of(b.body);
            EXPECT_EQ(c.faces, 6);
            EXPECT_EQ(c.edges, 12);
            EXPECT_EQ(c.vertices, 8);
            EXPECT_EQ(body_faults(b.body), "");
            EXPECT_GE(v_end(spline_face), 10.0 - 1e-9) << "the face's spline reaches x = 10";
            // Asked for about the box (within the sampling step of the request), not for all the
            // removed faces' reach, which takes it past x = 30.
            if (k.high.x() > k.low.x()) {
                EXPECT_LE(v_end(spline_face), k.high.x() + 1.0) << "carried no further than the box";
            } else {
                EXPECT_GT(v_end(spline_face), 30.0);
            }
            // The new edge: on both supports at 20 samples, its ends on z = 0 and z = 10.
            EDGE *made = nullptr;
            for (EDGE *e : edges_of(b.body)) {
                position const m = samples(e, 2)[1];
                if (fabs(m.x() - 10) < 1e-6 && fabs(m.y() - 10) < 1e-6)
                    made = e;
            }
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(std::string(made->geometry()->equation().type_name()), "surfintcur-intcurve");
            for (position const &p : samples(made, 20)) {
                EXPECT_LT(off_surface(spline_face, p), 1e-6);
                EXPECT_LT(off_surface(plane_face, p), 1e-6);
            }
            double const z0 = pos(made->start()).z(), z1 = pos(made->end()).z();
            EXPECT_NEAR(fmin(z0, z1), 0.0, resabs);
            EXPECT_NEAR(fmax(z0, z1), 10.0, resabs);
            EXPECT_NEAR(volume_of(b.body), 1000, 1e-6 * 1000);
            expect_round_trip(b.body);
        });
    }
}

// Without the extension, or with a box that leaves out the new vertex, the gap does not close,
// and the body is as it was: the spline face's range included. The flat spline side and the
// curved spline top alike.
TEST_F(FacedropTest, ASplineSupportThatIsNotCarriedFarEnoughLeavesTheBodyUnchanged) {
    struct row {
        char const *name;
        std::function<lop_body()> make;
        int spline_face, fillet;
        bool stub;
        position low, high;
    } const rows[] = {
        {"flat side, the extender gives back the old range",
         [] { return obri_test::make_spline_side_fillet_block_body(10, 10, 10, 2); }, 2, 6, true, position(0, 0, 0),
         position(0, 0, 0)},
        {"flat side, a box that leaves out the top vertex",
         [] { return obri_test::make_spline_side_fillet_block_body(10, 10, 10, 2); }, 2, 6, false,
         position(-1, -1, -1), position(11, 11, 9)},
        {"curved top, the extender gives back the old range", obri_test::make_curved_top_fillet_body, 5, 4, true,
         position(0, 0, 0), position(0, 0, 0)},
        {"curved top, a box that leaves out the far vertex", obri_test::make_curved_top_fillet_body, 5, 4, false,
         position(-1, -1, -1), position(11, 12, 9)},
    };
    for (row const &k : rows) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<splsur_extend_calculator> stub;
        if (k.stub)
            stub = std::make_unique<splsur_extend_calculator>(exact_spl_sur::id(), old_range_extender);
        trial([&] {
            lop_body b = k.make();
            lop_body twin = k.make();
            FACE *spline_face = b.faces[static_cast<size_t>(k.spline_face)];
            FACE *fillet = b.faces[static_cast<size_t>(k.fillet)];
            SURFACE *before = spline_face->geometry();
            outcome const o = api_remove_faces(1, &fillet, k.low, k.high);
            EXPECT_EQ(o.error_number(), facedrop_error("FD_GAP_NOT_CLOSED"));
            // Compared inside the enclosing board, before anything is rolled back.
            EXPECT_EQ(spline_face->geometry(), before);
            EXPECT_NEAR(v_end(spline_face), 8.0, 1e-12);
            EXPECT_EQ(obri_test::compare_bodies(twin.body, b.body), "");
        });
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------- a neighbour without an extender

// The chamfer of the cylinder of radius 3 and height 5 (from z = 4) goes; the side lies on a
// tube, which cannot be extended: the gap closes on the circle at z = 5 only where the tube
// already reaches it, and then the side keeps its surface as it was.
TEST_F(FacedropTest, ANeighbourWithoutAnExtenderClosesTheGapOnlyWhereItAlreadyReaches) {
    struct row {
        char const *name;
        double reach;
        bool closes, periodic;
    } const rows[] = {{"tube up to z = 4", 4.0, false, false},
                      {"tube up to z = 6", 6.0, true, false},
                      // The new circle gets a parameter curve a full turn round the tube.
                      {"periodic tube up to z = 6, with parameter curves", 6.0, true, true}};
    for (row const &k : rows) {
        SCOPED_TRACE(k.name);
        trial([&] {
            lop_body b = obri_test::make_tube_side_chamfered_cylinder_body(3, 5, 1, k.reach, k.periodic);
            lop_body twin = obri_test::make_tube_side_chamfered_cylinder_body(3, 5, 1, k.reach, k.periodic);
            ASSERT_EQ(body_faults(b.body), "") << "the test body itself";
            FACE *side = b.faces[1], *chamfer = b.faces[2];
            SURFACE *before = side->geometry();
            double const v1 = before->equation().param_range().v_range().end_pt();
            outcome const o = api_remove_faces(1, &chamfer, position(0, 0, 0), position(0, 0, 0));
            EXPECT_EQ(side->geometry(), before);
            EXPECT_EQ(before->equation().param_range().v_range().end_pt(), v1);
            if (!k.closes) {
                EXPECT_EQ(o.error_number(), facedrop_error("FD_GAP_NOT_CLOSED"));
                EXPECT_EQ(obri_test::compare_bodies(twin.body, b.body), "");
                return;
            }
            ASSERT_TRUE(o.ok()) << o.error_number();
            counts const c = count_of(b.body);
            EXPECT_EQ(c.faces, 3);
            EXPECT_EQ(c.edges, 2);
            EXPECT_EQ(c.vertices, 2);
            EXPECT_EQ(body_faults(b.body), "");
            EXPECT_TRUE(has_edge(b.body, {position(3, 0, 5), position(3, 0, 5), [](position const &p) {
                                              return fabs(hypot(p.x(), p.y()) - 3) < resabs &&
                                                     fabs(p.z() - 5) < resabs;
                                          }}));
            // The new edge's curve is on the side's own tube definition, which the saved text
            // writes once and then by reference, as it does again after a restore (which
            // shares equal definitions).
            std::string const text = saved(b.body);
            EXPECT_EQ(text.find("tubesur"), text.rfind("tubesur")) << "the tube written once";
            expect_round_trip(b.body);
            if (!k.periodic)
                return;
            // Both circles of the side in its parameters: the new one's image runs round the
            // circle at z = 5.
            int circles = 0;
            surface const &tube = side->geometry()->equation();
            for (LOOP *l = side->loop(); l; l = l->next(), ++circles) {
                COEDGE *c = l->start();
                ASSERT_NE(c->geometry(), nullptr) << "loop " << circles;
                pcurve const pc = c->geometry()->equation();
                interval const r = pc.param_range();
                for (int i = 0; i <= 12; ++i) {
                    position const p = tube.eval_position(pc.eval_position(r.interpolate(i / 12.0)));
                    EXPECT_NEAR(hypot(p.x(), p.y()), 3, 1e-6);
                    EXPECT_TRUE(fabs(p.z()) < 1e-6 || fabs(p.z() - 5) < 1e-6) << p.z();
                }
            }
            EXPECT_EQ(circles, 2);
        });
    }
}

}  // namespace

namespace {

// As an inward offset of 3 calls it for the fillet of radius 2 it cannot offset: inside the
// enclosing call, on the body the outer call goes on reading.
outcome offset_like_call(lop_body &b, outcome &inner, int &faces_after) {
    API_BEGIN
        int const before = count_of(b.body).faces;
        FACE *fillet = b.faces.back();
        inner = api_remove_faces(1, &fillet, position(0, 0, 0), position(0, 0, 0));
        faces_after = before - count_of(b.body).faces;
        EXPECT_EQ(body_faults(b.body), "") << "the body is whole while the outer call goes on";
    API_END
    return result;
}

TEST_F(FacedropTest, InsideAnEnclosingCallTheRefusedFilletGoesAndTheCountDropsByOne) {
    trial([&] {
        lop_body b = obri_test::make_spline_side_fillet_block_body(10, 10, 10, 2);
        outcome inner;
        int dropped = 0;
        EXPECT_TRUE(offset_like_call(b, inner, dropped).ok());
        EXPECT_TRUE(inner.ok()) << inner.error_number();
        EXPECT_EQ(dropped, 1);
        EXPECT_NEAR(volume_of(b.body), 1000, 1e-6 * 1000);
    });
}

}  // namespace

namespace {

// ---------------------------------------------------------------- a curved spline support

// The top y = 10 + 0.02 (x - 5)^2 is a bicubic spline defined only up to x = 8: the fillet's
// gap closes on the line where the top, carried on as the same parabola, meets x = 10; the
// parabola's stub holds the volume's closed form.
TEST_F(FacedropTest, ACurvedSplineTopIsExtendedToCloseTheGap) {
    struct row {
        char const *name;
        position low, high;
    } const rows[] = {
        {"no box", position(0, 0, 0), position(0, 0, 0)},
        {"a box round the body", position(-1, -1, -1), position(11, 12, 11)},
        // Holds the sharp edge but not the top's far end at x = 0.
        {"a box round the sharp edge", position(7, 7, -1), position(11, 12, 11)},
    };
    obri_test::curved_top const shape;
    for (row const &k : rows) {
        SCOPED_TRACE(k.name);
        trial([&] {
            lop_body b = obri_test::make_curved_top_fillet_body();
            ASSERT_EQ(body_faults(b.body), "") << "the test body itself";
            counts const c0 = count_of(b.body);
            EXPECT_EQ(c0.faces, 7);
            EXPECT_EQ(c0.edges, 15);
            EXPECT_EQ(c0.vertices, 10);
            EXPECT_NEAR(volume_of(b.body), 10 * shape.area_before(), 1e-6 * 1000);
            FACE *top = b.faces[5], *side = b.faces[3], *fillet = b.faces[4];
            ASSERT_NEAR(v_end(top), 8.0, 1e-12);
            outcome const o = api_remove_faces(1, &fillet, k.low, k.high);
            ASSERT_TRUE(o.ok()) << o.error_number();
            counts const c = count_of(b.body);
            EXPECT_EQ(c.faces, 6);
            EXPECT_EQ(c.edges, 12);
            EXPECT_EQ(c.vertices, 8);
            EXPECT_EQ(body_faults(b.body), "");
            EXPECT_GE(v_end(top), 10.0 - 1e-9) << "the top's spline reaches x = 10";
            // The new edge: on the top and on x = 10 at 20 samples, its ends on z = 0 and
            // z = 10, at the parabola's height there.
            EDGE *made = nullptr;
            for (EDGE *e : edges_of(b.body)) {
                position const m = samples(e, 2)[1];
                if (fabs(m.x() - 10) < 1e-6 && fabs(m.y() - 10.5) < 1e-6)
                    made = e;
            }
            ASSERT_NE(made, nullptr);
            for (position const &p : samples(made, 20)) {
                EXPECT_LT(off_surface(top, p), 1e-6);
                EXPECT_LT(off_surface(side, p), 1e-6);
                EXPECT_NEAR(p.y(), 10.5, 1e-6);
            }
            double const z0 = pos(made->start()).z(), z1 = pos(made->end()).z();
            EXPECT_NEAR(fmin(z0, z1), 0.0, resabs);
            EXPECT_NEAR(fmax(z0, z1), 10.0, resabs);
            EXPECT_NEAR(volume_of(b.body), 10 * obri_test::curved_top::area_after(), 1e-6 * 1000);
            expect_round_trip(b.body);
        });
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------- a torus neighbour

// The volume of revolution under the radius r(z) from z0 to z1, by Simpson's rule on a fine
// grid: an independent sum for the torus's part.
double revolved(std::function<double(double)> const &r, double z0, double z1) {
    int const n = 2000;
    double const h = (z1 - z0) / n;
    double sum = 0;
    for (int i = 0; i <= n; ++i) {
        double const w = i == 0 || i == n ? 1 : i % 2 ? 4 : 2;
        double const ri = r(z0 + i * h);
        sum += w * ri * ri;
    }
    return pi * sum * h / 3;
}

// The chamfer between the cylinder and the kept torus goes: the torus, carried on as a whole
// torus, meets the cylinder twice, and the gap closes on the upper circle beside it.
TEST_F(FacedropTest, AKeptTorusClosesTheGapOnTheCircleBesideIt) {
    using obri_test::torus_top;
    double const z_meet = torus_top::zc + sqrt(0.75);
    auto torus_part = [](double z0, double z1) { return revolved(torus_top::radius, z0, z1); };
    for (bool boxed : {false, true}) {
        SCOPED_TRACE(boxed ? "box round the body" : "no box");
        trial([&] {
            lop_body b = obri_test::make_torus_top_cylinder_body();
            ASSERT_EQ(body_faults(b.body), "") << "the test body itself";
            counts const c0 = count_of(b.body);
            EXPECT_EQ(c0.faces, 5);
            EXPECT_EQ(c0.edges, 4);
            EXPECT_EQ(c0.vertices, 4);
            double const r_on = torus_top::radius(torus_top::z_on);
            double const dz = torus_top::z_on - torus_top::z_chamfer;
            double const before = pi * 9 * torus_top::z_chamfer + pi * dz * (9 + 3 * r_on + r_on * r_on) / 3 +
                                  torus_part(torus_top::z_on, torus_top::z_top);
            EXPECT_NEAR(volume_of(b.body), before, 1e-6 * before) << "the test body itself";
            FACE *torus = b.faces[3], *chamfer = b.faces[2];
            SURFACE *kept = torus->geometry();
            position const low = boxed ? position(-4, -4, -1) : position(0, 0, 0);
            position const high = boxed ? position(4, 4, 6) : position(0, 0, 0);
            outcome const o = api_remove_faces(1, &chamfer, low, high);
            ASSERT_TRUE(o.ok()) << o.error_number();
            counts const c = count_of(b.body);
            EXPECT_EQ(c.faces, 4);
            EXPECT_EQ(c.edges, 3);
            EXPECT_EQ(c.vertices, 3);
            EXPECT_EQ(body_faults(b.body), "");
            EXPECT_EQ(torus->geometry(), kept) << "the torus on its own surface";
            EXPECT_TRUE(has_edge(b.body, {position(3, 0, z_meet), position(3, 0, z_meet), [&](position const &p) {
                                              return fabs(hypot(p.x(), p.y()) - 3) < resabs &&
                                                     fabs(p.z() - z_meet) < resabs;
                                          }}));
            double const after = pi * 9 * z_meet + torus_part(z_meet, torus_top::z_top);
            EXPECT_NEAR(volume_of(b.body), after, 1e-6 * after);
            expect_round_trip(b.body);
        });
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------- a spline cap

// The height of the fillet block's bottom cap, z = 0.02 ((x - 5)^2 + (y - 5)^2), and its slope.
double cap_height(double x, double y) { return 0.02 * ((x - 5) * (x - 5) + (y - 5) * (y - 5)); }
vector cap_slope(double x, double y) { return vector(0.04 * (x - 5), 0.04 * (y - 5), 0); }

// The cap's edge under the fillet: on the cylinder about (8, 8) of radius 2, from angle 0 to pi / 2.
class cap_fillet_source : public bs3_curve_evaluator {
public:
    void eval(double t, position &P, vector &D1, vector *D2) const override {
        double const x = 8 + 2 * cos(t), y = 8 + 2 * sin(t);
        vector const dxy(-2 * sin(t), 2 * cos(t), 0), slope = cap_slope(x, y);
        P = position(x, y, cap_height(x, y));
        D1 = dxy + vector(0, 0, slope % dxy);
        if (D2) {
            vector const ddxy(-2 * cos(t), -2 * sin(t), 0);
            *D2 = ddxy + vector(0, 0, slope % ddxy + 0.04 * (dxy % dxy));
        }
    }
};

// The exact parabola of the cap over the straight line from a to b (in x and y).
CURVE *cap_parabola(double ax, double ay, double bx, double by) {
    vector const d(bx - ax, by - ay, 0);
    double const za = cap_height(ax, ay), zb = cap_height(bx, by);
    position const e[3] = {position(ax, ay, za),
                           position((ax + bx) / 2, (ay + by) / 2, za + (cap_slope(ax, ay) % d) / 2),
                           position(bx, by, zb)};
    double const kn[6] = {0, 0, 0, 1, 1, 1};
    return new INTCURVE(intcurve(bs3_curve_from_ctrlpts(2, 0, 0, 0, 3, e, nullptr, 1e-12, 6, kn, 1e-12), 0.0));
}

// The block [0, 10]^3 with a fillet of radius 2 on its edge x = y = 10, its bottom cap put on
// the exact biquadratic spline z = 0.02 ((x - 5)^2 + (y - 5)^2) over [0, 10]^2 (u along y, v
// along x, its normal down): the cap's edges are parabolas, and under the fillet a curve on
// the cylinder. The cap is faces[0], the fillet the last face.
lop_body spline_cap_fillet_block() {
    lop_body b = obri_test::make_fillet_block_body(10, 10, 10, 2);
    double const xy[5][2] = {{8, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 8}};
    for (int k = 0; k < 5; ++k)
        static_cast<APOINT *>(b.vertices[static_cast<size_t>(k)]->geometry())
            ->set_coords(position(xy[k][0], xy[k][1], cap_height(xy[k][0], xy[k][1])));
    for (int k = 0; k < 4; ++k)
        b.edges[static_cast<size_t>(k)]->set_geometry(cap_parabola(xy[k][0], xy[k][1], xy[k + 1][0], xy[k + 1][1]));
    double achieved = 0;
    bs3_curve const arc = bs3_curve_make_cur(cap_fillet_source(), 0, pi / 2, 1e-10, achieved);
    b.edges[4]->set_geometry(new INTCURVE(intcurve(arc, 0.0)));
    double const a[3] = {0.5, -0.5, 0.5};
    position pts[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            pts[i * 3 + j] = position(5.0 * j, 5.0 * i, a[i] + a[j]);
    double const knots[6] = {0, 0, 0, 10, 10, 10};
    bs3_surface const bs =
        bs3_surface_from_ctrlpts(2, 0, 0, 0, 3, 2, 0, 0, 0, 3, pts, nullptr, 1e-12, 6, knots, 6, knots, 1e-12);
    b.faces[0]->set_geometry(make_surface(spline(bs)));
    b.faces[0]->set_sense(0);
    obri_test::lop_detail::fit_pcurves(b.faces[0], 1e-9);
    return b;
}

// The cap's part of the volume cut off by the fillet: over the corner [8, 10]^2 outside the
// circle, the height 10 - cap, in y by its antiderivative and in x = 8 + 2 sin s by Simpson.
double corner_volume() {
    auto column = [](double x, double y0, double y1) {
        auto g = [x](double y) { return 10 * y - 0.02 * ((x - 5) * (x - 5) * y + (y - 5) * (y - 5) * (y - 5) / 3); };
        return g(y1) - g(y0);
    };
    int const n = 2000;
    double const h = (pi / 2) / n;
    double sum = 0;
    for (int i = 0; i <= n; ++i) {
        double const s = i * h, w = i == 0 || i == n ? 1 : i % 2 ? 4 : 2;
        double const x = 8 + 2 * sin(s);
        sum += w * column(x, 8 + 2 * cos(s), 10) * 2 * cos(s);
    }
    return sum * h / 3;
}

// The fillet goes: its gap at the cap closes at the corner (10, 10, 1) where the planes x = 10
// and y = 10 meet the cap, the two parabolas of the cap's edges carried on to it.
TEST_F(FacedropTest, TheLateralCurvesOfASplineCapAreExtendedToTheNewCorner) {
    trial([&] {
        lop_body b = spline_cap_fillet_block();
        ASSERT_EQ(body_faults(b.body), "") << "the test body itself";
        double const whole = 1000 - 100.0 / 3;
        EXPECT_NEAR(volume_of(b.body), whole - corner_volume(), 1e-6 * 1000) << "the test body itself";
        FACE *cap = b.faces[0], *fillet = b.faces.back();
        outcome const o = api_remove_faces(1, &fillet, position(0, 0, 0), position(0, 0, 0));
        ASSERT_TRUE(o.ok()) << o.error_number();
        counts const c = count_of(b.body);
        EXPECT_EQ(c.faces, 6);
        EXPECT_EQ(c.edges, 12);
        EXPECT_EQ(c.vertices, 8);
        EXPECT_EQ(body_faults(b.body), "");
        // The corner: on the cap and both planes within resabs, the ends of two cap edges.
        position const corner(10, 10, 1);
        int ends = 0;
        for (EDGE *e : edges_of(b.body))
            for (VERTEX *v : {e->start(), e->end()})
                if ((pos(v) - corner).len() < resabs && e->coedge() &&
                    (e->coedge()->loop()->face() == cap || e->coedge()->partner()->loop()->face() == cap)) {
                    ++ends;
                    EXPECT_LT(off_surface(cap, pos(v)), resabs);
                    EXPECT_EQ(std::string(e->geometry()->equation().type_name()), "exactcur-intcurve");
                }
        EXPECT_EQ(ends, 2) << "the two cap edges carried on to the corner";
        EXPECT_TRUE(has_edge(b.body, {corner, position(10, 10, 10), [](position const &p) {
                                          return on_segment(p, position(10, 10, 1), position(10, 10, 10));
                                      }}));
        EXPECT_NEAR(volume_of(b.body), whole, 1e-6 * 1000);
        expect_round_trip(b.body);
    });
}

}  // namespace

namespace {

// The box decides: round the body the gap closes as without one; leaving out the corner at
// (10, 10, 1) it does not, and the body is as it was.
TEST_F(FacedropTest, TheSplineCapsCornerMustLieInTheBox) {
    struct row {
        char const *name;
        position low, high;
        bool closes;
    } const rows[] = {
        {"a box round the body", position(-1, -1, -1), position(11, 11, 11), true},
        {"a box round the fillet's end", position(7, 7, 0), position(11, 11, 11), true},
        {"a box above the corner", position(-1, -1, 2), position(11, 11, 11), false},
    };
    for (row const &k : rows) {
        SCOPED_TRACE(k.name);
        trial([&] {
            lop_body b = spline_cap_fillet_block();
            lop_body twin = spline_cap_fillet_block();
            FACE *fillet = b.faces.back();
            outcome const o = api_remove_faces(1, &fillet, k.low, k.high);
            if (!k.closes) {
                EXPECT_EQ(o.error_number(), facedrop_error("FD_GAP_NOT_CLOSED"));
                EXPECT_EQ(obri_test::compare_bodies(twin.body, b.body), "");
                return;
            }
            ASSERT_TRUE(o.ok()) << o.error_number();
            EXPECT_EQ(count_of(b.body).faces, 6);
            EXPECT_EQ(body_faults(b.body), "");
            EXPECT_NEAR(volume_of(b.body), 1000 - 100.0 / 3, 1e-6 * 1000);
        });
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------- two spline supports

// The arch under y = g(x) = 0.2 (25 - x^2), 4 high, whose corner at (5, 0) carries a fillet of
// radius 1 between the floor y = 0 and the arch. The floor lies on a bilinear spline over
// x from -5 to the fillet, the arch on an exact biquadratic spline over x from -5 to the
// fillet (u along z, v along x), their edges along the arch on exact parabolas. Extended, the
// two splines meet along x = 5 and x = -5.
double arch(double x) { return 0.2 * (25 - x * x); }
double arch_slope(double x) { return -0.4 * x; }

// Puts the prism's vault (faces[4], from A at x = -5 to its fillet's foot F, 4 deep along z) and
// its two edges along the profile on the quadratic with poles A, M, F, the middle one weighted w
// (1: a polynomial), with pcurves.
void put_on_quadratic_vault(lop_body &b, position const &A, position const &M, position const &F, double w) {
    int const rational = w != 1.0;
    position pts[6];
    double weights[6];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            pts[i * 3 + j] = (j == 0 ? A : j == 1 ? M : F) + vector(0, 0, 4.0 * i);
            weights[i * 3 + j] = j == 1 ? w : 1.0;
        }
    double const ku[4] = {0, 0, 4, 4}, kv[6] = {A.x(), A.x(), A.x(), F.x(), F.x(), F.x()};
    bs3_surface const bs = bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 2, rational, 0, 0, 3, pts,
                                                    rational ? weights : nullptr, 1e-12, 4, ku, 6, kv, 1e-12);
    for (int level = 0; level < 2; ++level) {
        vector const up(0, 0, 4.0 * level);
        // From the foot back to A, as the profile runs.
        position const e[3] = {F + up, M + up, A + up};
        double const ew[3] = {1, w, 1}, kn[6] = {0, 0, 0, 1, 1, 1};
        b.edges[static_cast<size_t>(3 * level + 2)]->set_geometry(new INTCURVE(intcurve(
            bs3_curve_from_ctrlpts(2, rational, 0, 0, 3, e, rational ? ew : nullptr, 1e-12, 6, kn, 1e-12), 0.0)));
    }
    b.faces[4]->set_geometry(make_surface(spline(bs)));
    obri_test::lop_detail::fit_pcurves(b.faces[4], 1e-9);
}

lop_body filleted_arch() {
    // The foot on the arch: the centre, 1 below the arch along its normal, lies at y = 1.
    double xf = 4.5;
    for (int k = 0; k < 60; ++k) {
        auto h = [](double x) { return arch(x) - 1 / sqrt(1 + arch_slope(x) * arch_slope(x)) - 1; };
        double const d = (h(xf + 1e-7) - h(xf - 1e-7)) / 2e-7;
        xf -= h(xf) / d;
    }
    double const s = arch_slope(xf), w = sqrt(1 + s * s), xc = xf + s / w, yf = arch(xf);
    lop_body b = obri_test::make_prism_body({{-5, 0}, {xc, 0, true, xc, 1, true}, {xf, yf}}, 4);
    obri_test::put_on_flat_spline(b.faces[2], position(-5, 0, 0), vector(xc + 5, 0, 0), vector(0, 0, 4));
    // The arch's quadratic over [-5, xf]: its three poles, in x and y.
    double const a = -5, px = (a + xf) / 2, py = arch(a) + arch_slope(a) * (xf - a) / 2;
    put_on_quadratic_vault(b, position(a, arch(a), 0), position(px, py, 0), position(xf, yf, 0), 1.0);
    return b;
}

// Of the two meetings the gap closes on the one beside it, at x = 5; the arch is carried on
// as the same parabola, so the volume is the arch's.
TEST_F(FacedropTest, TwoExtendedSplineSupportsMeetingTwiceCloseOnTheMeetingBesideTheGap) {
    for (bool boxed : {false, true}) {
        SCOPED_TRACE(boxed ? "box round the body" : "no box");
        trial([&] {
            lop_body b = filleted_arch();
            ASSERT_EQ(body_faults(b.body), "") << "the test body itself";
            FACE *floor = b.faces[2], *vault = b.faces[4], *fillet = b.faces[3];
            position const low = boxed ? position(-6, -1, -1) : position(0, 0, 0);
            position const high = boxed ? position(6, 6, 5) : position(0, 0, 0);
            outcome const o = api_remove_faces(1, &fillet, low, high);
            ASSERT_TRUE(o.ok()) << o.error_number();
            counts const c = count_of(b.body);
            EXPECT_EQ(c.faces, 4);
            EXPECT_EQ(c.edges, 6);
            EXPECT_EQ(c.vertices, 4);
            EXPECT_EQ(body_faults(b.body), "");
            EDGE *made = nullptr;
            for (EDGE *e : edges_of(b.body))
                if (has_edge(b.body, {pos(e->start()), pos(e->end()), [](position const &p) {
                                          return on_segment(p, position(5, 0, 0), position(5, 0, 4));
                                      }}) &&
                    fabs(pos(e->start()).x() - 5) < resabs)
                    made = e;
            ASSERT_NE(made, nullptr) << "the sharp edge at x = 5";
            for (position const &p : samples(made, 20)) {
                EXPECT_LT(off_surface(floor, p), 1e-6);
                EXPECT_LT(off_surface(vault, p), 1e-6);
            }
            EXPECT_NEAR(volume_of(b.body), 4 * 0.2 * (250 - 250.0 / 3), 1e-6 * 100);
            expect_round_trip(b.body);
        });
    }
}

// The same with a circular arch: the circle about (0, -c) through (-5, 0) and (5, 0), 4 high, on
// an exact rational quadratic over x from -5 to the fillet's foot F, its edges on the same
// rational arc. A rational spline is carried on along its end tangent, its edges with it, so
// the gap closes where the tangent at F meets the floor.
struct circle_arch {
    double c = 1.125, R = 5.125;  // R - c = 4, R^2 = 25 + c^2
    double xc, xf, yf;           // the fillet's foot on the floor, F
    circle_arch() {
        // The fillet's centre (xc, 1) lies R - 1 from the circle's centre, F on the ray through it.
        xc = sqrt((R - 1) * (R - 1) - (1 + c) * (1 + c));
        xf = R / (R - 1) * xc;
        yf = -c + R / (R - 1) * (1 + c);
    }
    // Where the tangent at F, normal to F - (0, -c), meets y = 0.
    double meeting() const { return xf + yf * (yf + c) / xf; }
    // Under the arc from -5 to xf, then the triangle under the tangent from xf to the meeting.
    double area() const {
        auto F = [&](double x) { return 0.5 * (x * sqrt(R * R - x * x) + R * R * asin(x / R)); };
        return F(xf) - F(-5) - c * (xf + 5) + 0.5 * (meeting() - xf) * yf;
    }
};

lop_body filleted_circle_arch() {
    circle_arch const k;
    lop_body b = obri_test::make_prism_body({{-5, 0}, {k.xc, 0, true, k.xc, 1, true}, {k.xf, k.yf}}, 4);
    obri_test::put_on_flat_spline(b.faces[2], position(-5, 0, 0), vector(k.xc + 5, 0, 0), vector(0, 0, 4));
    // The arc from A = (-5, 0) to F: its middle pole where the tangents at A and F meet, weighted
    // by the cosine of half the angle the arc turns.
    vector const ra(-5, k.c, 0), rf(k.xf, k.yf + k.c, 0);
    unit_vector const mid = normalise(normalise(ra) + normalise(rf));
    double const w = mid % normalise(ra);
    position const C(0, -k.c, 0), A(-5, 0, 0), F(k.xf, k.yf, 0), M = C + (k.R / w) * mid;
    put_on_quadratic_vault(b, A, M, F, w);
    return b;
}

// Without a box, and within one that holds the new corner but not the arch's far foot (there
// the vault is carried on only a little beyond the corner, where its spline once ran round the
// circle away from its straight continuation).
TEST_F(FacedropTest, ACircularArchIsCarriedOnAlongItsTangentWithItsEdges) {
    circle_arch const k;
    struct {
        char const *what;
        position low, high;
    } const boxes[] = {{"no box", position(0, 0, 0), position(0, 0, 0)},
                       {"a box round the fillet", position(-1, -1, -1), position(8, 5, 5)}};
    for (auto const &bx : boxes) trial([&] {
        SCOPED_TRACE(bx.what);
        lop_body b = filleted_circle_arch();
        ASSERT_EQ(body_faults(b.body), "") << "the test body itself";
        FACE *floor = b.faces[2], *vault = b.faces[4], *fillet = b.faces[3];
        outcome const o = api_remove_faces(1, &fillet, bx.low, bx.high);
        ASSERT_TRUE(o.ok()) << o.error_number();
        counts const c = count_of(b.body);
        EXPECT_EQ(c.faces, 4);
        EXPECT_EQ(c.edges, 6);
        EXPECT_EQ(c.vertices, 4);
        EXPECT_EQ(body_faults(b.body), "");
        position const V0(k.meeting(), 0, 0), V1(k.meeting(), 0, 4);
        EDGE *made = nullptr;
        for (EDGE *e : edges_of(b.body)) {
            position const s = pos(e->start()), t = pos(e->end());
            if (((s - V0).len() < resabs && (t - V1).len() < resabs) ||
                ((s - V1).len() < resabs && (t - V0).len() < resabs))
                made = e;
        }
        ASSERT_NE(made, nullptr) << "the sharp edge at x = " << k.meeting();
        for (position const &p : samples(made, 20)) {
            EXPECT_LT(off_surface(floor, p), 1e-6);
            EXPECT_LT(off_surface(vault, p), 1e-6);
        }
        EXPECT_NEAR(volume_of(b.body), 4 * k.area(), 1e-6 * 100);
        expect_round_trip(b.body);
    });
}

}  // namespace
