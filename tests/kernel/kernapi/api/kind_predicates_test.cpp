/*
 * Checks the predicates that sort surfaces, curves, faces, edges and bodies by kind, along with
 * the names given by get_entity_type_string(). The main tests walk tables in which a row makes one
 * object and lists the answer of each predicate, so wrong yes answers show up as well as missing
 * ones. Entities are made and lost inside operation(). Bodies are put together by make_body(),
 * which can take faces off a shell; the test has to put them back before it ends the body.
 */
#include "kernel/kernapi/api/kind_predicates.h"

#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/kerndata/attrib/attrib_hbl.h"
#include "kernel/kerndata/attrib/attrib_sys.h"
#include "kernel/kerndata/data/restore_def.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/topology_compare.h"

namespace {

using entity_test::operation;

class KindPredicate : public ModellerTest {};

position const O(0, 0, 0);
unit_vector const Z(0, 0, 1);

// A cone of half angle asin(s) about z on a base of radius 2 and the given ratio.
cone make_cone(double ratio, double s, double c) { return cone(O, Z, vector(2, 0, 0), ratio, s, c); }

TEST_F(KindPredicate, SurfacesAndCurvesByTheirKindNumbers) {
    struct {
        char const *what;
        std::function<surface *()> make;
        // A cylinder is a cone whose half angle has sine 0, so its rows also say yes to cone. Only
        // the one with ratio 1.0 counts as a cylinder; with ratio 0.5 it is a cone and nothing
        // else.
        bool plane, cone, cylinder, sphere, torus;
    } const surfaces[] = {
        {"plane", [] { return new plane(O, Z); }, true, false, false, false, false},
        {"cone", [] { return new cone(make_cone(1.0, 0.6, 0.8)); }, false, true, false, false, false},
        {"circular cylinder", [] { return new cone(make_cone(1.0, 0.0, 1.0)); }, false, true, true, false, false},
        {"elliptical cylinder", [] { return new cone(make_cone(0.5, 0.0, 1.0)); }, false, true, false, false, false},
        {"sphere", [] { return new sphere(O, 3); }, false, false, false, true, false},
        {"torus", [] { return new torus(O, Z, 4, 1); }, false, false, false, false, true},
    };
    for (auto const &c : surfaces) {
        surface *s = c.make();
        EXPECT_EQ(is_plane(s), c.plane) << c.what;
        EXPECT_EQ(is_cone(s), c.cone) << c.what;
        EXPECT_EQ(is_cylinder(s), c.cylinder) << c.what;
        EXPECT_EQ(is_sphere(s), c.sphere) << c.what;
        EXPECT_EQ(is_torus(s), c.torus) << c.what;
        EXPECT_FALSE(is_spline(s)) << c.what;
        // Each row makes its surface with new, and the loop owns it.
        delete s;
    }
    EXPECT_FALSE(is_cylinder(nullptr));

    straight const line(O, Z);
    ellipse const circle(O, Z, vector(1, 0, 0), 1.0);
    // Built without any geometry, which is enough here because the answer has to come from the
    // kind alone.
    intcurve const approximated;
    struct {
        char const *what;
        curve const *c;
        bool straight, ellipse, intcurve;
    } const curves[] = {
        {"straight", &line, true, false, false},
        {"ellipse", &circle, false, true, false},
        {"intcurve", &approximated, false, false, true},
    };
    for (auto const &c : curves) {
        EXPECT_EQ(is_straight(c.c), c.straight) << c.what;
        EXPECT_EQ(is_ellipse(c.c), c.ellipse) << c.what;
        EXPECT_EQ(is_intcurve(c.c), c.intcurve) << c.what;
    }
}

TEST_F(KindPredicate, FacesByTheirSurfaceEntity) {
    struct {
        char const *what;
        std::function<SURFACE *()> make;
        bool planar, cylindrical, conical, spherical, toroidal, spline;
        // Where several predicates hold, the name follows the narrowest: the circular cylinder is
        // both cylindrical and conical but is called "cylindrical face". The elliptical one is
        // only conical and is named so.
        char const *name;
    } const cases[] = {
        {"plane", [] { return new PLANE(O, Z); }, true, false, false, false, false, false, "planar face"},
        {"cylinder", [] { return new CONE(make_cone(1.0, 0.0, 1.0)); }, false, true, true, false, false,
         false, "cylindrical face"},
        {"elliptical cylinder", [] { return new CONE(make_cone(0.5, 0.0, 1.0)); }, false, false, true, false, false,
         false, "conical face"},
        {"cone", [] { return new CONE(make_cone(1.0, 0.6, 0.8)); }, false, false, true, false, false, false, "conical face"},
        {"sphere", [] { return new SPHERE(O, 3); }, false, false, false, true, false, false, "spherical face"},
        {"torus", [] { return new TORUS(O, Z, 4, 1); }, false, false, false, false, true, false, "toroidal face"},
        {"spline", [] { return new SPLINE(); }, false, false, false, false, false, true, "spline face"},
        {"no surface", [] { return nullptr; }, false, false, false, false, false, false, "face"},
    };
    for (auto const &c : cases) {
        FACE *f = nullptr;
        // A face with nothing but its surface is enough, since the answers depend on the surface
        // alone. The surface is an entity too, so it is made within the same operation.
        operation([&] { f = new FACE(nullptr, nullptr, c.make(), 0); });
        EXPECT_EQ(is_planar_face(f), c.planar) << c.what;
        EXPECT_EQ(is_cylindrical_face(f), c.cylindrical) << c.what;
        EXPECT_EQ(is_conical_face(f), c.conical) << c.what;
        EXPECT_EQ(is_spherical_face(f), c.spherical) << c.what;
        EXPECT_EQ(is_toroidal_face(f), c.toroidal) << c.what;
        EXPECT_EQ(is_spline_face(f), c.spline) << c.what;
        EXPECT_STREQ(get_entity_type_string(f), c.name) << c.what;
        // An entity of the wrong kind must get a plain no, not be read as an edge or a body.
        EXPECT_FALSE(is_curve_edge(f)) << c.what;
        EXPECT_FALSE(is_solid_body(f)) << c.what;
        operation([&] { f->lose(); });
    }
}

TEST_F(KindPredicate, EdgesByTheirCurveEntity) {
    struct {
        char const *what;
        std::function<CURVE *()> make;
        // A circle is an ellipse of ratio 1.0, so it answers yes to both elliptical and circular
        // and takes the narrower name; at ratio 0.5 only elliptical holds. An edge without a curve
        // answers no throughout and is named as degenerate.
        bool curve, linear, elliptical, circular, intcurve;
        char const *name;
    } const cases[] = {
        {"straight", [] { return new STRAIGHT(O, Z); }, true, true, false, false, false, "linear edge"},
        {"circle", [] { return new ELLIPSE(O, Z, vector(1, 0, 0), 1.0); }, true, false, true, true, false,
         "circular edge"},
        {"ellipse", [] { return new ELLIPSE(O, Z, vector(1, 0, 0), 0.5); }, true, false, true, false, false,
         "elliptical edge"},
        {"intcurve", [] { return new INTCURVE(); }, true, false, false, false, true, "spline edge"},
        {"no curve", [] { return nullptr; }, false, false, false, false, false, "degenerate edge"},
    };
    for (auto const &c : cases) {
        EDGE *e = nullptr;
        operation([&] { e = new EDGE(nullptr, nullptr, c.make(), 0); });
        EXPECT_EQ(is_curve_edge(e), c.curve) << c.what;
        EXPECT_EQ(is_linear_edge(e), c.linear) << c.what;
        EXPECT_EQ(is_elliptical_edge(e), c.elliptical) << c.what;
        EXPECT_EQ(is_circular_edge(e), c.circular) << c.what;
        EXPECT_EQ(is_intcurve_edge(e), c.intcurve) << c.what;
        EXPECT_STREQ(get_entity_type_string(e), c.name) << c.what;
        EXPECT_FALSE(is_planar_face(e)) << c.what;
        operation([&] { e->lose(); });
    }
}

// Bodies made of a block, a second block as a second lump, wires in the first shell and wires
// of the body itself.
struct body_parts {
    // second_lump, faces and shell_wire have an effect only when lump is set, because they change
    // or extend that first lump. body_wire works with or without it.
    bool lump, second_lump, faces, shell_wire, body_wire;
};

struct body_case {
    char const *what;
    body_parts parts;
    // In the rows below, solid means faces and no wires, wire means wires and no faces, and mixed
    // means faces and wires in the shell with no free wire on the body. Connected follows the
    // lumps: true with exactly one, whatever its shell holds, and false with none or two.
    bool solid, connected, wire, mixed;
    char const *name;
};

// The smallest closed wire: one edge that starts and ends at the same vertex. Its circle of radius
// 1 about (-1, 0, 0) passes through the origin, where the vertex is.
WIRE *lone_wire() {
    auto *v = new VERTEX(new APOINT(O));
    auto *e = new EDGE(v, v, new ELLIPSE(position(-1, 0, 0), Z, vector(1, 0, 0), 1.0), 0);
    auto *k = new COEDGE(e, 0, nullptr, nullptr);
    // The only coedge follows and precedes itself, which closes the ring.
    k->set_next(k);
    k->set_previous(k);
    auto *w = new WIRE(k, nullptr);
    k->set_wire(w);
    return w;
}

// Without faces the block's faces are taken off its shell and handed back in detached.
BODY *make_body(body_parts const &p, FACE *&detached) {
    BODY *b = nullptr;
    if (p.lump) {
        b = obri_test::make_block_body(O, position(1, 1, 1)).body;
        SHELL *s = b->lump()->shell();
        if (!p.faces) {
            // From here on nothing in the body leads to the faces, so the caller must keep this
            // pointer to be able to end them.
            detached = s->face_list();
            s->set_face(nullptr);
        }
        if (p.shell_wire) {
            WIRE *w = lone_wire();
            // Both directions are linked by hand, shell to wire and wire back to shell.
            s->set_wire(w);
            w->set_shell(s);
        }
        if (p.second_lump) {
            BODY *other = obri_test::make_block_body(position(2, 0, 0), position(3, 1, 1)).body;
            LUMP *l = other->lump();
            // The lump is taken off first, so that losing the emptied body does not take it along.
            // It is then chained behind the first lump and told its new owner.
            other->set_lump(nullptr);
            other->lose();
            b->lump()->set_next(l);
            l->set_body(b);
        }
    } else {
        // The cast selects the constructor that takes a lump; a bare nullptr would not say which
        // type is meant.
        b = new BODY(static_cast<LUMP *>(nullptr));
    }
    if (p.body_wire) {
        WIRE *w = lone_wire();
        b->set_wire(w);
        w->set_body(b);
    }
    return b;
}

TEST_F(KindPredicate, BodiesByTheirLumpsShellsAndWires) {
    body_case const cases[] = {
        {"block", {true, false, true, false, false}, true, true, false, false, "solid body"},
        {"two blocks", {true, true, true, false, false}, true, false, false, false, "solid body"},
        {"wires only", {false, false, false, false, true}, false, false, true, false, "wire body"},
        {"shell of wires", {true, false, false, true, false}, false, true, true, false, "wire body"},
        {"shell of faces and wires", {true, false, true, true, false}, false, true, false, true, "body"},
        {"block and a free wire", {true, false, true, false, true}, false, true, false, false, "body"},
        {"faces and wires with a free wire", {true, false, true, true, true}, false, true, false, false, "body"},
        {"nothing", {false, false, false, false, false}, false, false, false, false, "body"},
    };
    for (body_case const &c : cases) {
        BODY *b = nullptr;
        FACE *detached = nullptr;
        operation([&] { b = make_body(c.parts, detached); });
        EXPECT_EQ(is_solid_body(b), c.solid) << c.what;
        EXPECT_EQ(is_connected_body(b), c.connected) << c.what;
        EXPECT_EQ(is_wire_body(b), c.wire) << c.what;
        EXPECT_EQ(is_mixed_body(b), c.mixed) << c.what;
        EXPECT_STREQ(get_entity_type_string(b), c.name) << c.what;
        // Putting the faces back and losing the tree happen in one operation, so the half-restored
        // shell is not left as a result of its own.
        operation([&] {
            if (detached)  // back on the shell, so that they are lost with the rest
                b->lump()->shell()->set_face(detached);
            obri_test::lose_body_tree(b);
        });
    }
    EXPECT_FALSE(is_solid_body(nullptr));
    EXPECT_STREQ(get_entity_type_string(nullptr), "");
}

TEST_F(KindPredicate, OtherEntitiesAreNamedByTheirClass) {
    APOINT *p = nullptr;
    operation([&] { p = new APOINT(O); });
    // A point has no finer kinds to tell apart, so its name is that of the class.
    EXPECT_STREQ(get_entity_type_string(p), "point");
    EXPECT_FALSE(is_solid_body(p));
    EXPECT_FALSE(is_linear_edge(p));
    operation([&] { p->lose(); });
}

// Finds the type code by walking the registered attribute subclasses by name, a route separate
// from the get functions it is compared with. A name that is not on the list gives -1.
int registered_attribute(char const *name) {
    for (restore_def const *r = ATTRIB_subclasses; r; r = r->next())
        if (strcmp(r->name(), name) == 0)
            return r->type();
    return -1;
}

TEST_F(KindPredicate, AttributeTypeCodesAreTheRegisteredOnes) {
    EXPECT_EQ(get_ATTRIB_SYS_TYPE(), registered_attribute("sys"));
    EXPECT_EQ(get_ATTRIB_HBL_TYPE(), registered_attribute("hbl"));
    // Also catches the case in which neither name is registered and both codes are -1, which the
    // two equalities above would let through.
    EXPECT_NE(get_ATTRIB_SYS_TYPE(), get_ATTRIB_HBL_TYPE());
    APOINT *p = nullptr;
    ATTRIB_SYS *a = nullptr;
    operation([&] {
        p = new APOINT(O);
        a = new ATTRIB_SYS(p);
    });
    // The attribute was made with the point as its owner, so a search from the point must find
    // that very object under the one code and nothing under the other.
    EXPECT_EQ(find_attrib(p, get_ATTRIB_SYS_TYPE()), a);
    EXPECT_EQ(find_attrib(p, get_ATTRIB_HBL_TYPE()), nullptr);
    operation([&] { p->lose(); });
}

}  // namespace
