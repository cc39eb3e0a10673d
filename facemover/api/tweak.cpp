/*
 * Puts a set of a body's faces onto new surfaces and keeps what that needs: parallel arrays, under
 * one index, of the faces, their new (tool) surfaces, their old surfaces and flags for copies made
 * here. The constructors fill these and check the edges and vertices; compute() then runs a fixed
 * list of phases, stops at the first that fails, and checks the resulting body. The coedge queries
 * tell the phases which surface a face has before and after the change. Geometry is worked in the
 * body's own space, so the body's transform must be read before the box or the tools are set.
 * release() gives everything back.
 */
#include "facemover/api/tweak.h"

#include <memory>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_loop.h"
#include "facemover/api/attrib_lop_ext.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_made_tools.h"
#include "facemover/api/lop_topology.h"
#include "intersct/kerndata/bodycheck/body_check.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_delete.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/buildkit/coedge_pcurve.h"

namespace {

// The solver's attributes on a loop, its coedges' edges and start vertices.
void lose_lop_attribs(LOOP *l) {
    // A null or empty loop is accepted. An edge or vertex met a second time no longer has its
    // attribute, so repeats do no harm.
    COEDGE *c = l ? l->start() : nullptr;
    if (c == nullptr)
        return;
    if (ATTRIB_LOP_LOOP *a = find_lop_attrib(l))
        a->lose();
    do {
        if (ATTRIB_LOP_EDGE *a = c->edge() ? find_lop_attrib(c->edge()) : nullptr)
            a->lose();
        if (ATTRIB_LOP_VERTEX *v = c->start() ? find_lop_attrib(c->start()) : nullptr)
            v->lose();
        c = c->next();
    } while (c && c != l->start());
}
void lose_surface_ext(SURFACE *s) {
    if (ATTRIB_LOP_SURFACE_EXT *a = find_lop_attrib(s))
        a->lose();
}

}  // namespace

TWEAK::TWEAK() = default;

// The order matters: set_face needs the count, set_tfm finds the body through the first face, and
// set_box uses the inverse transform. No tools are installed here.
TWEAK::TWEAK(int n, FACE **faces, position &low, position &high, int &ok) {
    ok = 0;
    if (n < 1) {
        lop_error(LOP_TWK_NO_FACE, 0);
        return;
    }
    n_faces_ = n;
    set_face(faces);
    set_tfm();
    set_box(low, high);
    ok = check_edge();
    if (ok)
        ok = check_vert();
}

TWEAK::TWEAK(int n, FACE **faces, SURFACE **tools, int tools_in_world, int *reverse, position low,
             position high, int &ok) {
    ok = 0;
    if (n < 1) {
        lop_error(LOP_TWK_NO_FACE, 0);
        return;
    }
    // The new array and the copies are owned here until set_tool_surface takes them: an error
    // on the way frees them before it is raised again.
    EXCEPTION_BEGIN
        std::unique_ptr<lop_made_tools> own(new lop_made_tools);
    EXCEPTION_TRY
        ok = 1;
        n_faces_ = n;
        set_face(faces);
        set_tfm();
        set_box(low, high);
        own->n = n;
        // The arrays start zeroed, so an error halfway through the loop leaves the unfilled slots
        // null and unmarked.
        own->slots = new SURFACE *[n]();
        own->made = new int[n]();
        for (int i = 0; i < n; ++i) {
            if (tools == nullptr || tools[i] == nullptr)
                continue;
            int const rev = reverse != nullptr && reverse[i] != 0;
            // Turning a surface round or transforming it changes it in place, so in those cases a
            // copy is worked on and marked as made here. Otherwise the caller's own surface goes
            // into the slot.
            if (body_tfm_ != nullptr || rev) {
                std::unique_ptr<surface> copy(tools[i]->equation().make_copy());
                if (rev)
                    copy->negate();
                own->slots[i] = make_surface(*copy);
                own->made[i] = 1;
            } else {
                own->slots[i] = tools[i];
            }
        }
        if (ok)
            take_made_tools(*own, tools_in_world ? inv_body_tfm_ : nullptr);
        if (ok)
            ok = check_edge();
        if (ok)
            ok = check_vert();
    EXCEPTION_CATCH(false)
        // The error leaves this constructor: nothing will delete the object.
        ok = 0;
        release();
    EXCEPTION_END
}

// When set, it is called just before each phase with the phase's number, counting from 1.
void (*lop_phase_hook)(int phase) = nullptr;

int TWEAK::compute() {
    // What the body check must see: whether the body was a solid, and the faces to start from
    // (the faces may merge or go on the way; those left and their neighbours are checked).
    BODY *const body = n_faces_ > 0 ? lop_body_of(faces_[0]) : nullptr;
    int const solid = body_is_solid(body);
    ENTITY_LIST changed;
    for (int i = 0; i < n_faces_; ++i)
        changed.add(faces_[i]);
    // Attributes that follow a change of their owner do so now, for the faces and their
    // neighbours across every edge.
    transf const identity;
    for (int i = 0; i < n_faces_; ++i) {
        trans_attrib(faces_[i], identity);
        for (LOOP *l = faces_[i]->loop(); l; l = l->next()) {
            COEDGE *c = l->start();
            if (c == nullptr)
                continue;
            do {
                if (FACE *g = c->partner() ? lop_face_of(c->partner()) : nullptr)
                    trans_attrib(g, identity);
                c = c->next();
            } while (c && c != l->start());
        }
    }
    int (TWEAK::*const phases[])() = {&TWEAK::check,        &TWEAK::merge,
                                      &TWEAK::extend,       &TWEAK::tweaking_to_same,
                                      &TWEAK::prepare_edge, &TWEAK::prepare_vert,
                                      &TWEAK::collect_eds,  &TWEAK::solve_faces,
                                      &TWEAK::tidy_topol,   &TWEAK::split_vertices,
                                      &TWEAK::merge_faces_tweaked_to_same, &TWEAK::trim,
                                      &TWEAK::solve_sing_verts, &TWEAK::add_props,
                                      &TWEAK::fix_pcurves};
    int phase = 0;
    for (auto p : phases) {
        ++phase;
        if (lop_phase_hook)
            lop_phase_hook(phase);
        // A failing phase ends the run at once, without the body check, and leaves the body as the
        // phases so far have made it. The call goes through a member pointer, so a virtual phase
        // runs the derived class's version.
        if (!(this->*p)())
            return 0;
    }
    if (!body_result_sound(body, &changed, solid)) {
        lop_error(result_error(), 0);
        return 0;
    }
    return 1;
}

int TWEAK::result_error() const { return LOP_TWK_TOPOL_CHANGE; }

int TWEAK::trim() {
    // Without a default extension there is nothing to cut back. Otherwise each extension attribute
    // still found trims its owner first and is then lost.
    if (default_extension_ <= 0.0)
        return 1;
    for (int i = 0; i < extended_surface_count(); ++i) {
        ENTITY *e = extended_surfaces_[i];
        if (e == nullptr || e == LIST_ENTRY_DELETED)
            continue;
        if (ATTRIB_LOP_SURFACE_EXT *a = find_lop_attrib(static_cast<SURFACE *>(e))) {
            a->trim();
            a->lose();
        }
    }
    for (int i = 0; i < extended_curve_count(); ++i) {
        ENTITY *e = extended_curves_[i];
        if (e == nullptr || e == LIST_ENTRY_DELETED)
            continue;
        if (ATTRIB_LOP_CURVE_EXT *a = find_lop_attrib(static_cast<CURVE *>(e))) {
            a->trim();
            a->lose();
        }
    }
    return 1;
}


// This default and the two below move nothing: the point comes back as given with the answer 0,
// the extension is a zero vector, and the estimate is the starting point.
int TWEAK::correspond_point(COEDGE *, position const &p, double const &, unit_vector const &, unit_vector const &,
                            position &out) const {
    out = p;
    return 0;
}

vector TWEAK::extend_point(COEDGE *, position const &, double const &, unit_vector const &, position const &,
                           unit_vector const &, position const &, unit_vector const &) {
    return vector(0, 0, 0);
}

position TWEAK::estimate_point(COEDGE *, position const &p, position const &) { return p; }

TWEAK::~TWEAK() {
    // The loops are reached through the face array, so this must come before release() drops it.
    // With an error set the attributes stay where they are.
    if (!lop_error_set())
        for (int i = 0; faces_ && i < n_faces_; ++i)
            for (LOOP *l = faces_[i] ? faces_[i]->loop() : nullptr; l; l = l->next())
                lose_lop_attribs(l);
    release();
}

// Both the destructor and a failed constructor come here. The pointers and the count are cleared
// as they are given up, so a second call finds nothing left to free.
void TWEAK::release() {
    delete body_tfm_;
    delete inv_body_tfm_;
    body_tfm_ = inv_body_tfm_ = nullptr;
    if (tools_ != nullptr) {
        for (int i = 0; i < n_faces_; ++i) {
            if (tools_held_) {
                if (tools_[i]) {
                    // The extension attribute goes first, because giving up our use may be the end
                    // of the surface that carries it.
                    lose_surface_ext(tools_[i]);
                    tools_[i]->remove();
                }
                if (old_surfaces_ && old_surfaces_[i])
                    old_surfaces_[i]->remove();
            } else {
                // Before the tools are held only the old surfaces carry our use, and the
                // copies made here are nobody else's.
                if (old_surfaces_ && old_surfaces_[i])
                    old_surfaces_[i]->remove();
                if (made_ && made_[i] && tools_[i] && tools_[i]->use_count() == 0)
                    tools_[i]->lose();
            }
        }
        tools_held_ = 0;
        delete[] tools_;
        delete[] old_surfaces_;
        tools_ = old_surfaces_ = nullptr;
    }
    delete[] made_;
    delete[] faces_;
    made_ = nullptr;
    faces_ = nullptr;
    n_faces_ = 0;
}

void TWEAK::set_face(FACE **faces) {
    // The array is a copy, so the caller's own may go away after the constructor returns.
    faces_ = new FACE *[n_faces_];
    for (int i = 0; i < n_faces_; ++i)
        faces_[i] = faces[i];
}

void TWEAK::set_tfm() {
    // With no body or no transform both members stay as they were, and a null pointer means that
    // nothing has to be converted.
    BODY *b = n_faces_ > 0 ? lop_body_of(faces_[0]) : nullptr;
    if (b == nullptr || b->transform() == nullptr)
        return;
    body_tfm_ = new transf(b->transform()->transform());
    inv_body_tfm_ = new transf(body_tfm_->inverse());
}

void TWEAK::set_box(position &low, position &high) {
    // With the usual tolerances of 1e-6 and 1e-10 this is 10000, which makes a cube from -10000 to
    // 10000 on each axis.
    double const big = resabs / resnor;
    box const cube(position(-big, -big, -big), position(big, big, big));
    user_box_ = inter_box_ = box(low, high);
    position const lo = user_box_.low(), hi = user_box_.high();
    // A box with no extent, such as low and high both at the origin, means no limit and becomes
    // the whole cube. A real box stays as given in user_box_, while inter_box_ is taken into the
    // body's space and clipped to the cube.
    if (hi.x() - lo.x() > 0.0 || hi.y() - lo.y() > 0.0 || hi.z() - lo.z() > 0.0) {
        if (inv_body_tfm_)
            inter_box_ *= *inv_body_tfm_;
        inter_box_ &= cube;
    } else {
        user_box_ = inter_box_ = cube;
    }
}

void TWEAK::take_made_tools(lop_made_tools &own, transf *tfm) {
    // Ownership passes array by array: the holder forgets one once this object has it, so that it
    // is not freed twice.
    made_ = own.made;
    own.made = nullptr;
    set_tool_surface(own.slots, tfm);
    own.slots = nullptr;
}

// The tools are transformed in place, so surfaces shared with others must be copied before they
// come here with a transform. Each old surface gets a use of ours, which keeps it alive after its
// face takes another one.
void TWEAK::set_tool_surface(SURFACE **tools, transf *tfm) {
    tools_ = tools;
    if (tfm)
        for (int i = 0; i < n_faces_; ++i)
            if (tools_[i])
                *tools_[i] *= *tfm;
    old_surfaces_ = new SURFACE *[n_faces_];
    for (int i = 0; i < n_faces_; ++i) {
        old_surfaces_[i] = faces_[i]->geometry();
        if (old_surfaces_[i])
            old_surfaces_[i]->add();
    }
}

namespace {
int back_up_edge(COEDGE *c, int, void *) {
    check_valid(c->edge());
    if (c->edge()->geometry())
        check_valid(c->edge()->geometry());
    return 1;
}
int back_up_arriving(COEDGE *c, void *) {
    check_valid(c);
    if (c->edge()) {
        check_valid(c->edge());
        if (c->edge()->geometry())
            check_valid(c->edge()->geometry());
    }
    return 1;
}
// Goes from the coedge's start vertex to the coedges there. A coedge without a start vertex has
// nothing to check and passes with 1.
int back_up_vertex(COEDGE *c, int, void *) {
    return c->start() ? scan_vertex_coedge(c->start(), back_up_arriving, nullptr) : 1;
}
}  // namespace

int TWEAK::check_edge() { return scan_face_array_coedge(n_faces_, faces_, back_up_edge, nullptr); }

int TWEAK::check_vert() { return scan_face_array_coedge(n_faces_, faces_, back_up_vertex, nullptr); }

SURFACE *TWEAK::tool_surface(int i) const {
    // An extended tool answers its extension's surface once those attributes land.
    return tools_ ? tools_[i] : nullptr;
}

SURFACE *TWEAK::old_surface(int i) const { return old_surfaces_ ? old_surfaces_[i] : nullptr; }

// The index found here serves all the parallel arrays; -1 means the face is not being changed.
int TWEAK::get_face_index(FACE *f) const {
    for (int i = 0; i < n_faces_; ++i)
        if (faces_[i] == f)
            return i;
    return -1;
}

// Gives the surface the face is to have: its tool if it is in the array, otherwise its present
// one. The result may be null, also for a face whose tool slot is empty.
SURFACE *TWEAK::get_surface(COEDGE *c) const {
    FACE *f = lop_face_of(c);
    int const i = get_face_index(f);
    return i >= 0 ? tool_surface(i) : f ? f->geometry() : nullptr;
}

// For a face in the array this is the surface recorded by set_tool_surface, so the answer stays
// the same after the face has been given its new one.
SURFACE *TWEAK::get_old_surface(COEDGE *c) const {
    FACE *f = lop_face_of(c);
    int const i = get_face_index(f);
    return i >= 0 ? old_surface(i) : f ? f->geometry() : nullptr;
}

int TWEAK::surface_changing(COEDGE *c) const {
    FACE *f = lop_face_of(c);
    return f != nullptr && get_face_index(f) >= 0;
}

// A loop is finished when neither it nor its edges and start vertices carry a solver attribute. An
// empty loop with no attribute of its own counts as finished.
int TWEAK::loop_finnished(LOOP *l) const {
    if (find_lop_attrib(l))
        return 0;
    COEDGE *c = l->start();
    if (c == nullptr)
        return 1;
    do {
        if ((c->start() && find_lop_attrib(c->start())) || (c->edge() && find_lop_attrib(c->edge())))
            return 0;
        c = c->next();
    } while (c && c != l->start());
    return 1;
}

int TWEAK::check_lat_length(COEDGE *c) {
    VERTEX *a = c->start(), *b = c->end();
    // A closed edge has one vertex at both ends and a distance of zero, yet it is not degenerate,
    // so it passes before the distance is measured.
    if (a == b)
        return 1;
    if ((a->geometry()->coords() - b->geometry()->coords()).len() >= resabs)
        return 1;
    // Two different vertices closer than resabs mark the edge as having collapsed; it is recorded
    // and the answer is 0.
    zero_edges_add(c->edge());
    return 0;
}

// Closes the gaps left by faces set to null, moving all the arrays together so that an index still
// means one face. Faces A, null, C become A, C with a count of 2. The dropped slot gives up its
// uses of the tool and the old surface.
void TWEAK::tidy_face_array() {
    int kept = 0;
    for (int i = 0; i < n_faces_; ++i) {
        if (faces_[i] == nullptr) {
            if (tools_ && tools_[i])
                tools_[i]->remove();
            if (old_surfaces_ && old_surfaces_[i])
                old_surfaces_[i]->remove();
            continue;
        }
        faces_[kept] = faces_[i];
        if (tools_)
            tools_[kept] = tools_[i];
        if (old_surfaces_)
            old_surfaces_[kept] = old_surfaces_[i];
        if (made_)
            made_[kept] = made_[i];
        ++kept;
    }
    n_faces_ = kept;
}

int surf_changing(COEDGE *c, TWEAK *t) { return t->surface_changing(c); }

SURFACE *get_surface(COEDGE *c, TWEAK *t) { return t->get_surface(c); }

// The caller gets a spline of its own, running with the coedge, or nullptr if there is none. A
// coedge without a pcurve is given one first, and it stays on the coedge.
bs2_curve bs2_curve_make(COEDGE *c) {
    if (c->geometry() == nullptr) {
        zk_add_pcurve_to_coedge(c, 0, 0);
        // None is made on a plane: nothing to copy.
        if (c->geometry() == nullptr)
            return nullptr;
        pcurve const pc = c->geometry()->equation();
        return pc.cur() ? bs2_curve_copy(pc.cur()) : nullptr;
    }
    pcurve const pc = c->geometry()->equation();
    if (pc.cur() == nullptr)
        return nullptr;
    bs2_curve copy = bs2_curve_copy(pc.cur());
    // A coedge's pcurve runs with the coedge already (the buildkit fits it so); only a pcurve
    // marked reversed holds its spline the other way round.
    if (pc.reversed())
        bs2_curve_reverse(copy);
    return copy;
}
