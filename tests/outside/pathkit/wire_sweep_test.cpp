// One coedge swept along another, turned (api_sw_chain_wire) and rigid (api_rsw_wire_path):
// the face's surface against closed forms, its boundary against the input edges, the sheet's
// structure, its area, the refusals and the api frame.

#include "outside/pathkit/wire_sweep.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <functional>
#include <memory>
#include <string>

#include "intersct/kernbody/faceprop/area_props.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "outside/buildkit/coedge_pcurve.h"
#include "outside/buildkit/make_wire.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/outside/pathkit/pathkit_test_support.h"
#include "tests/support/pcurve_checks.h"

namespace {

using namespace pathkit_test;

std::shared_ptr<curve> line(position const &root, vector const &d) {
    return std::make_shared<straight>(root, normalise(d), 1.0);
}
std::shared_ptr<curve> arc(position const &c, unit_vector const &n, vector const &major) {
    return std::make_shared<ellipse>(c, n, major, 1.0);
}
// The exact twisted cubic (t, t², t³) on [0, 1]: its Bezier polygon.
std::shared_ptr<curve> twisted_cubic() {
    position const pts[4] = {position(0, 0, 0), position(1.0 / 3, 0, 0), position(2.0 / 3, 1.0 / 3, 0),
                             position(1, 1, 1)};
    double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return std::make_shared<intcurve>(bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 1e-10, 8, knots, 1e-10),
                                      0.0);
}

// A rotation of w about the unit axis n by the angle that takes a into b about n.
vector turned(vector const &w, unit_vector const &n, vector const &a, vector const &b) {
    double const th = atan2((a * b) % n, a % b);
    vector const nn(n.x(), n.y(), n.z());
    return w * cos(th) + (nn * w) * sin(th) + nn * ((nn % w) * (1 - cos(th)));
}

enum calls { turned_call = 1, rigid_call = 2, both_calls = 3 };

struct sweep_case {
    char const *name;
    std::function<piece()> shape, path;
    int calls;
    // The turned sweep turns the shape about this axis with the path (a circular path); none:
    // it carries the shape rigidly (a straight path, or a shape along the turning axis).
    bool turns;
    position axis_root;
    unit_vector axis;
    // A property every surface point has; null for none.
    std::function<bool(position const &)> on;
    double turned_area, rigid_area;  // NaN: by the numeric integral of |s' x p'|
};

// The area of s(u) + p(v) - P: the integral of |s'(u) x p'(v)|, 24-point Gauss rule each way
// on 8 panels.
// The area swept by turning s through the path's angle about the axis (Pappus): the angle
// times the integral of the distance to the axis along s, by the same rule.
double turned_area(piece const &s, position const &root, unit_vector const &n, double angle) {
    double const x[3] = {0.0, 0.7745966692414834, -0.7745966692414834}, w[3] = {8.0 / 9, 5.0 / 9, 5.0 / 9};
    double total = 0.0;
    int const n_panels = 8;
    double const du = (s.t1 - s.t0) / n_panels;
    for (int i = 0; i < n_panels; ++i)
        for (int a = 0; a < 3; ++a) {
            double const u = s.t0 + du * (i + 0.5 + 0.5 * x[a]);
            double const dist = ((s.c->eval_position(u) - root) * n).len();
            total += w[a] * 0.5 * du * s.c->eval_deriv(u).len() * dist;
        }
    return angle * total;
}

double sum_area(piece const &s, piece const &p) {
    double const x[3] = {0.0, 0.7745966692414834, -0.7745966692414834}, w[3] = {8.0 / 9, 5.0 / 9, 5.0 / 9};
    double total = 0.0;
    int const n = 8;
    double const du = (s.t1 - s.t0) / n, dv = (p.t1 - p.t0) / n;
    for (int i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a)
            for (int j = 0; j < n; ++j)
                for (int b = 0; b < 3; ++b) {
                    double const u = s.t0 + du * (i + 0.5 + 0.5 * x[a]), v = p.t0 + dv * (j + 0.5 + 0.5 * x[b]);
                    total += w[a] * w[b] * 0.25 * du * dv * (s.c->eval_deriv(u) * p.c->eval_deriv(v)).len();
                }
    return total;
}

std::vector<sweep_case> const &sweep_cases() {
    static std::vector<sweep_case> const cases = {
        {"QuarterCircleAlongLine",
         [] { return piece{arc(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0)), 0, pi / 2, 1}; },
         [] { return piece{line(position(1, 0, 2), vector(0, 0, -1)), 0, 2, 0}; }, both_calls, false,
         position(), unit_vector(0, 0, 1),
         [](position const &X) {
             return fabs(hypot(X.x(), X.y()) - 1) < 1e-9 && X.z() > -1e-9 && X.z() < 2 + 1e-9;
         },
         pi, pi},
        {"LineAlongQuarterCircle",
         [] { return piece{line(position(0, 0, 1), vector(0, 0, -1)), 0, 1, 1}; },
         [] { return piece{arc(position(-2, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0)), 0, pi / 2, 0}; },
         both_calls, false, position(), unit_vector(0, 0, 1),
         [](position const &X) { return fabs(hypot(X.x() + 2, X.y()) - 2) < 1e-9; }, pi, pi},
        {"LineAlongLine",
         [] { return piece{line(position(2, 0, 0), vector(-1, 0, 0)), 0, 2, 1}; },
         [] { return piece{line(position(0, 0, 0), vector(1, 1, 1)), 0, sqrt(3.0), 1}; }, both_calls, false,
         position(), unit_vector(0, 0, 1),
         [](position const &X) { return fabs(X.y() - X.z()) < 1e-9; }, 2 * sqrt(2.0), 2 * sqrt(2.0)},
        // The path's plane, upright through (1, 0, 0) along (1, 1, 0), meets the shape's in a
        // direction neither curve's tangent takes: the rigid sweep is regular to its corners.
        {"QuarterCircleAlongPerpendicularQuarterCircle",
         [] { return piece{arc(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0)), 0, pi / 2, 1}; },
         [] {
             return piece{arc(position(1 + sqrt(0.5), sqrt(0.5), 0), normalise(vector(1, -1, 0)),
                              vector(-sqrt(0.5), -sqrt(0.5), 0)),
                          0, pi / 2, 0};
         },
         both_calls, true, position(1 + sqrt(0.5), sqrt(0.5), 0), normalise(vector(1, -1, 0)), nullptr, NAN, NAN},
        // The shape runs from the path to the centre it turns about: the side at its end shrinks
        // to the centre and the face is a sector of three edges.
        {"RadiusAlongQuarterCircle", [] { return piece{line(position(0, 0, 0), vector(1, 0, 0)), 0, 1, 1}; },
         [] { return piece{arc(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0)), 0, pi / 2, 0}; },
         turned_call, true, position(0, 0, 0), unit_vector(0, 0, 1),
         [](position const &X) { return fabs(X.z()) < 1e-12 && hypot(X.x(), X.y()) < 1 + 1e-9; }, pi / 4, NAN},
        {"TwistedCubicAlongLine", [] { return piece{twisted_cubic(), 0, 1, 0}; },
         [] { return piece{line(position(0, 0, 0), vector(0, 0, -1)), 0, 1, 0}; }, rigid_call, false, position(),
         unit_vector(0, 0, 1), nullptr, NAN, NAN},
        {"LineAlongTwistedCubic", [] { return piece{line(position(0, 1, 0), vector(0, -1, 0)), 0, 1, 1}; },
         [] { return piece{twisted_cubic(), 0, 1, 1}; }, rigid_call, false, position(), unit_vector(0, 0, 1),
         nullptr, NAN, NAN},
    };
    return cases;
}

struct sweep_param {
    int index;
    bool rigid;
};

class Sweeps : public PathkitTest, public ::testing::WithParamInterface<sweep_param> {};

// The path piece run from P: its point at v and its range.
struct path_run {
    piece p;
    bool from_end;
    position at(double v) const { return p.at(from_end ? -v : v); }
    double lo() const { return from_end ? -p.hi() : p.lo(); }
    double hi() const { return from_end ? -p.lo() : p.hi(); }
};

TEST_P(Sweeps, FaceMatchesTheClosedFormAndTheInputEdges) {
    sweep_case const &k = sweep_cases()[GetParam().index];
    bool const rigid = GetParam().rigid;
    piece const s = k.shape(), p = k.path();
    trial([&] {
        BODY *shape = wire_body(s), *path = wire_body(p), *path_copy = wire_body(p);
        outcome r(0);
        if (rigid) {
            r = api_rsw_wire_path(shape, body_coedge(path));
        } else {
            ENTITY_LIST list;
            list.add(body_coedge(shape));
            r = api_sw_chain_wire(list, path, 0.0, 0);
        }
        ASSERT_TRUE(r.ok()) << find_err_ident(r.error_number());
        EXPECT_EQ(sheet_faults(shape), "");
        EXPECT_EQ(obri_test::compare_bodies(path, path_copy), "") << "the path body is untouched";
        FACE *f = only_face(shape);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->sense(), 0);
        EXPECT_EQ(f->sides(), 0);

        // The path runs from the shape's end it meets.
        bool const at_shape_end = (p.start() - s.end()).len() < resabs || (p.end() - s.end()).len() < resabs;
        position const P = at_shape_end ? s.end() : s.start();
        path_run const q{p, (p.end() - P).len() < resabs};
        surface const &surf = f->geometry()->equation();
        EXPECT_NEAR(surf.param_range_u().start_pt(), s.lo(), 1e-12);
        EXPECT_NEAR(surf.param_range_u().end_pt(), s.hi(), 1e-12);
        EXPECT_NEAR(surf.param_range_v().start_pt(), q.lo(), 1e-12);
        EXPECT_NEAR(surf.param_range_v().end_pt(), q.hi(), 1e-12);

        auto closed = [&](double u, double v) {
            if (rigid || !k.turns)
                return s.at(u) + (q.at(v) - P);
            return k.axis_root + turned(s.at(u) - k.axis_root, k.axis, P - k.axis_root, q.at(v) - k.axis_root);
        };
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= 5; ++j) {
                double const u = s.lo() + (s.hi() - s.lo()) * i / 6.0, v = q.lo() + (q.hi() - q.lo()) * j / 6.0;
                position const X = surf.eval_position(par_pos(u, v));
                EXPECT_LT((X - closed(u, v)).len(), 1e-9) << i << " " << j;
                if (k.on) {
                    EXPECT_TRUE(k.on(X)) << i << " " << j;
                }
            }

        // The loop: shape, the side at its end, the shape's last copy back, the side at its start.
        // A side whose ends meet is left out, with its second corner.
        std::vector<position> corners = {closed(s.lo(), q.lo()), closed(s.hi(), q.lo()), closed(s.hi(), q.hi()),
                                         closed(s.lo(), q.hi())};
        if ((corners[1] - corners[2]).len() < resabs)
            corners.erase(corners.begin() + 2);
        else if ((corners[0] - corners[3]).len() < resabs)
            corners.erase(corners.begin() + 3);
        std::vector<COEDGE *> const cs = ring(f->loop());
        ASSERT_EQ(cs.size(), corners.size());
        for (size_t i = 0; i < corners.size(); ++i)
            EXPECT_LT((vertex_pos(cs[i]->start()) - corners[i]).len(), 1e-9) << i;
        // The edges the caller stitches on: the shape and the path, ends and middle.
        auto same_as = [](COEDGE *c, piece const &pc, bool backwards) {
            interval const r = coedge_range(c);
            double worst = 0.0;
            for (int i = 0; i <= 2; ++i) {
                double const t = pc.lo() + (pc.hi() - pc.lo()) * i / 2.0;
                double const tc = r.interpolate(backwards ? 1 - i / 2.0 : i / 2.0);
                worst = fmax(worst, (coedge_point(c, tc) - pc.at(t)).len());
            }
            return worst;
        };
        EXPECT_LT(same_as(cs[0], s, false), resabs);
        // The side through P runs from the shape to the last copy: forward along the path from P.
        COEDGE *side = at_shape_end ? cs[1] : cs.back();
        bool const side_up = at_shape_end;  // the start side runs backwards in the loop
        EXPECT_LT(same_as(side, p, q.from_end == side_up), resabs);

        double const want = rigid ? k.rigid_area : k.turned_area;
        double achieved = 0.0;
        double const area = face_area_prop(f, 1e-7, achieved).area();
        double const numeric = rigid || !k.turns ? sum_area(s, p) : turned_area(s, k.axis_root, k.axis, pi / 2);
        EXPECT_NEAR(area, isnan(want) ? numeric : want, 1e-5 * area);
        // Where the sheet is a known surface, its area by the exact parameter curves is the
        // closed form's to rounding.
        if (!isnan(want)) {
            EXPECT_NEAR(area, want, 1e-12 * want);
        }
        // Shape, path and their copies lie on parameter lines: their pcurves are those lines,
        // on the edges within 1e-10, and the area is the same with the curves fitted afresh
        // (within what the fit's tolerance moves it).
        for (COEDGE *c : cs) {
            EXPECT_LT(obri_test::pcurve_gap(c), 1e-10);
            EXPECT_TRUE(obri_test::on_parameter_line(c));
        }
        zk_add_pcurves_to_entity(f);
        EXPECT_NEAR(area, face_area_prop(f, 1e-7, achieved).area(), 1e-10 * area);
    });
}

std::vector<sweep_param> sweep_params() {
    std::vector<sweep_param> out;
    for (int i = 0; i < (int)sweep_cases().size(); ++i) {
        if (sweep_cases()[i].calls & turned_call)
            out.push_back({i, false});
        if (sweep_cases()[i].calls & rigid_call)
            out.push_back({i, true});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Table, Sweeps, ::testing::ValuesIn(sweep_params()),
                         [](::testing::TestParamInfo<sweep_param> const &i) {
                             return std::string(sweep_cases()[i.param.index].name) +
                                    (i.param.rigid ? "Rigid" : "Turned");
                         });

}  // namespace

namespace {

using namespace pathkit_test;

class PlacedBodies : public PathkitTest {};

// The shape's body turned a quarter about z and lifted by 5, the path's body moved along x: the
// path meets the shape in model space and the face is made in the shape body's own
// coordinates (the path's placement first, then the shape's undone).
TEST_F(PlacedBodies, FaceIsMadeInTheShapeBodysSpace) {
    for (int rigid = 0; rigid < 2; ++rigid)
        trial([&] {
            piece const s{std::make_shared<ellipse>(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0),
                          0, pi / 2, 1};
            piece const p{std::make_shared<straight>(position(-1, 1, 5), unit_vector(0, 0, 1), 1.0), 0, 2, 0};
            BODY *shape = wire_body(s), *path = wire_body(p);
            shape->set_transform(new TRANSFORM(rotate_transf(pi / 2, vector(0, 0, 1)) *
                                               translate_transf(vector(0, 0, 5))));
            path->set_transform(new TRANSFORM(translate_transf(vector(1, 0, 0))));
            outcome r(0);
            if (rigid) {
                r = api_rsw_wire_path(shape, body_coedge(path));
            } else {
                ENTITY_LIST list;
                list.add(body_coedge(shape));
                r = api_sw_chain_wire(list, path, 0.0, 0);
            }
            ASSERT_TRUE(r.ok()) << find_err_ident(r.error_number());
            EXPECT_EQ(sheet_faults(shape), "");
            std::vector<COEDGE *> const cs = ring(only_face(shape)->loop());
            ASSERT_EQ(cs.size(), 4u);
            position const corners[4] = {position(0, 1, 0), position(1, 0, 0), position(1, 0, 2), position(0, 1, 2)};
            for (int i = 0; i < 4; ++i)
                EXPECT_LT((vertex_pos(cs[i]->start()) - corners[i]).len(), 1e-9) << rigid << " " << i;
        });
}

}  // namespace

