/*
 * Compares the volume, centroid and second moments computed for bodies and single faces with
 * closed forms for boxes, prisms and discs. A face contributes the signed volume between itself
 * and a projection plane, so a closed body gives the same total for any plane, and faces edge-on
 * to the projection give nothing. Straight edges are integrated exactly and arcs by Simpson's
 * rule, which the returned count makes visible. The cases also cover placed bodies, the passes of
 * the refinement loop, errors raised part-way, sizes near the limit of a double, and whether the
 * reported accuracy covers the true error.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "intersct/kernbody/faceprop/area_props.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "intersct/kernbody/massprop/massprop_calculator.h"
#include "intersct/kernbody/massprop/massprop_errmod.h"
#include "intersct/kernbody/massprop/plane_mass.h"
#include "kernel/kerndata/geometry/stripc_ent.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kerngeom/surface/stripc.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kernbody/props_model.h"
#include "tests/support/block_body.h"

namespace {

using namespace props_test;

class MassProps : public CrossingsTest {};

double constexpr pi = 3.14159265358979323846;

// Closed-form moments of an axis-aligned box about the origin.
mass_property box_truth(position const &lo, position const &hi) {
    // For the box from (0, 0, 0) to (2, 3, 4), V = 24 and c = (1, 1.5, 2), so the first moment is
    // (24, 36, 48) and the diagonal of the second is (32, 72, 128), for example 24 · (1 + 4/12) =
    // 32.
    vector const s = hi - lo;
    double const V = s.x() * s.y() * s.z();
    position const c = lo + 0.5 * s;
    vector const m1 = V * (c - position(0, 0, 0));
    // ∫ x_i x_j dV = V (c_i c_j + δ_ij s_i² / 12).
    vector const cv = c - position(0, 0, 0);
    // V times the outer product is the moment of the whole volume gathered at the centre; the next
    // statement adds the spread of the box about that centre, which has no mixed terms for an
    // axis-aligned box.
    symtensor m2 = V * outer(cv);
    m2 += symtensor(vector(V * s.x() * s.x() / 12, V * s.y() * s.y() / 12, V * s.z() * s.z() / 12), null_vector);
    mass_property m(V, &m1, &m2);
    m.set_origin(position(0, 0, 0));
    return m;
}

// Falls back to the absolute error when the wanted value is 0, which avoids a division by zero.
double rel(double got, double want) { return fabs(got - want) / (fabs(want) > 0 ? fabs(want) : 1.0); }

double tensor_rel(symtensor const &a, symtensor const &b) {
    // One scale for the whole tensor, so entries that should be 0 are measured against the large
    // ones. b must not be the zero tensor.
    double const scale = b.diagonal().len() + b.off_diagonal().len();
    return ((a.diagonal() - b.diagonal()).len() + (a.off_diagonal() - b.off_diagonal()).len()) / scale;
}

// The largest relative error of the three moments of m against truth, about the origin.
double true_error(mass_property m, mass_property truth) {
    // Both arguments are copies, so moving their origins does not touch the caller's values.
    // Moments can be compared only about the same point.
    m.set_origin(position(0, 0, 0));
    truth.set_origin(position(0, 0, 0));
    double e = rel(m.volume(), truth.volume());
    // The truth's first moment is the divisor, so the true body must not have its centroid at the
    // origin.
    e = std::max(e, (m.first_moment() - truth.first_moment()).len() / truth.first_moment().len());
    return std::max(e, tensor_rel(m.second_moment(), truth.second_moment()));
}

void expect_close(mass_property const &m, mass_property const &truth, double tol) {
    EXPECT_LT(true_error(m, truth), tol);
}

// The normal has a nonzero component along each axis, so no face of an axis-aligned box is edge-on
// to it and all six take part in the sum. A plane along an axis would let the four side faces drop
// out unnoticed.
plane const through_all_faces(position(0.3, -0.2, 0.5), normalise(vector(1, 2, 3)));

TEST_F(MassProps, BlockInClosedForm) {
    in_board([&] {
        BODY *b = obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4)).body;
        int count = -1;
        // The third argument chooses the work: 0 gives volume, first and second moments, 1 leaves
        // out the second moments, 2 gives the volume alone, and 3 gives no property and just
        // counts.
        mass_property m = body_mass_pr(b, through_all_faces, 0, 1e-6, count);
        EXPECT_EQ(count, 0) << "straight edges are integrated in closed form";
        EXPECT_LT(rel(m.volume(), 24), 1e-12);
        position const c = m.centroid();
        EXPECT_LT((c - position(1, 1.5, 2)).len(), 1e-12);
        // Moves the moments to the centroid, where the diagonal is V s²/12 on each axis: 24 · 4/12
        // = 8, 24 · 9/12 = 18 and 24 · 16/12 = 32.
        m.set_origin(c);
        symtensor const S = m.second_moment();
        EXPECT_LT(rel(S.diagonal().x(), 8), 1e-12);
        EXPECT_LT(rel(S.diagonal().y(), 18), 1e-12);
        EXPECT_LT(rel(S.diagonal().z(), 32), 1e-12);
        EXPECT_LT(S.off_diagonal().len(), 1e-11);
        // second_moment holds ∫x² and its like, not inertias. The inertia about x is ∫(y² + z²),
        // that is the trace 58 less the x entry: 58 - 8 = 50, and likewise 40 and 26.
        double const trace = S.diagonal().x() + S.diagonal().y() + S.diagonal().z();
        EXPECT_LT(rel(trace - S.diagonal().x(), 50), 1e-12) << "Ixx";
        EXPECT_LT(rel(trace - S.diagonal().y(), 40), 1e-12) << "Iyy";
        EXPECT_LT(rel(trace - S.diagonal().z(), 26), 1e-12) << "Izz";
        vector p;
        matrix axes;
        ASSERT_EQ(raised_by([&] {
                      p = m.princ_inertias();
                      axes = m.princ_axes();
                  }),
                  0);
        // The order and the signs of the axes are left open. For a unit vector, one component of
        // size 1 means that the other two vanish.
        for (int i = 0; i < 3; ++i) {
            vector const a = axes.row(i);
            double const big = std::max({fabs(a.x()), fabs(a.y()), fabs(a.z())});
            EXPECT_LT(fabs(big - 1), 1e-12) << "a coordinate axis";
        }
        EXPECT_LT(m.zeroth_error(), 1e-12);
        double achieved = -1;
        area_property const a = ent_area_prop(b, 1e-6, achieved);
        EXPECT_LT(rel(a.area(), 52), 1e-12);
        EXPECT_EQ(achieved, 0.0);
    });
}

// A projection plane in model space for a placed body: the same as the body in its own space
// with the plane moved back, then placed.
TEST_F(MassProps, TransformedBodyEqualsTheMovedPlaneTransformedBack) {
    transf const placing = rotate_transf(0.6, vector(1, -1, 2)) * translate_transf(vector(5, -2, 1)) *
                           scale_transf(2.0);
    in_board([&] {
        BODY *moved = obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4)).body;
        BODY *own = obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4)).body;
        place(moved, placing);
        int n1 = 0, n2 = 0;
        mass_property const m = body_mass_pr(moved, through_all_faces, 0, 1e-6, n1);
        // The plane is given in model space while the second block has no transform, so the plane
        // is taken into the block's own space by the inverse.
        plane back(through_all_faces);
        back *= placing.inverse();
        mass_property expected = body_mass_pr(own, back, 0, 1e-6, n2);
        // The property is computed before placing and then transformed, while m comes from the
        // placed body. The two agree only if the volume, the moments and the origin all follow the
        // transform.
        expected *= placing;
        expect_close(m, expected, 1e-12);
        // A third route that uses no integration over faces, so an error shared by both
        // body_mass_pr calls would show here.
        mass_property truth = box_truth(position(0, 0, 0), position(2, 3, 4));
        truth *= placing;
        expect_close(m, truth, 1e-12);
        // The scale 2 multiplies volumes by 2³ = 8, giving 192.
        EXPECT_LT(rel(m.volume(), 24 * 8), 1e-12);
    });
}

// One surface-of-face pair each: a disc at height h (up) and its twin at 0 (down) bound the
// cylinder's volume for a projection along z; pairs far apart make the box estimate far too
// large.
std::vector<FACE *> coin(position const &at, double radius, double height) {
    // The lower disc's loop and plane both point along -z, so both normals lead out of the
    // cylinder. The wall is left out because it is edge-on to a projection along z, so the pair is
    // of use with such a projection alone.
    position const top = at + vector(0, 0, height);
    return {plane_face(circle_loop(top, unit_vector(0, 0, 1), vector(radius, 0, 0)), top, unit_vector(0, 0, 1)),
            plane_face(circle_loop(at, unit_vector(0, 0, -1), vector(radius, 0, 0)), at, unit_vector(0, 0, -1))};
}

// The pass lines of the mass-property trace of one body_mass_pr.
std::vector<std::string> passes(BODY *b, double r, mass_property &m) {
    captured_text out;
    // The debug stream and the module's trace level are global, so the stream is kept here and put
    // back below before out goes away at the end of the function.
    FILE *const was = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    massprop_module_header.level = DEBUG_DETAILS;
    int count = 0;
    plane const along_z(position(0, 0, 0), unit_vector(0, 0, 1));
    m = body_mass_pr(b, along_z, 0, r, count);
    massprop_module_header.level = 0;
    set_debug_file_ptr(was);
    std::vector<std::string> lines;
    std::string const t = out.text();
    // The search resumes one character after the last match. A final line without a newline is
    // still taken whole, since find then returns npos and substr stops at the end of the text.
    for (size_t at = t.find("pass "); at != std::string::npos; at = t.find("pass ", at + 1))
        lines.push_back(t.substr(at, t.find('\n', at) - at));
    return lines;
}

TEST_F(MassProps, PassesOfTheRefinementLoop) {
    in_board([&] {
        std::vector<FACE *> near = coin(position(0, 0, 0), 1.0, 1.0);
        // Two coins of radius and height 0.1 at opposite corners of a cube of side 100: the box
        // around them holds about 1e6, the coins 2 · π · 0.01 · 0.1 = 0.00628.
        std::vector<FACE *> far = coin(position(0, 0, 0), 0.1, 0.1), other = coin(position(100, 100, 100), 0.1, 0.1);
        far.insert(far.end(), other.begin(), other.end());
        BODY *compact = body_of(near), *spread = body_of(far);
        double const spread_volume = 2 * pi * 0.01 * 0.1;
        struct row {
            char const *what;
            BODY *body;
            double r;
            size_t passes;
            double volume;
        };
        // A volume near the estimate is settled in one pass. When it falls far below, the
        // tolerances of the first pass were too loose for it and a second pass follows, even with
        // r = 0.
        row const rows[] = {
            {"r = 0, volume near the estimate", compact, 0.0, 1, pi},
            {"r = 0, volume far below it", spread, 0.0, 2, spread_volume},
            {"r = 1e-6, volume far below it", spread, 1e-6, 2, spread_volume},
        };
        for (row const &r : rows) {
            SCOPED_TRACE(r.what);
            mass_property m;
            std::vector<std::string> const lines = passes(r.body, r.r, m);
            EXPECT_EQ(lines.size(), r.passes);
            EXPECT_LT(rel(m.volume(), r.volume), 1e-9);
            if (r.r > 0 && lines.size() == 2) {
                // The second pass's volume tolerance comes from the first pass's volume.
                double tv = 0;
                int n = 0;
                // Reads the count and the first tolerance from the trace text, so a change in the
                // wording of that line breaks the test here.
                ASSERT_EQ(sscanf(lines[1].c_str(), "pass 2: %d integrals, tolerances %lg", &n, &tv), 2);
                // Four discs, each bounded by one circle that needs a numerical integral.
                EXPECT_EQ(n, 4);
                // 0.9 · 1e-6 · 0.00628 / 2 = 2.83e-9. The comparison is relative, to one part in a
                // thousand, because the printed number is rounded.
                EXPECT_NEAR(tv, 0.9 * r.r * spread_volume / 2, 1e-3 * tv);
            }
        }
    });
}

TEST_F(MassProps, DoubleSidedFaceAddsNothing) {
    in_board([&] {
        obri_test::block_body blk = obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4));
        int count = 0;
        mass_property const before = body_mass_pr(blk.body, through_all_faces, 0, 1e-6, count);
        // A rectangle at z = 1, wholly inside the block and facing +z. As a single-sided face it
        // would add the volume between itself and the projection plane.
        FACE *inner = plane_face(polygon_loop({position(0.5, 0.5, 1), position(1.5, 0.5, 1), position(1.5, 2.5, 1),
                                               position(0.5, 2.5, 1)}),
                                 position(0, 0, 1), unit_vector(0, 0, 1));
        inner->set_sides(1);
        // Splices the new face into the shell's chain after faces[5]. The old successor must be
        // handed to inner first, or the faces behind it would be lost.
        inner->set_next(blk.faces[5]->next_in_list());
        blk.faces[5]->set_next(inner);
        EXPECT_FALSE(face_mass_pr(inner, through_all_faces, 0, 1, 1, 1, count).zeroth_set());
        mass_property const after = body_mass_pr(blk.body, through_all_faces, 0, 1e-6, count);
        // Exact equality is meant: a face that adds nothing must not change even the rounding of
        // the sum.
        EXPECT_EQ(after.volume(), before.volume());
    });
}

// A face on a strip surface: a type no calculator serves.
FACE *strip_face() {
    straight const line(position(0, 0, 0), unit_vector(1, 0, 0));
    plane const pl(position(0, 0, 0), unit_vector(0, 0, 1));
    return new FACE(polygon_loop({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0)}), nullptr,
                    new STRIPC(stripc(line, pl)), 0);
}

// Stands in for a calculator that fails. sys_error does not return here, and the last statement
// satisfies the return type.
mass_property raising_calculator(FACE *, surface const &, plane const &, int, double, double, double, int &) {
    sys_error(CANNOT_DO_SURFACE);
    return mass_property();
}

TEST_F(MassProps, ErrorsOfTheDriversFreeTheSurfaceCopy) {
    in_board([&] {
        FACE *face = strip_face();
        plane const along_z(position(0, 0, 0), unit_vector(0, 0, 1));
        int count = 0;
        // The first check depends on this: with a calculator registered for the strip's type, the
        // call would not end in MASS_UNKNOWN_GEOM.
        ASSERT_EQ(find_massprop_function(face->geometry()->equation()), nullptr);
        EXPECT_EQ(raised_by([&] { face_mass_pr(face, along_z, 0, 1, 1, 1, count); }), MASS_UNKNOWN_GEOM);
        EXPECT_STREQ(find_err_mess(MASS_UNKNOWN_GEOM), "face has an unrecognised geometry type");
        {
            // Registers the raising calculator for this surface type, so the driver now gets past
            // its lookup and must pass on the calculator's own error.
            massprop_calculator const raising(face->geometry()->equation().type(), raising_calculator);
            EXPECT_EQ(raised_by([&] { face_mass_pr(face, along_z, 0, 1, 1, 1, count); }), CANNOT_DO_SURFACE);
        }
        FACE *bare = plane_face(polygon_loop({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0)}),
                                position(0, 0, 0), unit_vector(0, 0, 1));
        // The face is built whole and then loses its surface, which must be told apart from a
        // surface of unknown type.
        bare->set_geometry(nullptr);
        EXPECT_EQ(raised_by([&] { face_mass_pr(bare, along_z, 0, 1, 1, 1, count); }), MASS_UNDEF_FACE_GEOM);
    });
}

// A block whose face has a plane of null normal: the mass and the area fail with the plane's own
// error, whichever face it is and whether or not the projection sees the face, never leaving the
// face out (the face x = 4 left out gave area 46 of 52, the volume still 24).
TEST_F(MassProps, FaceOnAPlaneWithoutNormalFailsTheSums) {
    ASSERT_STREQ(find_err_ident(ZERO_PLANE_NORM), "ZERO_PLANE_NORM");
    // Passes through the middle of the block with its normal along z, so the four side faces are
    // edge-on and only top and bottom are seen. Together with through_all_faces this covers faces
    // the projection uses and faces it could skip.
    plane const across_z(position(2, 1.5, 1), unit_vector(0, 0, 1));
    in_board([&] {
        BODY *whole = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body;
        int count = 0;
        double achieved = 0;
        // The intact block first: 4 · 3 · 2 = 24 and 2 · (12 + 8 + 6) = 52, so the failures below
        // come from the altered face.
        EXPECT_LT(rel(body_mass_pr(whole, across_z, 1, 1e-6, count).volume(), 24), 1e-12);
        EXPECT_LT(rel(body_area_prop(whole, 1e-6, achieved).area(), 52), 1e-12);
        for (int f = 0; f < 6; ++f) {
            SCOPED_TRACE(testing::Message() << "face " << f);
            // A new block for each round, because the null normal stays in the face it is given
            // to.
            obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
            obri_test::give_null_normal(b.faces[f]);
            // Eight mass calls for each face, two planes by four values of which. Even which 3,
            // which computes no property, must raise and not pass over the face.
            for (plane const &proj : {across_z, through_all_faces})
                for (int which : {0, 1, 2, 3})
                    EXPECT_EQ(raised_by([&] { body_mass_pr(b.body, proj, which, 1e-6, count); }), ZERO_PLANE_NORM)
                        << "which " << which;
            EXPECT_EQ(raised_by([&] { body_area_prop(b.body, 1e-6, achieved); }), ZERO_PLANE_NORM);
            EXPECT_EQ(raised_by([&] { face_area_prop(b.faces[f], 1e-6, achieved); }), ZERO_PLANE_NORM);
        }
    });
}

// A loop made of one coedge on an edge without geometry, with a partner.
LOOP *isolated_vertex_loop(position const &at, LOOP *next = nullptr) {
    // Both ends of the edge are the same vertex and the edge has no curve, so the loop marks a
    // point on the face.
    auto *v = new VERTEX(new APOINT(at));
    auto *e = new EDGE(v, v, nullptr, 0);
    auto *c = new COEDGE(e, 0, nullptr, nullptr);
    // A loop of one coedge is closed on itself in both directions, so that a walk round it ends
    // where it began.
    c->set_next(c);
    c->set_previous(c);
    // Made for its effect on the edge: a second coedge of the opposite sense gives the first one a
    // partner, the state that MASS_BAD_ISO_VERTEX reports.
    new COEDGE(e, 1, nullptr, nullptr);
    return new LOOP(c, next);
}

// The calculator keeps no state between calls: a call raising part-way leaves the next one sound.
TEST_F(MassProps, SecondCallAfterAnErrorInsideTheFirst) {
    in_board([&] {
        plane const along_z(position(0, 0, 0), unit_vector(0, 0, 1));
        std::vector<position> const square = {position(0, 0, 2), position(1, 0, 2), position(1, 1, 2),
                                              position(0, 1, 2)};
        // The square comes first and the isolated vertex follows as the second loop, so the error
        // strikes after the square's edges could have been summed.
        FACE *bad = plane_face(polygon_loop(square, isolated_vertex_loop(position(0.5, 0.5, 2))), position(0, 0, 2),
                               unit_vector(0, 0, 1));
        FACE *good = plane_face(polygon_loop(square), position(0, 0, 2), unit_vector(0, 0, 1));
        int count = 0;
        EXPECT_EQ(raised_by([&] { face_mass_pr(bad, along_z, 0, 1e-9, 1e-9, 1e-9, count); }), MASS_BAD_ISO_VERTEX);
        mass_property m;
        ASSERT_EQ(raised_by([&] { m = face_mass_pr(good, along_z, 0, 1e-9, 1e-9, 1e-9, count); }), 0);
        // The unit square at z = 2 over the plane z = 0 bounds a volume of 1 · 2 = 2, with its
        // centroid half way up at z = 1. Anything left over from the failed call would shift these
        // values.
        EXPECT_DOUBLE_EQ(m.volume(), 2.0);
        EXPECT_LT((m.centroid() - position(0.5, 0.5, 1)).len(), 1e-14);
    });
}

TEST_F(MassProps, PlaneFaces) {
    in_board([&] {
        plane const along_z(position(0, 0, 0), unit_vector(0, 0, 1));
        double const H = 1.5;
        std::vector<position> const up = {position(0, 0, H), position(2, 0, H), position(2, 3, H),
                                          position(0, 3, H)};
        // Reversing the corners turns the loop round, which the face with normal -z needs.
        std::vector<position> const down(up.rbegin(), up.rend());
        std::vector<position> const wall = {position(0, 0, 0), position(2, 0, 0), position(2, 0, 1),
                                            position(0, 0, 1)};
        struct row {
            char const *what;
            FACE *face;
            double volume;
            int counted;  // with which 3
        };
        // The sign follows the normal: 2 · 3 · 1.5 = 9 facing up and -9 facing down. The square
        // less the unit disc gives (16 - π) · 1.5 = 19.288, and the wall is edge-on to the
        // projection and gives 0.
        row const rows[] = {
            {"parallel, facing up", plane_face(polygon_loop(up), up[0], unit_vector(0, 0, 1)), 6 * H, 4},
            {"parallel, facing down", plane_face(polygon_loop(down), up[0], unit_vector(0, 0, -1)), -6 * H, 4},
            {"perpendicular", plane_face(polygon_loop(wall), wall[0], unit_vector(0, -1, 0)), 0, 0},
            {"square with a hole",
             plane_face(polygon_loop({position(-2, -2, H), position(2, -2, H), position(2, 2, H), position(-2, 2, H)},
                                     circle_loop(position(0, 0, H), unit_vector(0, 0, -1), vector(1, 0, 0))),
                        position(0, 0, H), unit_vector(0, 0, 1)),
             (16 - pi) * H, 5},
        };
        for (row const &r : rows) {
            SCOPED_TRACE(r.what);
            int count = 0;
            // which 3 computes no property and counts edges: four for a rectangle, five with the
            // hole's circle, and none for the perpendicular face, which is dropped before its
            // edges matter. Zero tolerances do no harm, as nothing is integrated.
            mass_property const none = face_mass_pr(r.face, along_z, 3, 0, 0, 0, count);
            EXPECT_FALSE(none.zeroth_set());
            EXPECT_EQ(count, r.counted);
            count = 0;
            mass_property const m = face_mass_pr(r.face, along_z, 0, 1e-10, 1e-10, 1e-10, count);
            EXPECT_NEAR(m.volume(), r.volume, 1e-9);
            // In a real run count gives the numerical integrals instead. The row with five edges
            // is the one with a circle; its four straight edges add nothing to the count.
            EXPECT_EQ(count, r.counted == 5 ? 1 : 0) << "Simpson only for the circle";
            // A face that is edge-on returns a property that was never set, not one set to zero.
            // Code that reads such a result must ask zeroth_set first.
            if (r.volume == 0) {
                EXPECT_FALSE(m.zeroth_set());
            }
        }
    });
}

TEST_F(MassProps, EdgeAlongTheFaceDirectionAddsNoVolume) {
    plane_mass_setup s;
    s.R = position(0, 0, 1);
    s.nf = unit_vector(0, 0, 1);
    s.O = position(0, 0, 0);
    s.p = unit_vector(0, 0, 1);
    s.eu = unit_vector(1, 0, 0);
    s.ev = unit_vector(0, 1, 0);
    s.c = 1;
    s.which = 0;
    // Runs along x at y = 2 and z = 1. Going round a face, such an edge does not advance in y, so
    // it contributes nothing and the result stays unset.
    straight const along(position(0, 2, 1), unit_vector(1, 0, 0));
    EXPECT_FALSE(plane_straight_mass(along, interval(0, 3), s).zeroth_set());
    // Runs along y at x = 3 and z = 1 for a length of 2, so the volume is 3 · 1 · 2 = 6.
    straight const across(position(3, 0, 1), unit_vector(0, 1, 0));
    mass_property const m = plane_straight_mass(across, interval(0, 2), s);
    EXPECT_DOUBLE_EQ(m.volume(), 6.0) << "u h times the length along e_v";
}

TEST_F(MassProps, ErrorModuleTable) {
    struct row {
        int code;
        char const *ident, *text;
    };
    row const rows[] = {
        {CANNOT_DO_SURFACE, "CANNOT_DO_SURFACE", "surface unsuitable for current mass property code"},
        {DIAG_FAILED, "DIAG_FAILED", "diagonalisation of inertial tensor not completed"},
        {DIAG_NEG, "DIAG_NEG", "one or more diagonal terms not positive"},
        {BAD_ORIGINS, "BAD_ORIGINS", "attempt to sum mass properties with differing origins"},
        {TINY_VOLUME, "TINY_VOLUME", "volume too small to calculate first and second moments"},
        {MASS_UNDEF_FACE_GEOM, "UNDEF_FACE_GEOM", "face has undefined geometry"},
        {MASS_UNDEF_COEDGE_GEOM, "UNDEF_COEDGE_GEOM", "parametric face has coedge with undefined geometry"},
        {MASS_UNKNOWN_GEOM, "UNKNOWN_GEOM", "face has an unrecognised geometry type"},
        {MASS_BAD_ISO_VERTEX, "BAD_ISO_VERTEX", "coedge on isolated vertex has partner"},
        {MASS_LARGE_MOMENTS, "LARGE_MOMENTS", "body too large for the moments asked to fit a double"},
    };
    // Steps through the module's table beside rows, so both must keep the same order.
    int index = 0;
    for (row const &r : rows) {
        EXPECT_EQ(r.code, intersct_massprop_errmod.message_code(index++));
        // Identifiers such as UNDEF_FACE_GEOM also occur in the area module. The codes differ, and
        // the module name checked below tells them apart.
        EXPECT_STREQ(find_err_ident(r.code), r.ident);
        EXPECT_STREQ(find_err_mess(r.code), r.text);
        EXPECT_STREQ(find_err_module(r.code), "intersct/kernbody/massprop");
    }
    // Catches a message added to the module without a row, which the loop would not see.
    EXPECT_EQ(intersct_massprop_errmod.count(), 10);
}

// Blocks 4k × 3k × 2k about their middle: the moments asked for are given while they fit a double
// (volume 24k³, centroid at the middle, second moment about it (32, 18, 8)k⁵), and refused with
// LARGE_MOMENTS where the ones asked for would not; the volume and first moment of a block of side
// 4e62 faulted (SIGFPE_FAULT) on the estimate of its second moment, which was not asked for.
TEST_F(MassProps, HugeBlocksGiveTheMomentsThatFit) {
    int const large = MASS_LARGE_MOMENTS;
    struct row {
        double k;
        // Indexed by which. The volume grows as k³, the first moment as k⁴ and the second as k⁵,
        // against a largest double of about 1.8e308: k = 1e62 gives k⁵ = 1e310, k = 1e77 gives
        // 48k⁴ = 4.8e309, and k = 1e103 gives k³ = 1e309.
        int refused[3];  // for which 0, 1, 2
    } const rows[] = {
        {1e60, {0, 0, 0}},
        {1e62, {large, 0, 0}},
        {1e77, {large, large, 0}},
        {1e103, {large, large, large}},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.k);
        position const middle(2 * r.k, 1.5 * r.k, r.k);
        // The plane passes through the middle of the block, so the second moments read below are
        // already about that point and need no set_origin.
        plane const proj(middle, unit_vector(0, 0, 1));
        in_board([&] {
            BODY *b = obri_test::make_block_body(position(0, 0, 0), position(4 * r.k, 3 * r.k, 2 * r.k)).body;
            for (int which : {0, 1, 2}) {
                SCOPED_TRACE(which);
                int count = 0;
                mass_property m;
                // raised_by gives 0 when nothing was raised, so the same comparison serves the
                // rows that succeed and those that are refused.
                EXPECT_EQ(raised_by([&] { m = body_mass_pr(b, proj, which, 1e-6, count); }), r.refused[which]);
                if (r.refused[which] != 0)
                    continue;
                // Formed after the refused cases have been skipped; for k = 1e103 the product
                // would overflow.
                double const k3 = r.k * r.k * r.k;
                EXPECT_LT(rel(m.volume(), 24 * k3), 1e-12);
                if (which <= 1) {
                    // The tolerance grows with k, since at these sizes rounding alone moves a
                    // coordinate by far more than any fixed length.
                    EXPECT_LT((m.centroid() - middle).len(), 1e-12 * r.k);
                }
                if (which == 0) {
                    double const k5 = k3 * r.k * r.k;
                    // 24k³ times the squared side over 12: 24 · 16/12 = 32, 24 · 9/12 = 18 and 24
                    // · 4/12 = 8, each times k⁵.
                    symtensor const S = m.second_moment();
                    EXPECT_LT(rel(S.diagonal().x(), 32 * k5), 1e-12);
                    EXPECT_LT(rel(S.diagonal().y(), 18 * k5), 1e-12);
                    EXPECT_LT(rel(S.diagonal().z(), 8 * k5), 1e-12);
                    EXPECT_LT(S.off_diagonal().len(), 1e-12 * k5);
                }
            }
        });
    }
}

// The achieved accuracy is never below the true relative error (a rounding allowance aside).
TEST_F(MassProps, AchievedAccuracyIsHonest) {
    in_board([&] {
        std::vector<position> const ell = {position(0, 0, 0), position(3, 0, 0), position(3, 1, 0),
                                           position(1, 1, 0), position(1, 2, 0), position(0, 2, 0)};
        // The L is split into boxes of 3 by 1 and 1 by 1, both 1.5 high: 4.5 + 1.5 = 6. Both are
        // about the origin, which adding them requires.
        mass_property l_truth = box_truth(position(0, 0, 0), position(3, 1, 1.5));
        l_truth += box_truth(position(0, 1, 0), position(1, 2, 1.5));
        transf const turn = rotate_transf(0.4, vector(1, 2, -1));
        mass_property turned_truth = box_truth(position(0, 0, 0), position(2, 3, 4));
        turned_truth *= turn;
        // The holed square slab: top and bottom are all a projection along z sees of it.
        double const H = 0.75;
        FACE *top = plane_face(
            polygon_loop({position(-2, -2, H), position(2, -2, H), position(2, 2, H), position(-2, 2, H)},
                         circle_loop(position(0, 0, H), unit_vector(0, 0, -1), vector(1, 0, 0))),
            position(0, 0, H), unit_vector(0, 0, 1));
        FACE *bottom = plane_face(
            polygon_loop({position(-2, -2, 0), position(-2, 2, 0), position(2, 2, 0), position(2, -2, 0)},
                         circle_loop(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0))),
            position(0, 0, 0), unit_vector(0, 0, -1));
        // The area of the 4 by 4 square less the unit disc, 12.858. The slab is 0.75 high, so its
        // volume is 9.644.
        double const A = 16 - pi;
        vector const slab_first(0, 0, A * H * H / 2);
        // ∫x² over the square is 4 · 16/3 = 64/3, and over the unit disc π/4. By symmetry y gives
        // the same, and the mixed moments vanish because hole and square share their centre.
        double const xx = H * (64.0 / 3 - pi / 4);
        symtensor const slab_second(vector(xx, xx, A * H * H * H / 3), null_vector);
        mass_property slab_truth(A * H, &slab_first, &slab_second);
        slab_truth.set_origin(position(0, 0, 0));
        // The half-disc prism: arcs that are not whole periods, so Simpson's rule has errors to
        // report.
        double const r = 1.25, Ah = pi * r * r / 2, ybar = 4 * r / (3 * pi);
        FACE *d_top = plane_face(half_disc_loop(position(0, 0, H), r, true), position(0, 0, H), unit_vector(0, 0, 1));
        FACE *d_bottom =
            plane_face(half_disc_loop(position(0, 0, 0), r, false), position(0, 0, 0), unit_vector(0, 0, -1));
        vector const d_first(0, Ah * ybar * H, Ah * H * H / 2);
        // A half disc has πr⁴/8 for both ∫x² and ∫y² about the centre of its circle, half the
        // value of the full disc, which gives 0.719 here.
        double const dxx = H * pi * r * r * r * r / 8;
        // The shape is symmetric in x but not in y, so the yz moment alone remains among the mixed
        // ones: Ah · ybar · H²/2 = 0.366. It sits first in the off-diagonal vector.
        symtensor const d_second(vector(dxx, dxx, Ah * H * H * H / 3), vector(Ah * ybar * H * H / 2, 0, 0));
        mass_property d_truth(Ah * H, &d_first, &d_second);
        d_truth.set_origin(position(0, 0, 0));
        BODY *turned = obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4)).body;
        place(turned, turn);
        struct row {
            char const *what;
            BODY *body;
            mass_property truth;
            plane proj;
        };
        // The last two bodies consist of top and bottom alone and are therefore paired with a
        // projection along z. The plane through_all_faces would need their walls as well.
        row const rows[] = {
            {"block", obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4)).body,
             box_truth(position(0, 0, 0), position(2, 3, 4)), through_all_faces},
            {"turned block", turned, turned_truth, through_all_faces},
            {"L-shaped prism", prism_body(ell, 1.5), l_truth, through_all_faces},
            {"slab with a round hole", body_of({top, bottom}), slab_truth,
             plane(position(0, 0, 0), unit_vector(0, 0, 1))},
            {"half-disc prism", body_of({d_top, d_bottom}), d_truth, plane(position(0, 0, 0), unit_vector(0, 0, 1))},
        };
        for (row const &r : rows)
            for (double accuracy : {1e-6, 1e-10}) {
                char label[96];
                snprintf(label, sizeof label, "%s at %g", r.what, accuracy);
                SCOPED_TRACE(label);
                int count = 0;
                mass_property const m = body_mass_pr(r.body, r.proj, 0, accuracy, count);
                // zeroth_error is an absolute volume error, so it is divided by the volume to
                // compare with the relative accuracy asked for.
                double const achieved = m.zeroth_error() / m.volume();
                double const truth = rel(m.volume(), r.truth.volume());
                // The reported error must cover the true one. The 1e-14 allows for rounding in
                // bodies with straight edges, whose reported error can be next to nothing.
                EXPECT_GE(achieved + 1e-14, truth);
                EXPECT_LE(achieved, accuracy);
                // The accuracy asked for governs the volume; the first and second moments get a
                // thousand times as much room, 1e-3 and 1e-7 for the two accuracies used.
                EXPECT_LT(true_error(m, r.truth), std::max(1e3 * accuracy, 1e-12));
                char errors[96];
                snprintf(errors, sizeof errors, "true %.3g, achieved %.3g, all moments %.3g", truth, achieved,
                         true_error(m, r.truth));
                // Keeps the measured errors in the test report, under a key that names body and
                // accuracy, so that the figures of a passing run can be read too.
                RecordProperty(label, errors);
            }
    });
}

}  // namespace
