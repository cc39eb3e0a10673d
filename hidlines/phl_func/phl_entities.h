#pragma once
// The results of a hidden-line computation as model entities, so that they are recorded,
// rolled back, saved and copied with the model: a camera, a result edge per model edge or
// silhouette with its chain of segments (seen, hidden, occluded or smooth, interval by
// interval), and the per-view attribute on a body that holds its camera, its result edges and
// the view token.

#include <stdint.h>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/position.h"

class BODY;
class EDGE;
class FACE;

ENTITY_DECLARATIONS(ENTITY_PHL, 1)
ENTITY_DECLARATIONS(PHL_CAMERA, 2)
ENTITY_DECLARATIONS(PHL_EDGE, 2)
ENTITY_DECLARATIONS(PHL_SEGMENT, 2)
ENTITY_DECLARATIONS(ATTRIB_PHL, 2)
ENTITY_DECLARATIONS(ATTRIB_PHL_VW, 3)

class ENTITY_PHL : public ENTITY {
    ENTITY_FUNCTIONS(ENTITY_PHL)

public:
    ENTITY_PHL() = default;
    ENTITY_PHL(ENTITY_PHL const &other) = default;
    ENTITY_PHL &operator=(ENTITY_PHL const &other) = default;

protected:
    ~ENTITY_PHL() override = default;
};

class PHL_CAMERA : public ENTITY_PHL {
    position eyepos_;
    position target_;
    int32_t perspective_;

    ENTITY_FUNCTIONS(PHL_CAMERA)

public:
    // Eye (0, 0, 1), target the origin, parallel projection.
    PHL_CAMERA();
    PHL_CAMERA(position const &eye, position const &target, int perspective);
    PHL_CAMERA(PHL_CAMERA const &other) = default;
    PHL_CAMERA &operator=(PHL_CAMERA const &other) = default;

    position const &eyepos() const { return eyepos_; }
    position const &target() const { return target_; }
    int perspective() const { return perspective_; }
    void set_eyepos(position const &p);
    void set_target(position const &p);
    void set_perspective(int p);

    // Eyes and targets within resabs, perspective flags equal.
    bool operator==(PHL_CAMERA const &other) const;
    bool operator!=(PHL_CAMERA const &other) const { return !(*this == other); }

protected:
    ~PHL_CAMERA() override = default;
};

class PHL_SEGMENT : public ENTITY_PHL {
public:
    enum PhlSegSta { PHL_SEG_SILHOUETTE = 0, PHL_SEG_EDGE = 1 };
    enum PhlSegVis { PHL_SEG_VISIBLE = 0, PHL_SEG_HIDDEN = 1, PHL_SEG_OCCLUDED = 2, PHL_SEG_SMOOTH = 3 };

private:
    interval intval_;
    int32_t state_;
    int32_t visibility_;
    PHL_SEGMENT *prev_;
    PHL_SEGMENT *next_;

    ENTITY_FUNCTIONS(PHL_SEGMENT)

public:
    // The empty interval, state and visibility 0, no links.
    PHL_SEGMENT();
    PHL_SEGMENT(interval const &range, PhlSegSta state, PhlSegVis visibility);
    // Shallow: the links too.
    PHL_SEGMENT(PHL_SEGMENT const &other) = default;
    PHL_SEGMENT &operator=(PHL_SEGMENT const &other) = default;

    interval const &intval() const { return intval_; }
    double start_pt() const { return intval_.start_pt(); }
    double end_pt() const { return intval_.end_pt(); }
    PhlSegSta state() const { return (PhlSegSta)state_; }
    PhlSegVis visibility() const { return (PhlSegVis)visibility_; }
    PHL_SEGMENT *prev() const { return prev_; }
    PHL_SEGMENT *next() const { return next_; }
    void set_intval(interval const &range);
    void set_state(PhlSegSta s);
    void set_visibility(PhlSegVis v);
    void set_prev(PHL_SEGMENT *s);
    void set_next(PHL_SEGMENT *s);

    // Puts this segment just before other (nothing for null); this.
    PHL_SEGMENT *hook(PHL_SEGMENT *other);
    // Takes it out of its chain, joining the neighbours; the former next.
    PHL_SEGMENT *unhook();
    // Unhooks first.
    void lose() override;

protected:
    ~PHL_SEGMENT() override = default;
};

class PHL_EDGE : public ENTITY_PHL {
    EDGE *edge_;
    BODY *body_;
    PHL_SEGMENT *segment_;
    FACE *face_;
    PHL_EDGE *prev_;
    PHL_EDGE *next_;

    ENTITY_FUNCTIONS(PHL_EDGE)

public:
    PHL_EDGE();
    PHL_EDGE(EDGE *edge, BODY *body, PHL_SEGMENT *first, FACE *face);
    // Deep: new segments, listed last one first, and for a silhouette (a face given) a copy of
    // its edge; no links.
    PHL_EDGE(PHL_EDGE const &other);
    // Shallow: all six fields.
    PHL_EDGE &operator=(PHL_EDGE const &other) = default;

    EDGE *edge() const { return edge_; }
    BODY *body() const { return body_; }
    PHL_SEGMENT *segment() const { return segment_; }
    FACE *face() const { return face_; }
    PHL_EDGE *prev() const { return prev_; }
    PHL_EDGE *next() const { return next_; }
    void set_edge(EDGE *e);
    void set_body(BODY *b);
    void set_segment(PHL_SEGMENT *s);
    void set_face(FACE *f);
    void set_prev(PHL_EDGE *e);
    void set_next(PHL_EDGE *e);

    PHL_EDGE *hook(PHL_EDGE *other);
    PHL_EDGE *unhook();
    // Adds the segments of the chain, head first.
    void segment_list(ENTITY_LIST &list) const;
    // Loses the segments and, for a silhouette, deletes its edge.
    void clean();

protected:
    ~PHL_EDGE() override = default;
};

class ATTRIB_PHL : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_PHL)

public:
    explicit ATTRIB_PHL(ENTITY *owner = nullptr) : ATTRIB(owner) {}
    ATTRIB_PHL(ATTRIB_PHL const &other) = default;
    ATTRIB_PHL &operator=(ATTRIB_PHL const &other) = default;

protected:
    ~ATTRIB_PHL() override = default;
};

class ATTRIB_PHL_VW : public ATTRIB_PHL {
    PHL_CAMERA *camera_;
    PHL_EDGE *edge_list_;
    int32_t view_;

    ENTITY_FUNCTIONS(ATTRIB_PHL_VW)

public:
    ATTRIB_PHL_VW();
    ATTRIB_PHL_VW(ENTITY *owner, PHL_CAMERA *camera, PHL_EDGE *first, int view);
    ATTRIB_PHL_VW(ATTRIB_PHL_VW const &other) = default;
    ATTRIB_PHL_VW &operator=(ATTRIB_PHL_VW const &other) = default;

    PHL_CAMERA *camera() const { return camera_; }
    PHL_EDGE *edge_list() const { return edge_list_; }
    int view() const { return view_; }

    // The edge goes in front of the head and becomes the head.
    void add_edge(PHL_EDGE *e);
    // Cleans and loses every result edge of the chain.
    void clean();
    // The owner's first view attribute of the token, in attribute-list order.
    static ATTRIB_PHL_VW *attrib(ENTITY const *owner, int view);

protected:
    ~ATTRIB_PHL_VW() override = default;
    void set_camera(PHL_CAMERA *c);
    void set_edge_list(PHL_EDGE *e);
    void set_view(int v);
};

// Test hooks: the entity copy and deletion that result edges use for their silhouette edges
// (null puts the api functions back).
typedef outcome (*phl_copy_entity_fn)(ENTITY *, ENTITY *&);
typedef outcome (*phl_del_entity_fn)(ENTITY *);
void set_phl_silhouette_edge_hooks(phl_copy_entity_fn copy, phl_del_entity_fn del);
