#pragma once
// TWEAK: the operation object of every local operation. It holds the faces of one body being
// changed, a tool surface for each, each face's old surface, the operation's two boxes, the
// body's transform and its inverse, and the lists the phases share. Subclasses compute their
// own tool surfaces and answer the virtual questions in their own way.

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/bs2_curve.h"

struct lop_made_tools;

class COEDGE;
class FACE;
class LOOP;
class ATTRIB_LOP_EDGE;
class ATTRIB_LOP_VERTEX;
class ATTRIB_LOP_LOOP;
class ATTRIB_LOP_SURFACE_EXT;
class ATTRIB_LOP_CURVE_EXT;
class surface;
class LOP_COEDGE;

class TWEAK {
protected:
    int n_faces_ = 0;
    FACE **faces_ = nullptr;
    SURFACE **tools_ = nullptr;
    SURFACE **old_surfaces_ = nullptr;
    int tools_held_ = 0;
    int merged_ = 0;
    int extended_cu_ = 0;
    int extended_sf_ = 0;
    box user_box_;
    box inter_box_;
    transf *body_tfm_ = nullptr;
    transf *inv_body_tfm_ = nullptr;
    int score_by_convexity_ = 1;
    double default_extension_ = 0.0;
    ENTITY_LIST extended_curves_;
    ENTITY_LIST extended_surfaces_;
    ENTITY_LIST zero_edges_;
    ENTITY_LIST split_vertices_;
    ENTITY_LIST edges_to_merge_;
    ENTITY_LIST merged_edges_;
    // Which tool slots hold copies this object made (released with it until the tools are held).
    int *made_ = nullptr;

public:
    TWEAK();
    // For subclasses: faces, transform, boxes, then the edge and vertex checks into ok; no tool
    // surfaces (the subclass sets them).
    TWEAK(int n, FACE **faces, position &low, position &high, int &ok);
    // For the tweak operation: a tool surface per face (null for none), given in world
    // coordinates when tools_in_world is set; reverse (null: none) negates a copy. The
    // caller's surfaces are never changed.
    TWEAK(int n, FACE **faces, SURFACE **tools, int tools_in_world, int *reverse, position low, position high,
          int &ok);
    TWEAK(TWEAK const &) = delete;
    TWEAK &operator=(TWEAK const &) = delete;

    // Runs the fifteen phases in order; the first that fails ends it with 0, its error pending.
    // Then the body check on the result: an unsound body leaves result_error() pending.
    virtual int compute();
    // The error of a result the body check refuses.
    virtual int result_error() const;
    virtual ~TWEAK();
    virtual int faces_mergeable(COEDGE *c, int &mergeable) const;
    virtual CURVE *extend_cu(COEDGE *c);
    virtual SURFACE *extend_sf(COEDGE *c);
    virtual int correspond_point(COEDGE *c, position const &p, double const &t, unit_vector const &d1,
                                 unit_vector const &d2, position &out) const;
    virtual vector extend_point(COEDGE *c, position const &p, double const &t, unit_vector const &d,
                                position const &p1, unit_vector const &d1, position const &p2,
                                unit_vector const &d2);
    virtual position estimate_point(COEDGE *c, position const &p, position const &q);

    void set_face(FACE **faces);
    void set_tfm();
    void set_box(position &low, position &high);
    // Takes over the array; carries each tool by tfm when given; keeps each face's surface.
    void set_tool_surface(SURFACE **tools, transf *tfm);
    // Takes over own's made flags and its slots as the tools (by set_tool_surface, with tfm).
    void take_made_tools(lop_made_tools &own, transf *tfm);

    int check_edge();
    int check_vert();
    // Phase 2, once: edges between faces on one surface that stay on one surface go.
    int merge();
    // Phase 4: edges whose two sides get one new surface are listed; those with both sides
    // changing go at once, the others keep their curves until phase 11.
    int tweaking_to_same();
    int simultaneous_tweak_to_same();
    // Phase 11: the listed edges left go.
    int merge_faces_tweaked_to_same();
    int merged() const { return merged_; }
    // Phase 3, once: the spline surfaces and bounded curves the new intersections need are
    // grown, each carrying an extension attribute for the trim at the end.
    int extend();
    CURVE *estimate_cu_extension(COEDGE *c);
    SURFACE *estimate_sf_extension(COEDGE *c);
    // Widens what c needs of its curve's range, its new surface's parameter box and the space
    // box; range and pbox may be null. Always 1.
    int extension_est(COEDGE *c, interval *range, par_box *pbox, box *sbox, int);
    // The first phase of every operation: check_faces, then check_tools.
    int check();
    // With "api_checking" on: faces present, non-null, of one body, each once.
    int check_faces();
    // Once: re-blends the blend faces through roundkit, then every face must have a tool
    // surface; each tool gains a use that the destructor gives back.
    int check_tools();
    // 0 for a coedge of a blend face of the operation; the edge form passes an isolated vertex
    // or both sides passing; the vertex form every coedge arriving at it.
    int check_reblend(COEDGE *c);
    int check_reblend(EDGE *e);
    int check_reblend(VERTEX *v);

    // Phases 5 to 7: candidates for every affected edge and vertex, vanishing edges collected.
    int prepare_edge();
    int prepare_vert();
    int collect_eds();
    // Phase 8.
    int solve_faces();
    // Phases 9 and 10: vanished edges removed; a vertex that would split fails the operation.
    int tidy_topol();
    int split_vertices();
    // Phase 12: extended geometry cut back.
    int trim();
    // Phases 14 and 15: props on faces become periodic splines; pcurves that jumped a seam
    // shifted back.
    int add_props();
    int fix_pcurves();
    // Face i takes its tool surface, the cached boxes above it cleared.
    int set_face_sf(int i);

    int n_faces() const { return n_faces_; }
    FACE *face(int i) const { return faces_[i]; }
    box const &user_box() const { return user_box_; }
    box const &inter_box() const { return inter_box_; }
    transf *body_tfm() const { return body_tfm_; }
    transf *inv_body_tfm() const { return inv_body_tfm_; }
    double default_extension() const { return default_extension_; }
    void set_default_extension(double d) { default_extension_ = d; }
    SURFACE *tool_surface(int i) const;
    SURFACE *old_surface(int i) const;
    int get_face_index(FACE *f) const;
    SURFACE *get_surface(COEDGE *c) const;
    SURFACE *get_old_surface(COEDGE *c) const;
    int surface_changing(COEDGE *c) const;
    int loop_finnished(LOOP *l) const;
    int check_lat_length(COEDGE *c);
    // Packs the faces left after merges nulled slots, releasing the dropped slots' surfaces.
    void tidy_face_array();
    int tools_held() const { return tools_held_; }

private:
    friend class LOP_COEDGE;
    int add_extra_faces();
    int build_face_loops(int i);
    int solve_face_simple_loops(int i, int decide);
    int build_loop(LOOP *l);
    int solve_loop(LOOP *l, int decide);
    // A merged edge of the loop left ambiguous; merged edges that lost their attribute leave
    // the list.
    int merged_edge_ambiguous(LOOP *l);
    int last_face_index(FACE *f) const;
    int solve_sing_verts();
    // How far a candidate lies from where the operation expects its body coedge.
    double distance_score(LOP_COEDGE *l);
    // What the destructor frees once the attributes are gone: transforms, surfaces' uses and
    // arrays.
    void release();
public:

    void extended_curve_add(CURVE *c) { extended_curves_.add(c); }
    void extended_curve_remove(CURVE *c) { extended_curves_.remove(c); }
    int extended_curve_count() const { return extended_curves_.count(); }
    int extended_curve_lookup(CURVE *c) const { return extended_curves_.lookup(c); }
    CURVE *extended_curve(int i) const { return static_cast<CURVE *>(extended_curves_[i]); }
    void extended_surface_add(SURFACE *s) { extended_surfaces_.add(s); }
    void extended_surface_remove(SURFACE *s) { extended_surfaces_.remove(s); }
    int extended_surface_count() const { return extended_surfaces_.count(); }
    int extended_surface_lookup(SURFACE *s) const {
        return extended_surfaces_.lookup(s);
    }
    SURFACE *extended_surface(int i) const { return static_cast<SURFACE *>(extended_surfaces_[i]); }
    void zero_edges_add(EDGE *e) { zero_edges_.add(e); }
    void zero_edges_clear() { zero_edges_.clear(); }
    int zero_edges_count() const { return zero_edges_.count(); }
    EDGE *zero_edges(int i) const { return static_cast<EDGE *>(zero_edges_[i]); }
    void split_vertices_add(VERTEX *v) { split_vertices_.add(v); }
    void split_vertices_clear() { split_vertices_.clear(); }
    int split_vertices_count() const { return split_vertices_.count(); }
    VERTEX *split_vertices(int i) const { return static_cast<VERTEX *>(split_vertices_[i]); }
    void add_edge_to_merge(EDGE *e) { edges_to_merge_.add(e); }
    int edges_to_merge_lookup(EDGE *e) const { return edges_to_merge_.lookup(e); }
    int edges_to_merge_count() const { return edges_to_merge_.iteration_count(); }
    int merged_edges_lookup(EDGE *e) const { return merged_edges_.lookup(e); }

    int score_by_convexity() const { return score_by_convexity_; }
    void set_score_by_convexity(int s) { score_by_convexity_ = s; }
};

// Called with each phase's number (1 to 15) before the phase runs, when set; tests watch the
// pipeline through it.
extern void (*lop_phase_hook)(int phase);

int surf_changing(COEDGE *c, TWEAK *t);

// Unlimits the curve (a recorded change); 1 when its whole range is bounded and not periodic.
int extendable_curve(CURVE *cu);
// c starts on a boundary of its face's parameter range and runs along a parameter line there.
int boundary_isoparam(COEDGE *c);
// A closed direction of the surface widens the box to its whole range.
void close_periodic_range(surface const &s, par_box &b);
SURFACE *get_surface(COEDGE *c, TWEAK *t);

// The parameter-space curve of the coedge as a new B-spline (the caller owns it), in the
// coedge's direction; a pcurve is made first when the coedge has none. Null when no pcurve
// can be had (none is made on a plane).
bs2_curve bs2_curve_make(COEDGE *c);

// The solver's attributes, filled in as they land; null until then.
ATTRIB_LOP_EDGE *find_lop_attrib(EDGE *e);
ATTRIB_LOP_VERTEX *find_lop_attrib(VERTEX *v);
ATTRIB_LOP_LOOP *find_lop_attrib(LOOP *l);
ATTRIB_LOP_SURFACE_EXT *find_lop_attrib(SURFACE *s);
ATTRIB_LOP_CURVE_EXT *find_lop_attrib(CURVE *c);
