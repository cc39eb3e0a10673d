#include <gtest/gtest.h>

#include <math.h>

#include "intersct/kernbody/faceprop/area_props.h"
#include "intersct/kernbody/faceprop/facearea_calculator.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "intersct/kernbody/massprop/massprop_calculator.h"
#include "intersct/kerndata/ptinface/ptinface_calculator.h"
#include "intersct/kernint/makesil/make_sil.h"
#include "intersct/meshsupport/mesh_face_trim.h"
#include "intersct/meshsupport/mesh_loops.h"
#include "intersct/meshsupport/mesh_props.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/large_ptr_array.h"
#include "kernel/meshhusk/mesh/mesh_errmod.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/meshsupport/mesh_faces.h"

namespace {

using namespace mesh_faces;

void in_board(auto work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(1, 0);
}

class MeshProps : public CrossingsTest {
protected:
    static void expect_unmarked(msh_sur *mesh) {
        for (ATTRIB_SURFBACK *b : all_surfbacks(mesh))
            EXPECT_FALSE(b->marked());
    }
    static meshsurf const &surf_of(mesh_face const &f) { return static_cast<meshsurf const &>(f.surf->equation()); }
};

// The prism under the triangle (0,0,0), (1,0,0), (0,1,0) down to z = -H, about (0, 0, -H).
TEST_F(MeshProps, AWholeTriangleInClosedForm) {
    double const H = 2.5;
    tri3_msh_sur *m = nullptr;
    meshsurf *hold = nullptr;
    in_board([&] {
        m = flat_mesh({position(0, 0, 0), position(1, 0, 0), position(0, 1, 0)}, {0, 1, 2});
        hold = new meshsurf(m);
    });
    auto *t = static_cast<ELEM2D *>(m->element());
    plane const proj(position(0, 0, -H), unit_vector(0, 0, 1));
    mass_property const mp = elem_massprop(t, proj, 0, 1e-6, 1e-6, 1e-6, 0);
    double const sgn = mp.volume() > 0 ? 1.0 : -1.0;
    EXPECT_NEAR(fabs(mp.volume()), 0.5 * H, 1e-12);
    vector const want_first = 0.5 * H * vector(1.0 / 3, 1.0 / 3, H / 2);
    EXPECT_NEAR((sgn * mp.first_moment() - want_first).len(), 0.0, 1e-12);
    symtensor const m2 = sgn * mp.second_moment();
    // ∫x² = H/12, ∫xy = H/24, ∫z² = H³/6, ∫xz = ∫yz = H²/12 over the prism.
    EXPECT_NEAR(m2.diagonal().x(), H / 12, 1e-12);
    EXPECT_NEAR(m2.diagonal().y(), H / 12, 1e-12);
    EXPECT_NEAR(m2.diagonal().z(), H * H * H / 6, 1e-12);
    EXPECT_NEAR(fabs(m2.off_diagonal().x()) + fabs(m2.off_diagonal().y()) + fabs(m2.off_diagonal().z()),
                H / 24 + H * H / 12 + H * H / 12, 1e-12);
    // Reversed negates; volume only and volume with first moment agree with the full value.
    mass_property const rev = elem_massprop(t, proj, 0, 1e-6, 1e-6, 1e-6, 1);
    EXPECT_NEAR(rev.volume(), -mp.volume(), 1e-12);
    EXPECT_NEAR((rev.first_moment() + mp.first_moment()).len(), 0.0, 1e-12);
    EXPECT_FALSE(elem_massprop(t, proj, 2, 1e-6, 1e-6, 1e-6, 0).first_set());
    EXPECT_NEAR(elem_massprop(t, proj, 2, 1e-6, 1e-6, 1e-6, 0).volume(), mp.volume(), 1e-12);
    EXPECT_FALSE(elem_massprop(t, proj, 1, 1e-6, 1e-6, 1e-6, 0).second_set());
    // The side from node 0 to node 1 runs along the element's first axis here: it adds nothing,
    // and the two other sides alone give the prism.
    double a = 7;
    area_property const ap = elem_areaprop(t, 1e-6, a);
    EXPECT_NEAR(ap.area(), 0.5, 1e-14);
    EXPECT_EQ(a, 0.0);
    EXPECT_FALSE(ap.first_set());
    in_board([&] { delete hold; });
}

// A tilted triangle against a tilted projection plane: the volume by a second method, the
// signed volume of the prism as the mean height along the projection normal times the
// projected area.
TEST_F(MeshProps, ATiltedTriangle) {
    position const A(0.2, 0.1, 1.0), B(1.3, 0.4, 1.6), C(0.5, 1.2, 2.1);
    tri3_msh_sur *m = nullptr;
    meshsurf *hold = nullptr;
    in_board([&] {
        m = flat_mesh({A, B, C}, {0, 1, 2});
        hold = new meshsurf(m);
    });
    auto *t = static_cast<ELEM2D *>(m->element());
    unit_vector const p = normalise(vector(0.1, -0.2, 1.0));
    plane const proj(position(0.3, -0.1, -0.5), p);
    mass_property const mp = elem_massprop(t, proj, 2, 1e-6, 1e-6, 1e-6, 0);
    double const mean_h = (((A - proj.root_point) % p) + ((B - proj.root_point) % p) + ((C - proj.root_point) % p)) / 3;
    double const proj_area = 0.5 * fabs(((B - A) * (C - A)) % p);
    EXPECT_NEAR(fabs(mp.volume()), mean_h * proj_area, 1e-12);
    in_board([&] { delete hold; });
}

// The unit square of two triangles in z = 0 and the 3 × 3 grid around the origin, each bounded
// along its free sides.
TEST_F(MeshProps, FacesOfWholeAndBoundaryTriangles) {
    struct Case {
        int n;
        double x0, y0;
    } const cases[] = {{1, 0, 0}, {3, -1.5, -1.5}};
    for (Case const &c : cases) {
        mesh_face f;
        tri3_msh_sur *m = nullptr;
        in_board([&] {
            m = grid_mesh(c.n, c.x0, c.y0);
            f = make_mesh_face(m, {grid_boundary(m, c.n, c.x0, c.y0)});
        });
        double const area = c.n * c.n;
        double achieved = 5;
        position o(9, 9, 9);
        unit_vector e1(1, 0, 0), e2(0, 1, 0);
        area_property ap;
        in_board([&] { ap = mesh_areaprop(surf_of(f), f.face, 1e-6, achieved, o, e1, e2); });
        EXPECT_NEAR(ap.area(), area, 1e-9) << c.n;
        EXPECT_NEAR(achieved, 0.0, 1e-9) << c.n;
        EXPECT_EQ((o - position(9, 9, 9)).len(), 0.0) << "frame untouched";
        expect_unmarked(m);
        double const H = 1.75;
        plane const proj(position(0, 0, -H), unit_vector(0, 0, 1));
        int count = 0;
        mass_property mp;
        in_board([&] { mp = mesh_massprop(surf_of(f), f.face, proj, 0, 1e-8, 1e-8, 1e-8, count); });
        EXPECT_EQ(count, 4 * c.n) << "one per coedge";
        EXPECT_NEAR(fabs(mp.volume()), area * H, 1e-7) << c.n;
        double const sgn = mp.volume() > 0 ? 1 : -1;
        vector const centre(c.x0 + c.n / 2.0, c.y0 + c.n / 2.0, H / 2);
        EXPECT_NEAR((sgn * mp.first_moment() - area * H * centre).len(), 0.0, 1e-6) << c.n;
        expect_unmarked(m);
        // The counting pass: the counter goes up, nothing is computed.
        int counted = 3;
        mass_property const none = mesh_massprop(surf_of(f), f.face, proj, 3, 1, 1, 1, counted);
        EXPECT_EQ(counted, 3 + 4 * c.n);
        EXPECT_TRUE(none.unset());
        // Through the driver and the registry.
        int k = 0;
        mass_property through;
        in_board([&] { through = face_mass_pr(f.face, proj, 2, 1e-8, 1e-8, 1e-8, k); });
        EXPECT_NEAR(through.volume(), mp.volume(), 1e-9) << c.n;
        expect_unmarked(m);
    }
}

// The closed unit octahedron as one face without loops: the whole mesh lies in the face, so
// its area is 4√3 and the prisms under its triangles close up to its volume 4/3 whatever the
// projection plane, with the centroid at the centre.
TEST_F(MeshProps, AFaceWithoutLoopsHoldsTheWholeMesh) {
    std::vector<position> const p = {position(1, 0, 0),  position(-1, 0, 0), position(0, 1, 0),
                                     position(0, -1, 0), position(0, 0, 1),  position(0, 0, -1)};
    std::vector<int> tris;
    for (int sx = 0; sx < 2; ++sx)
        for (int sy = 0; sy < 2; ++sy)
            for (int sz = 0; sz < 2; ++sz) {
                int const a = sx, b = 2 + sy, c = 4 + sz;
                // Outward: anticlockwise seen from the octant.
                bool const odd = ((sx + sy + sz) % 2) == 1;
                tris.insert(tris.end(), {a, odd ? c : b, odd ? b : c});
            }
    mesh_face f;
    tri3_msh_sur *m = nullptr;
    in_board([&] {
        m = flat_mesh(p, tris);
        f = make_mesh_face(m, {});
    });
    ASSERT_EQ(f.face->loop(), nullptr);
    for (position const &q : {position(1 / 3.0, 1 / 3.0, 1 / 3.0), position(-0.2, 0.5, -0.3), position(0, 0, 1)})
        EXPECT_EQ(point_in_mesh_loop(surf_of(f), q, nullptr, NULL_REF, 1), point_face_inside);
    double achieved = 5;
    position o;
    unit_vector e1, e2;
    area_property ap;
    in_board([&] { ap = mesh_areaprop(surf_of(f), f.face, 1e-6, achieved, o, e1, e2); });
    EXPECT_NEAR(ap.area(), 4 * sqrt(3.0), 1e-12);
    EXPECT_EQ(achieved, 0.0);
    for (plane const &proj : {plane(position(0, 0, -2), unit_vector(0, 0, 1)),
                              plane(position(0.5, 3, 1), normalise(vector(1, -2, 0.5)))}) {
        int count = 0;
        mass_property mp;
        in_board([&] { mp = mesh_massprop(surf_of(f), f.face, proj, 0, 1e-8, 1e-8, 1e-8, count); });
        EXPECT_NEAR(mp.volume(), 4.0 / 3.0, 1e-12);
        EXPECT_NEAR(((mp.origin() - position(0, 0, 0)) + mp.first_moment() / mp.volume()).len(), 0.0, 1e-12);
        int k = 0;
        mass_property through;
        in_board([&] { through = face_mass_pr(f.face, proj, 2, 1e-8, 1e-8, 1e-8, k); });
        EXPECT_NEAR(through.volume(), 4.0 / 3.0, 1e-12);
    }
}

TEST_F(MeshProps, ATinyFaceAndUnknownElements) {
    mesh_face f;
    tri3_msh_sur *m = nullptr;
    double const s = 0.95e-6;
    in_board([&] {
        position const a(0, 0, 0), b(s, 0, 0), c(s, s, 0), d(0, s, 0);
        m = flat_mesh({a, b, c, d}, {0, 1, 2, 0, 2, 3});
        f = make_mesh_face(m, {{along_side(m, a, b), along_side(m, b, c), along_side(m, c, d), along_side(m, d, a)}});
    });
    double achieved = 0;
    position o;
    unit_vector e1, e2;
    in_board([&] { mesh_areaprop(surf_of(f), f.face, 1e-6, achieved, o, e1, e2); });
    EXPECT_EQ(achieved, -1.0);
    expect_unmarked(m);
    ELEM2D *odd = nullptr;
    in_board([&] { odd = new ELEM2D(); });
    double a = 0;
    EXPECT_EQ(raised_by([&] { elem_areaprop(odd, 1e-6, a); }), UNKNOWN_ELEMENT);
    EXPECT_EQ(raised_by([&] { elem_massprop(odd, plane(position(0, 0, 0), unit_vector(0, 0, 1)), 0, 1, 1, 1, 0); }),
              UNKNOWN_ELEMENT);
    in_board([&] { odd->lose(); });
}

// An element that is no triangle inside a face raises from the middle of a call; the marks of
// that call are cleared, and the next call computes afresh.
TEST_F(MeshProps, ACallAfterAnErrorInsideThePrevious) {
    mesh_face f;
    tri3_msh_sur *m = nullptr;
    ELEM2D *odd = nullptr;
    in_board([&] {
        m = grid_mesh(3, -1.5, -1.5);
        f = make_mesh_face(m, {grid_boundary(m, 3, -1.5, -1.5)});
    });
    plane const proj(position(0, 0, -1), unit_vector(0, 0, 1));
    int count = 0;
    mass_property good;
    in_board([&] { good = mesh_massprop(surf_of(f), f.face, proj, 1, 1e-8, 1e-8, 1e-8, count); });
    // The odd element's centroid is the origin, inside the face.
    in_board([&] {
        odd = new ELEM2D();
        ELEM *last = m->element();
        while (last->next())
            last = last->next();
        last->set_next(odd);
        odd->set_previous(last);
    });
    int err = 0;
    in_board([&] { err = raised_by([&] { mesh_massprop(surf_of(f), f.face, proj, 1, 1e-8, 1e-8, 1e-8, count); }); });
    EXPECT_EQ(err, UNKNOWN_ELEMENT);
    expect_unmarked(m);
    in_board([&] {
        odd->previous()->set_next(nullptr);
        odd->set_previous(nullptr);
        odd->lose();
    });
    mass_property again;
    in_board([&] { again = mesh_massprop(surf_of(f), f.face, proj, 1, 1e-8, 1e-8, 1e-8, count); });
    EXPECT_NEAR(again.volume(), good.volume(), 1e-12);
    EXPECT_NEAR((again.first_moment() - good.first_moment()).len(), 0.0, 1e-12);
    expect_unmarked(m);
}

// Loaded, not started: the four entries under key 30 are found.
TEST(MeshRegistrations, KeyThirtyOfEveryRegistry) {
    {
        meshsurf const s;
        EXPECT_NE(find_massprop_function(s), nullptr);
        EXPECT_NE(find_facearea_function(s), nullptr);
        EXPECT_NE(find_ptinface_function(s), nullptr);
        EXPECT_NE(find_silhouette_function(s), nullptr);
    }
}

}  // namespace
