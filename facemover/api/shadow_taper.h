#pragma once
// SHADOW_TAPER: drafts curved faces from their silhouettes. The curves where the surface normal
// makes the draft angle with the draft direction are imprinted as edges; beyond each, on the
// side away from the draft, a ruled surface touching the face along the silhouette takes over.
// Entry j of the arrays describes solver face j.

#include "facemover/api/tweak.h"
#include "kernel/kernapi/api/outcome.h"

class curve;
class surface;

class SHADOW_TAPER : public TWEAK {
    FACE **sil_faces_ = nullptr;
    EDGE **tw_edges_ = nullptr;
    EDGE **sil_edges_ = nullptr;
    int *classes_ = nullptr;
    int n_sil_ = 0;
    unit_vector draft_dir_{0, 0, 1};
    double draft_angle_ = 0.0;

public:
    SHADOW_TAPER();
    SHADOW_TAPER(int n, FACE **faces, unit_vector const &direction, double angle, position &low, position &high,
                 int &ok);
    // The destructor frees the four arrays: a copy would free them twice.
    SHADOW_TAPER(SHADOW_TAPER const &) = delete;
    SHADOW_TAPER &operator=(SHADOW_TAPER const &) = delete;

    int compute() override;
    ~SHADOW_TAPER() override;
    int correspond_point(COEDGE *c, position const &p, double const &t, unit_vector const &d1, unit_vector const &d2,
                         position &out) const override;
    vector extend_point(COEDGE *c, position const &p, double const &t, unit_vector const &d, position const &p1,
                        unit_vector const &d1, position const &p2, unit_vector const &d2) override;
    position estimate_point(COEDGE *c, position const &p, position const &q) override;

    FACE *sil_face(int i) const { return i >= 0 && i < n_sil_ ? sil_faces_[i] : nullptr; }
    EDGE *tw_edge(int i) const { return i >= 0 && i < n_sil_ ? tw_edges_[i] : nullptr; }
    EDGE *sil_edge(int i) const { return i >= 0 && i < n_sil_ ? sil_edges_[i] : nullptr; }
    int tap_class(int i) const { return i >= 0 && i < n_sil_ ? classes_[i] : 0; }
    int n_sil() const { return n_sil_; }
    unit_vector const &draft_dir() const { return draft_dir_; }
    double draft_angle() const { return draft_angle_; }
    int get_sil_face_index(FACE *f) const;
    int get_edge_index(EDGE *e) const;
    int get_sil_index(int i) const;

    // Where the draft plane through p crosses e (or a later edge to the same neighbour along
    // the coedge's loop): 1 and the foot, e left at the edge found; else 0 and foot = p.
    int find_foot(COEDGE *c, position const &p, position &foot, EDGE *&e) const;
    transf rot_about_edge(position const &p, position const &foot, COEDGE *c) const;
    int rotate_vec_about_edge(EDGE *e, COEDGE *c, position const &p, unit_vector &v) const;

    // The topological steps.
    int merge_out_vertices();
    int split_faces();
    int merge_out_edges();
    int prespecify_edges();
    int prespecify_vertices();
    FACE *split_edge(EDGE *edge, FACE *face);

    // For the tests of the topology steps: the entries set directly, the solver faces those
    // given (null: the silhouette faces).
    void set_entries_for_test(int n, FACE **sil_faces, EDGE **tw_edges, EDGE **sil_edges, int *classes,
                              FACE **solver = nullptr);

private:
    int make_silhouette_edges(FACE *face, ENTITY_LIST &list);
    int classify_taper(int j, FACE *&face);
    int prepare_class_1_taper();
    int prepare_class_2_taper(int j, FACE *face);
    int prepare_class_3_taper(int j);
    surface *make_tapered_surface(int j);
    surface *make_tapered_plane(int j);
    surface *make_tapered_cone(int j);
    surface *make_tapered_spline(int j);
    void free_entries();
};

// The driver: 1 success, 0 failure (a recorded error raised by lop_term).
int shadow_taper_faces(int n, FACE *const *faces, unit_vector const &direction, double const &angle, position low,
                       position high);

outcome api_shadow_taper_faces(int n, FACE *const *faces, unit_vector const &direction, double const &angle,
                               position low, position high);

// Removes the two-edge vertex v, e running on over the other edge there: 0 when v has other
// than two edges or e does not end at v.
int merge_out_vertex(VERTEX *v, EDGE *e);
// Inserts a face of zero width between e and a copy of it; closed is set when e covers its
// periodic curve's whole period.
FACE *make_sheet_face(EDGE *e, int &closed);
// Gives the sheet face its own vertices at both ends of the open e; null at the first end that
// no neighbouring coedge can take.
FACE *separate_sheet_ends(FACE *sheet, EDGE *e, FACE *face);

// Which taper surface a silhouette curve gives: 0 a plane (a straight line), 1 a cone (a circle:
// an ellipse of radius ratio exactly 1), 2 a spline (anything else).
int shadow_taper_tool_kind(curve const &k);

// A closed curve's directions at the two ends of the range u, both asked at the start point,
// differ: no taper surface runs round the corner.
int shadow_taper_closing_kink(curve const &k, interval const &u);

// The search for where the draft plane meets a sampled curve: the sample whose direction to p
// is most nearly along d. A sample at p itself is taken at once (no direction to normalise).
int shadow_taper_nearest_sample(curve const &cu, interval const &range, position const &p, unit_vector const &d,
                                double &t);
