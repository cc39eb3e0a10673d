#pragma once
// sweep_options: the settings of one sweeping operation, and their completion (fix_up) into the
// draft, rail and scale laws a sweep surface carries. Each law held carries one use, given back
// when the law is replaced or dropped and when the options go.

#include "kernel/kernutil/vector/unit_vector.h"

class COEDGE;
class curve;
class law;
class surface;
class transf;

// Mitre kind at path corners; only the sweeping operation interprets it.
enum miter_type : int { default_miter = 0 };

class sweep_options {
    int solid;
    double draft_angle;
    double start_draft_dist;
    double end_draft_dist;
    law *draft_law;
    int gap_type;
    double twist_angle;
    law *twist_law;
    law *rail_law;
    int param_rail;
    law *scale_law;
    surface *to_face;  // not owned
    int which_side;
    miter_type miter;

    sweep_options(sweep_options const &) = delete;
    sweep_options &operator=(sweep_options const &) = delete;

public:
    sweep_options();
    ~sweep_options();

    void set_solid(int s) { solid = s; }
    void set_gap_type(int g) { gap_type = g; }
    void set_miter(miter_type m) { miter = m; }
    void set_param_rail(int p) { param_rail = p; }
    void set_which_side(int w) { which_side = w; }
    void set_to_face(surface *s) { to_face = s; }
    void set_draft_angle(double a);
    void set_start_draft_dist(double d);
    void set_end_draft_dist(double d);
    void set_draft_law(law *l);
    void set_twist_angle(double a);
    void set_twist_law(law *l);
    void set_rail_law(law *l);
    void set_scale_law(law *l);

    int get_solid() const { return solid; }
    double get_draft_angle() const { return draft_angle; }
    double get_start_draft_dist() const { return start_draft_dist; }
    double get_end_draft_dist() const { return end_draft_dist; }
    law *get_draft_law() const { return draft_law; }
    int get_gap_type() const { return gap_type; }
    double get_twist_angle() const { return twist_angle; }
    law *get_twist_law() const { return twist_law; }
    law *get_rail_law() const { return rail_law; }
    int get_param_rail() const { return param_rail; }
    law *get_scale_law() const { return scale_law; }
    surface *get_to_face() const { return to_face; }
    int get_which_side() const { return which_side; }
    miter_type get_miter() const { return miter; }

    // A new, independent options object (the caller deletes it). Draft distances and a twist
    // law are not carried over.
    sweep_options *copy() const;

    // Draft distances and twist laws take no part; laws compare as laws.
    int operator==(sweep_options &other);
    int operator!=(sweep_options &other) { return !(*this == other); }

    // Completes the options for a path law of one variable; normal and t may be null. A path
    // domain that is empty, of zero length or unbounded raises VALUE_OUT_RANGE.
    void fix_up(law *path, unit_vector *normal = nullptr, transf *t = nullptr);
    // The same for the chain of coedges that begins at start.
    void fix_up(COEDGE *start, transf *t = nullptr);
};

// 1 with n its plane normal (the zero vector when none is known), -1 for a straight line (n
// zero), 0 when not planar.
int zk_curve_plane_normal(curve const *c, unit_vector &n);
// The same for a chain of coedges, trying at most two; a straight edge gives a unit normal
// across it and -1.
int zk_coedge_plane_normal(COEDGE *c, unit_vector &n);
