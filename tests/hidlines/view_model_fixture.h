#pragma once
// The view-model tests: a computation's arena made for the test, inside error handling so
// that the floating-point traps are armed, small models built with the constructors, and the
// view space, carried values and settings put back at the end.

#include <gtest/gtest.h>
#include <math.h>

#include <utility>
#include <vector>

#include "hidlines/hidlines.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "tests/hidlines/hidlines_fixture.h"
#include "tests/hidlines/view_model_scene.h"

namespace hidlines_test {

constexpr double test_pi = 3.1415926535898;

// The unit square in the plane z = 0, counter-clockwise seen from +z: nodes (0,0), (1,0),
// (1,1), (0,1), straight sub-edges from each node to the next, one loop of them on a face
// facing +z with one sub-face of sense 1.
struct square_model {
    ENODE *n[4];
    SEDGE *e[4];
    std::vector<COSEDGE *> loop;
    HFACE *face;
    SFACE *sface;
};

class ViewModelTest : public HidlinesTest {
public:
    void SetUp() override {
        HidlinesTest::SetUp();
        get_view_parameters(saved_eye_, saved_target_, saved_perspective_);
        saved_usable_ = view_parameters_usable();
        saved_displacement_ = get_displacement();
        saved_mutual_ = get_last_mutual_position();
        saved_resolution_ = get_resolution_curve();
        set_resolution_curve(24);
        saved_flag_ = set_phl_evaluation_flag(0);
        reset_memory_counters();
        phl_temp_allocator = new temp_allocator;
        error_begin();
        look_from(position(0, 0, 10));
    }
    void TearDown() override {
        error_end();
        forget_model();
        delete phl_temp_allocator;
        phl_temp_allocator = nullptr;
        EXPECT_EQ(current_memory(), 0u) << "mini-edges or their loops left";
        reset_memory_counters();
        set_displacement_quietly(saved_displacement_);
        put_view_parameters(saved_eye_, saved_target_, saved_perspective_);
        if (saved_usable_)
            set_new_projection(1);
        set_last_mutual_position(saved_mutual_);
        set_resolution_curve(saved_resolution_);
        set_phl_evaluation_flag(saved_flag_);
        HidlinesTest::TearDown();
    }

    // The computation's end: geometry copies freed, lists emptied.
    static void forget_model() { obri_test::forget_view_model(); }

    static void set_displacement_quietly(double f) {
        FILE *previous = get_debug_file_ptr();
        set_debug_file_ptr(nullptr);
        set_displacement(f);
        set_debug_file_ptr(previous);
    }

    // Parallel projection from eye towards the origin, unperturbed.
    static void look_from(position const &eye, int perspective = 0) {
        put_view_parameters(eye, position(0, 0, 0), perspective);
        set_new_projection(1);
    }

    static ENODE *node(double x, double y, double z) { return new ENODE(position(x, y, z), 0); }

    // An edge on a copy of c over [u0, u1] with its one sub-edge between the nodes.
    static SEDGE *sedge_on(curve const &c, ENODE *a, ENODE *b, double u0, double u1) {
        HEDGE *h = new HEDGE(nullptr, nullptr, a, b);
        h->curve = c.make_copy();
        h->sedge->u_start = u0;
        h->sedge->u_end = u1;
        return h->sedge;
    }

    // A straight sub-edge from a to b, parameter the distance.
    static SEDGE *segment(ENODE *a, ENODE *b) {
        vector const d = b->position - a->position;
        straight const line(a->position, unit_vector(d.x(), d.y(), d.z()));
        return sedge_on(line, a, b, 0.0, d.len());
    }

    // A sub-edge whose edge has no geometry.
    static SEDGE *bare(ENODE *a, ENODE *b) {
        HEDGE *h = new HEDGE(nullptr, nullptr, a, b);
        return h->sedge;
    }

    // A face on the plane through root with the normal.
    static HFACE *plane_face(position const &root, unit_vector const &n) {
        HFACE *f = new HFACE(nullptr);
        f->surface = new plane(root, n);
        return f;
    }

    // A closed ring of new co-sub-edges in the order given.
    static std::vector<COSEDGE *> ring(std::vector<std::pair<SEDGE *, int>> const &pieces) {
        std::vector<COSEDGE *> r;
        for (auto const &p : pieces)
            r.push_back(new COSEDGE(p.first, p.second));
        for (size_t i = 0; i < r.size(); ++i) {
            r[i]->next_in_loop = r[(i + 1) % r.size()];
            r[(i + 1) % r.size()]->prev_in_loop = r[i];
        }
        return r;
    }

    // A sub-face of the face with the ring as its one loop.
    static SFACE *sface_of(HFACE *f, COSEDGE *first, int sense) {
        SLOOP *l = new SLOOP(first);
        SFACE *s = new SFACE(f, l);
        s->sense = sense;
        return s;
    }

    static square_model square() {
        square_model m;
        double const xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i)
            m.n[i] = node(xy[i][0], xy[i][1], 0);
        for (int i = 0; i < 4; ++i)
            m.e[i] = segment(m.n[i], m.n[(i + 1) % 4]);
        m.loop = ring({{m.e[0], 1}, {m.e[1], 1}, {m.e[2], 1}, {m.e[3], 1}});
        m.face = plane_face(position(0, 0, 0), unit_vector(0, 0, 1));
        m.sface = sface_of(m.face, m.loop[0], 1);
        return m;
    }

private:
    position saved_eye_{0, 0, 0}, saved_target_{0, 0, 0};
    int saved_perspective_ = 0;
    int saved_usable_ = 0;
    double saved_displacement_ = 0;
    double saved_mutual_ = 0;
    double saved_resolution_ = 24;
    int saved_flag_ = 0;
};

}  // namespace hidlines_test
