#pragma once
// The extension attributes of a local operation: on a curve or a surface that its neighbours'
// new intersections need to reach further, the initial range and box, the working range and
// box the estimates grow, and the edges or faces that use it. extend grows the geometry
// through the extenders of crossings; trim cuts it back to what the edges and faces use.
// Transient: saving, restoring and copying one raise LOP_TWK_BAD_OP_ON_ATT at once.

#include "kernel/kerndata/attrib/attrib_sys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/par_box.h"

class COEDGE;
class CURVE;
class EDGE;
class FACE;
class SURFACE;
class TWEAK;

ENTITY_DECLARATIONS(ATTRIB_LOP_CURVE_EXT, 3)

class ATTRIB_LOP_CURVE_EXT : public ATTRIB_SYS {
    TWEAK *tweak_ = nullptr;
    box orig_mbox_;
    box mbox_;
    interval orig_tbox_;
    interval tbox_;
    ENTITY_LIST edges_;

    ENTITY_FUNCTIONS(ATTRIB_LOP_CURVE_EXT)

public:
    // Restore and history copies.
    ATTRIB_LOP_CURVE_EXT();
    ATTRIB_LOP_CURVE_EXT(ENTITY *curve, TWEAK *t, int &ok);
    ATTRIB_LOP_CURVE_EXT(ATTRIB_LOP_CURVE_EXT const &other);
    ATTRIB_LOP_CURVE_EXT &operator=(ATTRIB_LOP_CURVE_EXT const &other);

    TWEAK *tweak() const { return tweak_; }
    box const &orig_mbox() const { return orig_mbox_; }
    box const &mbox() const { return mbox_; }
    interval const &orig_tbox() const { return orig_tbox_; }
    interval const &tbox() const { return tbox_; }
    CURVE *curv() const;
    void edge_add(EDGE *e);
    int edge_count() const { return edges_.iteration_count(); }
    EDGE *edge(int i) const;
    // What the estimates of the edges' coedges grow.
    void set_tbox(interval const &r);
    void set_mbox(box const &b);
    // The operation's estimate for c grows the working range or box.
    int estimate(COEDGE *c);

    int extend();
    int trim();

protected:
    ~ATTRIB_LOP_CURVE_EXT() override;
};

ENTITY_DECLARATIONS(ATTRIB_LOP_SURFACE_EXT, 3)

class ATTRIB_LOP_SURFACE_EXT : public ATTRIB_SYS {
    TWEAK *tweak_ = nullptr;
    box orig_mbox_;
    box mbox_;
    par_box orig_pbox_;
    par_box pbox_;
    ENTITY_LIST faces_;
    SURFACE *surf_ = nullptr;

    ENTITY_FUNCTIONS(ATTRIB_LOP_SURFACE_EXT)

public:
    ATTRIB_LOP_SURFACE_EXT();
    ATTRIB_LOP_SURFACE_EXT(ENTITY *surface, TWEAK *t, int &ok);
    ATTRIB_LOP_SURFACE_EXT(ATTRIB_LOP_SURFACE_EXT const &other);
    ATTRIB_LOP_SURFACE_EXT &operator=(ATTRIB_LOP_SURFACE_EXT const &other);

    TWEAK *tweak() const { return tweak_; }
    box const &orig_mbox() const { return orig_mbox_; }
    box const &mbox() const { return mbox_; }
    par_box const &orig_pbox() const { return orig_pbox_; }
    par_box const &pbox() const { return pbox_; }
    SURFACE *surf() const { return surf_; }
    // Drops the use of the surface held, holds s with one use. Returns 1.
    int set_surf(SURFACE *s);
    void face_add(FACE *f);
    int face_count() const { return faces_.iteration_count(); }
    FACE *face(int i) const;
    void set_pbox(par_box const &b);
    void set_mbox(box const &b);
    int estimate(COEDGE *c);

    // 0 when only a box in space was estimated and it reaches beyond the initial box.
    int extend();
    int trim();
    void lose() override;
    // The use of the held surface follows roll back and forward.
    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;

protected:
    ~ATTRIB_LOP_SURFACE_EXT() override;
};

ATTRIB_LOP_CURVE_EXT *find_lop_attrib(CURVE *c);
ATTRIB_LOP_SURFACE_EXT *find_lop_attrib(SURFACE *s);

// The parameter box that the face's edges occupy on its new surface (t null: its own).
par_box face_param_range(FACE *f, TWEAK *t);
// The box of the face's pcurves, each shifted by a period where it jumps from the one before
// (a shared one copied first); tol the largest fit tolerance met, at least resnor. Empty for a
// face on a surface that is not parametric.
par_box face_pcurve_box(FACE *f, double &tol);
