#pragma once
// Tests of the local-operation library: the trapped modeller fixture with the library started,
// error numbers of "facemover/api" by identifier, and the debug file caught for a stretch.

#include <stdio.h>

#include <string>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/tweak.h"
#include "facemover/facemover.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kernutil/debug/debug.h"
#include "tests/support/test_helpers.h"
#include "tests/support/trapped_modeller_test.h"

namespace facemover_test {

class FacemoverTest : public TrappedModellerTest {
protected:
    void SetUp() override {
        TrappedModellerTest::SetUp();
        ASSERT_TRUE(initialize_local_ops());
        lop_init();
    }
    void TearDown() override {
        lop_init();
        EXPECT_TRUE(terminate_local_ops());
        TrappedModellerTest::TearDown();
    }
};

inline int lop_code(char const *ident) { return obri_test::error_number("facemover/api", ident); }

// The coedges in l, counted to 100 at most.
inline int loop_size(LOOP *l) {
    int n = 0;
    COEDGE *c = l->start();
    do {
        ++n;
        c = c->next();
    } while (c && c != l->start() && n < 100);
    return n;
}

// A debug module's level for a stretch, put back afterwards.
class debug_level {
    module_debug *m_;
    unsigned saved_;

public:
    debug_level(char const *name, unsigned level) : m_(find_module(name)), saved_(m_->level) { m_->level = level; }
    ~debug_level() { m_->level = saved_; }
};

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

// The operation changing one face to the tool, with the cube of the whole model as its box;
// prepare gives every edge and vertex of the face its candidates as the operation's preparation
// does (ok 0 when one of them failed).
struct one_face_op {
    SURFACE *tool;
    int ok = 0;
    TWEAK t;
    FACE *face;
    one_face_op(FACE *f, surface const &s)
        : tool(make_surface(s)), t(1, &f, &tool, 0, nullptr, position(0, 0, 0), position(0, 0, 0), ok), face(f) {}
    int prepare() {
        int all = 1;
        for (LOOP *l = face->loop(); l; l = l->next()) {
            COEDGE *c = l->start();
            do {
                EDGE *e = c->edge();
                if (e && find_lop_attrib(e) == nullptr) {
                    COEDGE *c0 = e->coedge(), *c1 = c0->partner();
                    int eok = 0;
                    new ATTRIB_LOP_EDGE(e, c0, t.get_surface(c0), c1, t.get_surface(c1), t.inter_box(), eok);
                    all = all && eok;
                }
                if (find_lop_attrib(c->start()) == nullptr) {
                    int vok = 0;
                    new ATTRIB_LOP_VERTEX(c->start(), face, tool, t.inter_box(), &t, 0, vok);
                    all = all && vok;
                }
                c = c->next();
            } while (c != l->start());
        }
        return all;
    }
};

}  // namespace facemover_test
