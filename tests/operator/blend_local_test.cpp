#include "operator/blend_local.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "intersct/kernbody/faceprop/area_props.h"
#include "intersct/kerndata/bodycheck/body_check.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "outside/boolkit/stitch.h"
#include "outside/buildkit/reversal.h"
#include "outside/nurbkit/bs3_curve.h"
#include "kernel/zk_husk/api/api_history.h"
#include "operator/operator_life.h"
#include "outside/roundkit/roundkit.h"
#include "tests/operator/opkit_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/save_files.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"

namespace opkit_test {
namespace {

constexpr double pi = 3.14159265358979323846;

// The outside of a block's corner: F1 on z = 0 (x from 0 to 10, outward -z) and F2 on x = 0
// (z from 0 to 10, outward -x), meeting along the blend edge A (0,0,0) to B (0,10,0). Both
// ends of the blend edge lie on the sheet's free boundary. Every vertex records its edges.
struct l_sheet {
    BODY *body = nullptr;
    EDGE *blend = nullptr, *free_edge = nullptr;
    FACE *f1 = nullptr, *f2 = nullptr;
};

enum class l_variant {
    plain,
    third_face,     // a third face on the blend edge, in the plane x = -z
    extra_edge,     // a fourth edge at B, in no face: A gets its temporary face first
    f2_turned,      // F2 runs the other way round: both coedges of the blend edge forward
    apex_cone,      // F2 on a cone whose apex is A
};

// A cone about -x + z (sine 0.6) with its apex at the point.
CONE *cone_with_apex_at(position const &apex) {
    unit_vector const axis = normalise(vector(-1, 0, 1));
    vector const major(0, 1, 0);
    cone const trial(position(0, 0, 0), axis, major, 1.0, 0.6, 0.8);
    position const at = trial.eval_position(par_pos(-1.0 / 0.6, 0.0));
    return new CONE(apex - (at - position(0, 0, 0)), axis, major, 1.0, 0.6, 0.8);
}

l_sheet make_l_sheet(l_variant variant = l_variant::plain) {
    position const P[8] = {position(0, 0, 0),    position(0, 10, 0),   position(10, 0, 0),
                           position(10, 10, 0),  position(0, 0, 10),   position(0, 10, 10),
                           position(-10, 0, 10), position(-10, 10, 10)};
    enum { A, B, C, D, E, G, H, K };
    VERTEX *v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = new VERTEX(new APOINT(P[i]));
    auto edge_of = [&](int p, int q) {
        EDGE *e = new EDGE(v[p], v[q], new STRAIGHT(P[p], normalise(P[q] - P[p])), 0);
        v[p]->add_edge(e);
        v[q]->add_edge(e);
        return e;
    };
    EDGE *ab = edge_of(A, B), *bd = edge_of(B, D), *cd = edge_of(C, D), *ac = edge_of(A, C), *ae = edge_of(A, E),
         *eg = edge_of(E, G), *bg = edge_of(B, G);
    auto ring = [](std::initializer_list<std::pair<EDGE *, int>> es) {
        COEDGE *first = nullptr, *last = nullptr;
        int k = 0, n = (int)es.size();
        for (auto const &[e, sense] : es) {
            last = new COEDGE(e, sense, last, k == n - 1 ? first : nullptr);
            if (k++ == 0)
                first = last;
        }
        return first;
    };
    // F1: A→B, B→D, D→C, C→A; F2: B→A, A→E, E→G, G→B (turned: A→B, B→G, G→E, E→A).
    COEDGE *r1 = ring({{ab, 0}, {bd, 0}, {cd, 1}, {ac, 1}});
    bool const turned = variant == l_variant::f2_turned;
    COEDGE *r2 = turned ? ring({{ab, 0}, {bg, 0}, {eg, 1}, {ae, 1}}) : ring({{ab, 1}, {ae, 0}, {eg, 0}, {bg, 1}});
    l_sheet s;
    FACE *next = nullptr;
    if (variant == l_variant::third_face) {
        EDGE *ah = edge_of(A, H), *hk = edge_of(H, K), *bk = edge_of(B, K);
        COEDGE *r3 = ring({{ab, 0}, {bk, 0}, {hk, 1}, {ah, 1}});
        next = new FACE(new LOOP(r3, nullptr), nullptr, new PLANE(P[A], normalise(vector(-1, 0, -1))), 0);
    }
    if (variant == l_variant::extra_edge)
        edge_of(B, K);
    s.f2 = new FACE(new LOOP(r2, nullptr), next, new PLANE(P[A], unit_vector(turned ? 1 : -1, 0, 0)), 0);
    s.f1 = new FACE(new LOOP(r1, nullptr), s.f2, new PLANE(P[A], unit_vector(0, 0, -1)), 0);
    s.body = new BODY(new LUMP(new SHELL(s.f1, nullptr, nullptr), nullptr));
    s.blend = ab;
    s.free_edge = bd;
    if (variant == l_variant::apex_cone)
        s.f2->set_geometry(cone_with_apex_at(P[A]));
    return s;
}

double area(BODY *b) {
    double achieved = 0;
    return body_area_prop(b, 1e-8, achieved).area();
}

double volume(BODY *b) {
    int count = 0;
    plane const projection(position(0.3, -0.2, 0.5), normalise(vector(1, 2, 3)));
    return body_mass_pr(b, projection, 2, 1e-10, count).volume();
}

int faces_of(BODY *b) {
    int n = 0;
    for (SHELL *s = b->lump()->shell(); s; s = s->next())
        for (FACE *f = s->face(); f; f = f->next())
            ++n;
    return n;
}

// No coedge of the body has a partner outside the body's faces, every walk link holds.
void expect_sound(BODY *b, char const *name) {
    // The blend works on sheets: the library's check asks rule 1 of it.
    body_check_result const r = check_body_result(b, nullptr, 0, body_rule_topology);
    EXPECT_EQ(r.fault, body_sound) << name << ": " << body_fault_name(r.fault);
    obri_test::topology_walk w(b);
    EXPECT_TRUE(w.faults.empty()) << name << ": " << (w.faults.empty() ? "" : w.faults[0]);
    for (SHELL *s = b->lump()->shell(); s; s = s->next())
        for (FACE *f = s->face(); f; f = f->next())
            for (LOOP *l = f->loop(); l; l = l->next()) {
                COEDGE *c = l->start();
                do {
                    if (COEDGE *p = c->partner()) {
                        ASSERT_NE(p->loop(), nullptr) << name;
                        EXPECT_EQ(p->loop()->face()->shell(), s) << name << ": a partner off the body";
                    }
                    c = c->next();
                } while (c != l->start());
            }
}

class BlendLocal : public OpkitTest {
protected:
    void SetUp() override {
        OpkitTest::SetUp();
        ASSERT_TRUE(initialize_operators());
    }
    void TearDown() override {
        EXPECT_TRUE(terminate_operators());
        OpkitTest::TearDown();
    }
};

// The closed block: no temporary face, roundkit's own blend. The L-sheet: two temporary faces
// stitched on and gone again afterwards, one blend face more, as in the closed case.
TEST_F(BlendLocal, BlendsTheBlockAndTheLSheet) {
    double const r = 2.0;
    BODY *block = nullptr;
    BODY *sheet = nullptr;
    EDGE *block_edge = nullptr, *sheet_edge = nullptr;
    in_api([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10), true);
        block = b.body;
        block_edge = b.edges[11];
        new ATTRIB_CONST_ROUND(block_edge, r);
        l_sheet s = make_l_sheet();
        sheet = s.body;
        sheet_edge = s.blend;
        new ATTRIB_CONST_ROUND(sheet_edge, r);
    });
    EXPECT_NEAR(area(sheet), 200.0, 1e-6);
    outcome const rb = api_local_manifold_blend(block, block_edge);
    EXPECT_TRUE(rb.ok()) << find_err_ident(rb.error_number());
    EXPECT_EQ(faces_of(block), 7);
    EXPECT_NEAR(volume(block), 1000.0 - (1.0 - pi / 4) * r * r * 10.0, 1e-6);
    expect_sound(block, "block");

    outcome const rs = api_local_manifold_blend(sheet, sheet_edge);
    EXPECT_TRUE(rs.ok()) << find_err_ident(rs.error_number());
    EXPECT_EQ(faces_of(sheet), 3) << "one face more, as on the block";
    EXPECT_NEAR(area(sheet), 2 * (10.0 - r) * 10.0 + pi / 2 * r * 10.0, 1e-5);
    expect_sound(sheet, "sheet");
    EXPECT_TRUE(api_del_entity(block).ok());
    EXPECT_TRUE(api_del_entity(sheet).ok());
}

// What the debug file receives during f, the file put back afterwards.
template <class F>
std::string debug_text(F f) {
    FILE *fp = tmpfile();
    FILE *saved = get_debug_file_ptr();
    set_debug_file_ptr(fp);
    f();
    set_debug_file_ptr(saved);
    std::string s = obri_test::file_bytes(fp);
    fclose(fp);
    return s;
}

// The "blend_local" level for a stretch, put back afterwards.
class blend_level {
    unsigned saved_ = blend_local_module_header.level;

public:
    explicit blend_level(unsigned level) { blend_local_module_header.level = level; }
    ~blend_level() { blend_local_module_header.level = saved_; }
};

// Refusals: the answer or the error, the trace at level 30, and the model as it was.
TEST_F(BlendLocal, RefusalsTable) {
    struct {
        char const *name;
        l_variant variant;
        bool free_edge;      // blend the free edge B-D in place of A-B
        bool double_sided;   // F1 and F2 double-sided
        int result;          // of local_manifold_blend, or -1: raised
        char const *trace;   // expected in the debug text ("" none of these)
    } const cases[] = {
        {"a free edge has no partner", l_variant::plain, true, false, 0, "No Partner for the coedge.\n"},
        {"three faces at the edge", l_variant::third_face, false, false, 0, ""},
        {"four edges at an open vertex", l_variant::extra_edge, false, false, -1,
         "Too Complicated to make it Manifold.\n"},
        {"a coedge at the edge starts at a cone's apex", l_variant::apex_cone, false, false, -1, ""},
        {"double-sided faces of equal senses", l_variant::f2_turned, false, true, 0,
         "Double sided faces with bad compatibility cannot be blended\n"},
    };
    char const *const traces[] = {"No Partner", "Too Complicated", "Double sided", "Cannot", "Some Logical"};
    for (auto const &c : cases) {
        l_sheet s;
        in_api([&] {
            s = make_l_sheet(c.variant);
            if (c.double_sided) {
                s.f1->set_sides(1);
                s.f2->set_sides(1);
            }
            new ATTRIB_CONST_ROUND(c.free_edge ? s.free_edge : s.blend, 2.0);
        });
        ENTITY_LIST list;
        list.add(s.body);
        std::string const before = obri_test::without_date(saved(list));
        EDGE *e = c.free_edge ? s.free_edge : s.blend;
        int answer = 99;
        outcome result(0);
        std::string const text = debug_text([&] {
            blend_level level(30);
            result = in_api([&] { answer = local_manifold_blend(s.body, e); });
        });
        if (c.result < 0) {
            EXPECT_EQ(result.error_number(), RK_VERTEX_BLEND) << c.name << ": " << find_err_ident(result.error_number());
        } else {
            EXPECT_TRUE(result.ok()) << c.name;
            EXPECT_EQ(answer, c.result) << c.name;
        }
        for (char const *t : traces)
            if (strstr(c.trace, t) == nullptr) {
                EXPECT_EQ(text.find(t), std::string::npos) << c.name << ": " << text;
            }
        if (*c.trace) {
            EXPECT_NE(text.find(c.trace), std::string::npos) << c.name << ": " << text;
        }
        // Through the api the model is as it was.
        outcome const api = api_local_manifold_blend(s.body, e);
        EXPECT_FALSE(api.ok()) << c.name;
        EXPECT_EQ(obri_test::without_date(saved(list)), before) << c.name;
        EXPECT_TRUE(api_del_entity(s.body).ok()) << c.name;
    }
}

// Compatible double-sided faces are single-sided for the blend and double-sided after.
TEST_F(BlendLocal, DoubleSidedFacesStayDoubleSided) {
    l_sheet s;
    in_api([&] {
        s = make_l_sheet();
        s.f1->set_sides(1);
        s.f2->set_sides(1);
        new ATTRIB_CONST_ROUND(s.blend, 2.0);
    });
    outcome const r = api_local_manifold_blend(s.body, s.blend);
    EXPECT_TRUE(r.ok()) << find_err_ident(r.error_number());
    EXPECT_EQ(faces_of(s.body), 3);
    EXPECT_EQ(s.f1->sides(), 1);
    EXPECT_EQ(s.f2->sides(), 1);
    expect_sound(s.body, "double-sided sheet");
    EXPECT_TRUE(api_del_entity(s.body).ok());
}

// A blend that fails after the temporary faces were stitched (the radius does not fit): the
// faces are removed all the same and the answer is 0; through the api the model is as it was.
TEST_F(BlendLocal, AFailedBlendIsRolledBack) {
    l_sheet s;
    in_api([&] {
        s = make_l_sheet();
        new ATTRIB_CONST_ROUND(s.blend, 20.0);
    });
    ENTITY_LIST list;
    list.add(s.body);
    std::string const before = obri_test::without_date(saved(list));
    int answer = 99;
    std::string const text = debug_text([&] {
        blend_level level(30);
        EXPECT_TRUE(in_api([&] { answer = local_manifold_blend(s.body, s.blend); }).ok());
    });
    EXPECT_EQ(answer, 0);
    EXPECT_NE(text.find("Cannot Fix blends\n"), std::string::npos) << text;
    EXPECT_FALSE(api_local_manifold_blend(s.body, s.blend).ok());
    EXPECT_EQ(obri_test::without_date(saved(list)), before);
    EXPECT_EQ(faces_of(s.body), 2);
    EXPECT_TRUE(api_del_entity(s.body).ok());
}

// At level 40 the body goes to "debug.qtx" in text form just before the blend: the L-sheet with
// its two temporary faces stitched on.
TEST_F(BlendLocal, Level40SavesTheBodyBeforeTheBlend) {
    char scratch[] = "/tmp/blend_local_XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    char *const cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(scratch), 0);
    l_sheet s;
    in_api([&] {
        s = make_l_sheet();
        new ATTRIB_CONST_ROUND(s.blend, 2.0);
    });
    std::string const text = debug_text([&] {
        blend_level level(40);
        EXPECT_TRUE(api_local_manifold_blend(s.body, s.blend).ok());
    });
    EXPECT_EQ(faces_of(s.body), 3);
    FILE *fp = fopen("debug.qtx", "r");
    EXPECT_NE(fp, nullptr);
    if (fp != nullptr) {
        ENTITY_LIST list;
        EXPECT_EQ(api_restore_entity_list(fp, 1, list).error_number(), 0);
        fclose(fp);
        ASSERT_EQ(list.count(), 1);
        ASSERT_TRUE(is_BODY(list[0]));
        BODY *copy = static_cast<BODY *>(list[0]);
        EXPECT_EQ(faces_of(copy), 4) << "the two temporary faces are on it";
        EXPECT_NEAR(area(copy), 400.0, 1e-6);
        EXPECT_TRUE(api_del_entity(copy).ok());
    }
    EXPECT_TRUE(api_del_entity(s.body).ok());
    unlink("debug.qtx");
    EXPECT_EQ(chdir(cwd), 0);
    free(cwd);
    rmdir(scratch);
}

// A "debug.qtx" that cannot be opened for writing (a folder of that name) skips the save; the
// blend goes on.
TEST_F(BlendLocal, Level40WithoutTheFileStillBlends) {
    char scratch[] = "/tmp/blend_local_XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    char *const cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(scratch), 0);
    ASSERT_EQ(mkdir("debug.qtx", 0700), 0);
    l_sheet s;
    in_api([&] {
        s = make_l_sheet();
        new ATTRIB_CONST_ROUND(s.blend, 2.0);
    });
    std::string const text = debug_text([&] {
        blend_level level(40);
        outcome const r = api_local_manifold_blend(s.body, s.blend);
        EXPECT_TRUE(r.ok()) << find_err_ident(r.error_number());
    });
    EXPECT_EQ(faces_of(s.body), 3);
    EXPECT_TRUE(api_del_entity(s.body).ok());
    rmdir("debug.qtx");
    EXPECT_EQ(chdir(cwd), 0);
    free(cwd);
    rmdir(scratch);
}

// A placed body: its transform is off while the temporary faces are built and stitched, and
// the same transform is on it afterwards.
TEST_F(BlendLocal, APlacedSheetKeepsItsTransform) {
    l_sheet s;
    TRANSFORM *placed = nullptr;
    in_api([&] {
        s = make_l_sheet();
        placed = new TRANSFORM(translate_transf(vector(5, -3, 2)));
        s.body->set_transform(placed);
        new ATTRIB_CONST_ROUND(s.blend, 2.0);
    });
    outcome const r = api_local_manifold_blend(s.body, s.blend);
    EXPECT_TRUE(r.ok()) << find_err_ident(r.error_number());
    EXPECT_EQ(s.body->transform(), placed);
    EXPECT_EQ(faces_of(s.body), 3);
    EXPECT_NEAR(area(s.body), 2 * 8.0 * 10.0 + pi * 10.0, 1e-5);
    expect_sound(s.body, "placed sheet");
    EXPECT_TRUE(api_del_entity(s.body).ok());
}

std::vector<BODY *> pieces;
int stitches = 0;

// A stitch that meets each temporary face turned the wrong way first: each odd call turns the
// piece over before the real stitch, which then refuses it; the even call, the same piece
// turned back by the blend, is joined.
outcome wrong_way_first(BODY *b1, BODY *b2, int flag) {
    if (++stitches % 2 == 1) {
        pieces.push_back(b2);
        api_reverse_body(b2);
    } else {
        EXPECT_EQ(b2, pieces.back()) << "the same piece tried again";
    }
    return api_stitch(b1, b2, flag);
}

TEST_F(BlendLocal, AFaceThatStitchesOnlyReversedIsReversedOnce) {
    l_sheet s;
    in_api([&] {
        s = make_l_sheet();
        new ATTRIB_CONST_ROUND(s.blend, 2.0);
    });
    pieces.clear();
    stitches = 0;
    set_blend_local_stitch(wrong_way_first);
    outcome const r = api_local_manifold_blend(s.body, s.blend);
    set_blend_local_stitch(nullptr);
    EXPECT_TRUE(r.ok()) << find_err_ident(r.error_number());
    EXPECT_EQ(pieces.size(), 2u);
    EXPECT_EQ(stitches, 4) << "one refusal and one join at each end";
    EXPECT_EQ(faces_of(s.body), 3);
    EXPECT_NEAR(area(s.body), 2 * 8.0 * 10.0 + pi * 10.0, 1e-5);
    expect_sound(s.body, "sheet");
    EXPECT_TRUE(api_del_entity(s.body).ok());
}

TEST(BlendLocalGeometry, CurvePlaneNormal) {
    unit_vector const tilted = normalise(vector(1, 2, 3));
    vector const major = 2.0 * normalise(vector(2, -1, 0));
    ellipse const arc(position(1, 1, 1), tilted, major, 0.5);
    intcurve const fitted(bs3_curve_make_ellipse(position(1, 1, 1), tilted, major, 0.5, 0.0, 2.0), 0.0);
    intcurve reversed(fitted);
    reversed.negate();
    straight const line(position(0, 0, 0), unit_vector(1, 0, 0));
    unit_vector n;
    EXPECT_EQ(blend_local::zk_curve_plane_normal(&arc, n), 1);
    EXPECT_LT((n - tilted).len(), 1e-12);
    ASSERT_EQ(blend_local::zk_curve_plane_normal(&fitted, n), 1);
    EXPECT_LT((n * tilted).len(), 1e-9) << "the plane's normal";
    unit_vector own;
    bs3_curve const bs = fitted.cur();
    ASSERT_EQ(bs3_curve_planar(bs, own), 1);
    EXPECT_LT((n - own).len(), 1e-12);
    ASSERT_EQ(blend_local::zk_curve_plane_normal(&reversed, n), 1);
    EXPECT_LT((n + own).len(), 1e-12) << "negated for a reversed intcurve";
    EXPECT_EQ(blend_local::zk_curve_plane_normal(&line, n), -1);
    EXPECT_EQ(n.len(), 0.0);
}

// A coedge on a new edge over the curve from p to q, alone in a wire of a body of its own.
COEDGE *wire_coedge(CURVE *geometry, position const &p, position const &q) {
    EDGE *e = new EDGE(new VERTEX(new APOINT(p)), new VERTEX(new APOINT(q)), geometry, 0);
    COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
    c->set_next(c);
    c->set_previous(c);
    WIRE *w = new WIRE(c, nullptr);
    c->set_wire(w);
    new BODY(w);
    return c;
}

COEDGE *line_coedge(position const &p, position const &q) {
    return wire_coedge(new STRAIGHT(p, normalise(q - p)), p, q);
}

// A quarter circle of radius r about the centre in z = c.z, from angle a0 to a0 + 90 degrees.
COEDGE *arc_coedge(position const &c, double r, double a0) {
    double const a1 = a0 + pi / 2;
    position const p = c + vector(r * cos(a0), r * sin(a0), 0), q = c + vector(r * cos(a1), r * sin(a1), 0);
    return wire_coedge(new ELLIPSE(c, unit_vector(0, 0, 1), vector(r, 0, 0), 1.0), p, q);
}

int loop_size(FACE *f) {
    int n = 0;
    COEDGE *c = f->loop()->start();
    do {
        ++n;
        c = c->next();
    } while (c != f->loop()->start() && n < 100);
    return n;
}

using BlendLocalGeom = BlendLocal;

TEST_F(BlendLocalGeom, SimpleGeometryCases) {
    struct {
        char const *name;
        std::pair<COEDGE *, COEDGE *> (*make)();
        int result;
        bool face;          // the shape body holds a face afterwards
        bool cover_trace;   // "zk_make_simple_geom : COVER case.\n"
    } const cases[] = {
        {"two planar arcs in one plane, their ends meeting: one planar face of four edges",
         [] {
             // The shape from (1,0,0) to (0,1,0), the path from (-1,0,0) to the same end.
             COEDGE *shape = arc_coedge(position(0, 0, 0), 1.0, 0.0);
             COEDGE *path = arc_coedge(position(-1, 1, 0), 1.0, -pi / 2);
             return std::make_pair(shape, path);
         },
         1, true, true},
        {"an arc and a line out of its plane: inconsistent, the caller sweeps",
         [] { return std::make_pair(arc_coedge(position(0, 0, 0), 1.0, 0.0), line_coedge(position(0, 0, 0), position(0, 0, 1))); },
         0, false, false},
        {"two collinear lines span no plane: no cover",
         [] { return std::make_pair(line_coedge(position(0, 0, 0), position(1, 0, 0)), line_coedge(position(1, 0, 0), position(3, 0, 0))); },
         0, false, false},
        {"a shape that is no plane curve: carried along the path",
         [] {
             position const pts[4] = {position(0, 0, 0), position(1, 0, 1), position(2, 1, -1), position(3, 0, 0)};
             double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
             intcurve const twisted(bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 1e-10, 8, knots, 1e-10), 0.0);
             COEDGE *shape = wire_coedge(make_curve(twisted), pts[0], pts[3]);
             return std::make_pair(shape, line_coedge(position(0, 0, 0), position(0, 5, 0)));
         },
         1, true, false},
    };
    for (auto const &c : cases) {
        std::pair<COEDGE *, COEDGE *> coedges;
        BODY *shape_body = nullptr, *path_body = nullptr;
        int result = -9;
        std::string const text = debug_text([&] {
            blend_level level(30);
            outcome const r = in_api([&] {
                coedges = c.make();
                shape_body = coedges.first->wire()->body();
                path_body = coedges.second->wire()->body();
                result = zk_make_simple_geom(coedges.first, coedges.second);
            });
            EXPECT_TRUE(r.ok()) << c.name << ": " << find_err_ident(r.error_number());
        });
        EXPECT_EQ(result, c.result) << c.name;
        FACE *face = shape_body->lump() && shape_body->lump()->shell() ? shape_body->lump()->shell()->face() : nullptr;
        EXPECT_EQ(face != nullptr, c.face) << c.name;
        EXPECT_EQ(text.find("zk_make_simple_geom : COVER case.\n") != std::string::npos, c.cover_trace)
            << c.name << ": " << text;
        if (c.cover_trace && face) {
            EXPECT_EQ(shape_body->wire(), nullptr) << c.name;
            EXPECT_EQ(loop_size(face), 4) << c.name;
            EXPECT_TRUE(is_PLANE(face->geometry())) << c.name;
            EXPECT_EQ(face->next(), nullptr) << c.name;
        }
        EXPECT_TRUE(api_del_entity(shape_body).ok()) << c.name;
        EXPECT_TRUE(api_del_entity(path_body).ok()) << c.name;
    }
}

}  // namespace
}  // namespace opkit_test
