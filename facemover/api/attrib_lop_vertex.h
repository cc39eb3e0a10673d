#pragma once
// ATTRIB_LOP_VERTEX: where a vertex goes during a local operation. Fixed (it keeps its point),
// prespecified (the operation gives the point), or the candidates where the new curves of its
// edges meet the new surfaces round it until one is chosen; a vertex that no candidate fits
// may be marked for splitting. Transient: saving, restoring and copying one raise
// LOP_TWK_BAD_OP_ON_ATT at once; only the copy history makes works.

#include "facemover/api/lop_cu_sf_int.h"
#include "kernel/kerndata/attrib/attrib_sys.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/position.h"

class APOINT;
class COEDGE;
class EDGE;
class FACE;
class SURFACE;
class TWEAK;
class VERTEX;
class surface;

ENTITY_DECLARATIONS(ATTRIB_LOP_VERTEX, 3)

class ATTRIB_LOP_VERTEX : public ATTRIB_SYS {
    int32_t n_edges_ = -1;
    int fixed_ = 0;
    int prespecified_ = 0;
    int splitting_ = 0;
    int resolved_ = 0;
    TWEAK *tweak_ = nullptr;
    FACE *tweak_face_ = nullptr;
    SURFACE *tool_surface_ = nullptr;
    lop_cu_sf_int *lop_csi_ = nullptr;
    lop_cu_sf_int *all_lop_csi_ = nullptr;
    APOINT *apoint_ = nullptr;

    ENTITY_FUNCTIONS(ATTRIB_LOP_VERTEX)

    friend int do_lop_csi(COEDGE *coedge, void *scan, surface const &sf);
    friend int do_lop_cci(EDGE *e1, EDGE *e2, void *scan);
    friend int curves_pp(COEDGE *coedge, void *attrib);
    friend int lateral_intersect(COEDGE *coedge, void *scan);
    friend int curves_cci(COEDGE *coedge, void *scan);
    friend int curves_cci_no_cross(COEDGE *coedge, void *scan);

public:
    // The fixed vertex; with a null owner (restore, history copies) only the defaults.
    explicit ATTRIB_LOP_VERTEX(ENTITY *owner = nullptr);
    // The prespecified vertex at p (a use taken).
    ATTRIB_LOP_VERTEX(ENTITY *owner, APOINT *p, TWEAK *t);
    // The vertex of the changing face f with new surface s. ok is the last scan's result; an
    // error on the way clears ok, the count and the candidates and becomes the pending one.
    ATTRIB_LOP_VERTEX(ENTITY *owner, FACE *f, SURFACE *s, box const &b, TWEAK *t, int use_cci, int &ok);
    // The vertex at the end of c where c's edge meets the new surface beyond c's next coedge.
    ATTRIB_LOP_VERTEX(ENTITY *owner, COEDGE *c, TWEAK *t, int &ok);
    // The vertex at the start of c in the middle of a run of edges on one curve: by length.
    ATTRIB_LOP_VERTEX(ENTITY *owner, FACE *f, SURFACE *s, COEDGE *c, int &ok);
    // The vertex to be split: the feet of its point on every candidate curve round it.
    ATTRIB_LOP_VERTEX(ENTITY *owner, TWEAK *t);
    // Refused.
    explicit ATTRIB_LOP_VERTEX(ATTRIB_LOP_VERTEX const *other);
    ATTRIB_LOP_VERTEX(ATTRIB_LOP_VERTEX const &other);
    ATTRIB_LOP_VERTEX &operator=(ATTRIB_LOP_VERTEX const &other);

    VERTEX *vertex() const;
    int fixed() const { return fixed_; }
    int prespecified() const { return prespecified_; }
    int splitting() const { return splitting_; }
    int resolved() const { return resolved_; }
    TWEAK *tweak() const { return tweak_; }
    FACE *tweak_face() const { return tweak_face_; }
    SURFACE *tool_surface() const { return tool_surface_; }
    lop_cu_sf_int *lop_csi() const { return lop_csi_; }
    lop_cu_sf_int *all_lop_csi() const { return all_lop_csi_; }
    APOINT *apoint() const { return apoint_; }

    int no_of_geom_points() const;
    // The origin for an index with no candidate.
    position geom_point(int i) const;
    // Nothing changes on a splitting, fixed or resolved vertex. Always 1.
    int resolve(APOINT *p);
    void save_point(int i);
    // On the new surface of every face round the vertex and on a candidate curve of every edge.
    int check_pos(position const &p) const;
    int no_of_edges();
    void cleanup();
    static void cleanup(lop_cu_sf_int *chain);
    void lose() override;
    // The uses of the held geometry follow roll back and forward.
    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;

    // Refused.
    ATTRIB_LOP_VERTEX *copy() const;
    bool operator==(ATTRIB_LOP_VERTEX const &other) const;

protected:
    ~ATTRIB_LOP_VERTEX() override;

private:
    void collect_changing(box const &b, int use_cci, int &ok);
    void collect_by_length(COEDGE *c);
};

// The context of the scans that fill a vertex attribute.
struct lop_vert_scan {
    ATTRIB_LOP_VERTEX *attrib;
    TWEAK *tweak;
    box bx;
    int lateral_count = 0;
    int empty = 0;
    int started = 0;
    FACE *face = nullptr;
    lop_vert_scan(ATTRIB_LOP_VERTEX *a, TWEAK *t, box const &b) : attrib(a), tweak(t), bx(b) {}
};

// The scan functions, each for the vertex scan with a lop_vert_scan (curves_pp with the
// attribute itself); 1 to go on.
int do_lop_csi(COEDGE *coedge, void *scan, surface const &sf);
int lateral_intersect(COEDGE *coedge, void *scan);
int non_lat_tang_intersect(COEDGE *coedge, void *scan);
int prop_intersect(COEDGE *coedge, void *scan);
int curves_cci(COEDGE *coedge, void *scan);
int curves_cci_no_cross(COEDGE *coedge, void *scan);
int all_curves_cci(COEDGE *coedge, void *scan);
int curves_pp(COEDGE *coedge, void *attrib);
int do_lop_cci(EDGE *e1, EDGE *e2, void *scan);

ATTRIB_LOP_VERTEX *find_lop_attrib(VERTEX *v);
// The candidates of a moving vertex; 1 and its own point for any other.
int n_points(VERTEX *v);
position get_point(VERTEX *v, int i);
