/*
 * Runs the first phase of an operation and tells whether a coedge, edge or vertex touches a
 * changing blend. The faces are validated first, then each blend face gets a freshly computed tool
 * surface from roundkit, whose callbacks reach the TWEAK through a forwarding edit object. Only
 * when no slot lacks a tool are uses taken on the surfaces and the flag set that makes later calls
 * return at once. The edge and vertex queries both rest on the coedge query.
 */
#include <memory>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_blend_edit.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/tweak.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/unit_vector.h"

LOP_BLEND_EDIT::~LOP_BLEND_EDIT() = default;

box LOP_BLEND_EDIT::inter_box() const { return tweak_.inter_box(); }

SURFACE *LOP_BLEND_EDIT::get_surface(COEDGE *c) const { return tweak_.get_surface(c); }

// Both directions go in as null references, so a correspond_point override reached from here must
// test them before use.
int LOP_BLEND_EDIT::correspond_point(COEDGE *c, position const &p, double const &t, position &out) {
    return tweak_.correspond_point(c, p, t, NULL_REF, NULL_REF, out);
}

namespace {

// What roundkit hands back, freed on every way out.
struct blend_results {
    int n = 0;
    blend_info **res = nullptr;
    ~blend_results() {
        // Entries that check_tools has consumed are null by then, and deleting null does nothing,
        // so no result is freed twice.
        for (int i = 0; res && i < n; ++i)
            delete res[i];
        delete[] res;
    }
};

int reblend_passes(COEDGE *c, void *t) { return static_cast<TWEAK *>(t)->check_reblend(c); }

}  // namespace

int TWEAK::check() {
    int ok = check_faces();
    if (ok)
        ok = check_tools();
    return ok;
}

int TWEAK::check_faces() {
    option_header *checking = find_option("api_checking");
    if (checking == nullptr || !checking->on())
        return 1;
    if (n_faces_ < 1 || faces_ == nullptr) {
        lop_error(LOP_TWK_NO_FACE, 0);
        return 0;
    }
    BODY *body = lop_body_of(faces_[0]);
    for (int i = 0; i < n_faces_; ++i) {
        bool bad = faces_[i] == nullptr || lop_body_of(faces_[i]) != body;
        // Comparing with later slots only is enough: for faces A, B, A the repeat shows at i = 0,
        // j = 2.
        for (int j = i + 1; !bad && j < n_faces_; ++j)
            bad = faces_[j] == faces_[i];
        if (bad) {
            lop_error(LOP_TWK_BAD_FACE, 0);
            return 0;
        }
    }
    return 1;
}

int TWEAK::check_tools() {
    // A second run would recompute the blends and add a second use to each tool.
    if (tools_held_)
        return 1;
    int result = 1;
    int m = 0;
    for (int i = 0; i < n_faces_; ++i)
        if (faces_[i] && find_lop_blend_attrib(faces_[i]))
            ++m;
    if (m > 0) {
        // Supporting blends first; pos remembers where each face went, so that every face gets
        // the result computed for it.
        std::unique_ptr<FACE *[]> array(new FACE *[m]);
        std::unique_ptr<int[]> pos(new int[n_faces_]);
        for (int i = 0; i < n_faces_; ++i)
            pos[i] = -1;
        int k = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < n_faces_; ++i) {
                if (faces_[i] == nullptr || !find_lop_blend_attrib(faces_[i]))
                    continue;
                int const supports = find_lop_support_attrib(faces_[i]) != 0;
                // Pass 0 takes the supporting blends, pass 1 the others. With A a plain blend, B a
                // supporting one and C no blend, array becomes B, A and pos becomes 1, 0, -1.
                if ((pass == 0) == supports) {
                    pos[i] = k;
                    array[k++] = faces_[i];
                }
            }
        blend_results got;
        {
            LOP_BLEND_EDIT edit(*this);
            got.n = m;
            got.res = recompute_all_blends(m, array.get(), &edit);
        }
        if (tools_ != nullptr && made_ == nullptr)
            made_ = new int[n_faces_]();
        for (int i = 0; i < n_faces_; ++i) {
            if (pos[i] < 0)
                continue;
            blend_info *info = got.res ? got.res[pos[i]] : nullptr;
            // The loop goes on after a failure, so the other blends still get their tools; result
            // stays 0.
            if (info == nullptr || info->surf == nullptr || tools_ == nullptr) {
                lop_error(LOP_TWK_INTERNAL, 0);
                result = 0;
                continue;
            }
            if (tools_[i] != nullptr) {
                SURFACE *old = tools_[i];
                tools_[i] = nullptr;
                // Adding and removing a use takes an unused surface's count from zero to one and
                // back, which frees it; a surface used elsewhere keeps its other uses.
                old->add();
                old->remove();
            }
            tools_[i] = make_surface(*info->surf);
            made_[i] = 1;
            // Each spring is unlinked before it is deleted, so the list never points at freed
            // memory and is empty when info goes.
            while (spring_curve_info *s = info->springs) {
                info->springs = s->next;
                s->next = nullptr;
                if (s->crv != nullptr && s->edge != nullptr)
                    new ATTRIB_LOP_EDGE(s->edge, make_curve(*s->crv), lop_edge_dir_forward, inter_box_);
                delete s;
            }
            delete info;
            got.res[pos[i]] = nullptr;
        }
    }
    // A blend not recomputed is the cause: its face's missing tool must not replace the error.
    if (!result)
        return 0;
    // All slots are tested before any use is added, so a failure here leaves the counts as they
    // were.
    for (int i = 0; i < n_faces_; ++i)
        if (tool_surface(i) == nullptr) {
            lop_error(LOP_TWK_BAD_SURFACE, 0);
            return 0;
        }
    for (int i = 0; i < n_faces_; ++i)
        tools_[i]->add();
    tools_held_ = 1;
    return result;
}

int TWEAK::check_reblend(COEDGE *c) {
    // A null coedge passes, which lets the edge form hand over the missing partner of a free edge.
    if (c == nullptr)
        return 1;
    FACE *f = c->loop() ? c->loop()->face() : nullptr;
    return surface_changing(c) && f && find_lop_blend_attrib(f) ? 0 : 1;
}

int TWEAK::check_reblend(EDGE *e) {
    COEDGE *c = e ? e->coedge() : nullptr;
    if (c == nullptr)
        return 1;
    if (isolated_vertex(c))
        return 1;
    return check_reblend(c) && check_reblend(c->partner()) ? 1 : 0;
}

int TWEAK::check_reblend(VERTEX *v) { return scan_vertex_coedge(v, reblend_passes, this); }
