#pragma once
// The divide-and-conquer solver: a problem (dc_setup) on one or two surfaces is solved by
// cutting the parameter boxes into regions along parameter lines until each region's points
// can be joined in one obvious way; the chains are merged across the cuts and the seams and
// fitted by intersection curves. Concrete problems derive from dc_setup.

#include <stddef.h>
#include <stdio.h>

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class curve;
class surface;
class curve_surf_int;
class surf_surf_int;
class surf_surf_term;
class curve_interp;

class dc_region;
class dc_point;
class dc_neighbour;
class dc_point_list;
class dc_param_line;

// Debug module "divcon": 10 solve with timings, 20 one heading per region, 30 points and
// decisions, 35 old points against the cutting line and dropped branches.
extern module_debug divcon_module_header;

// One parameter direction of one surface: the half is the surface index, the low bit v.
enum dc_uv_select { dc_surf1_u = 0, dc_surf1_v = 1, dc_surf2_u = 2, dc_surf2_v = 3 };

enum dc_point_type {
    dc_normal = 0,
    dc_term = 1,
    dc_isol = 2,
    dc_split1 = 3,
    dc_split2 = 4,
    dc_split1_bw = 5,
    dc_split2_bw = 6,
    dc_none = 7
};

enum dc_sense { dc_unknown = 0, dc_entering = 1, dc_leaving = 2 };
enum dc_kind { dc_inside = 0, dc_tangent = 1, dc_coincident = 2, dc_kind_none = 3 };
enum dc_boundary { dc_bdy_unknown = 0, dc_bdy_sing = 1, dc_bdy_free = 2, dc_bdy_split = 3 };

// Trace names.
char const *dc_select_name(int select);
char const *dc_point_type_name(int type);
char const *dc_sense_name(int sense);
char const *dc_kind_name(int kind);
char const *dc_boundary_name(int kind);

// True when a cut in direction select may pass through a point of this type.
bool dc_direction_allows(int select, int type);

class dc_setup {
public:
    // Per surface: the surface (not owned), its sense (1 unused, 0 left-handed, 2 right-handed)
    // and its periods.
    struct per_surface {
        surface const *surf;
        int uv_sense;
        double u_period;
        double v_period;
    } sf[2];
    dc_region *root;         // owned
    int no_errors;           // nonzero: unsettled regions are left without an error
    surf_surf_int *results;  // owned until solve hands them out
    // Nested cuts of the solve in progress; kept per problem so that a solve inside another,
    // or one after an error, starts from its own count.
    int depth;

    dc_setup();
    dc_setup(surface const &sf1, surface const &sf2, int which);
    dc_setup(dc_setup const &) = default;
    dc_setup &operator=(dc_setup const &) = default;
    // Not virtual: the creator deletes the problem through its concrete type.
    ~dc_setup();

    bool used(int i) const { return sf[i].uv_sense != 1; }

    virtual void make_param(dc_param_line &line);
    virtual curve_surf_int *int_param(dc_param_line const &line, dc_region const &region) = 0;
    virtual dc_neighbour *find_turning_points(dc_region *region);
    virtual dc_point *make_point(position const &pos, par_pos const &uv1, par_pos const &uv2,
                                 dc_point_type type) = 0;
    virtual int segment_OK(dc_neighbour *start, dc_neighbour *end);
    virtual surf_surf_int *interp_curve(dc_point_list *list, box const &region);
    virtual curve_interp *make_curve_interp(int count, position const *pos, vector const *dir, par_pos const *uv1,
                                            par_pos const *uv2);
    virtual surf_surf_int *isol_point(dc_neighbour *branch, box const &region);

    // Solves within region (null: no limit); the records are the caller's.
    surf_surf_int *solve(box const &region = NULL_REF);
};

class dc_region {
public:
    struct per_surface {
        par_box box;
        surface *surf;  // owned, optional
        ::box *bound;   // owned, optional
        int closed_u, closed_v;
        int periodic_u, periodic_v;
        int side[4];  // low u, high u, low v, high v
    } sf[2];
    int split_state;
    dc_setup *setup;
    dc_region *parent;
    dc_neighbour *neighbours;
    dc_region *child1, *child2;  // owned
    dc_point_list *lists;        // owned
    dc_neighbour *isolated;      // owned

    static void *operator new(size_t size);
    static void operator delete(void *p);

    explicit dc_region(dc_setup *setup);
    dc_region();
    dc_region(dc_region const &) = default;
    dc_region &operator=(dc_region const &) = default;
    virtual ~dc_region();

    virtual void make_children(dc_uv_select select, double value);

    dc_point *make_point(position const &pos, par_pos const &uv1, par_pos const &uv2, dc_point_type type);
    void solve(box const &region = NULL_REF);
    void split(dc_uv_select select, double value);
    void merge();
    void merge_seam();

    // Helpers of solving (public for the tests and the concrete problems).
    void add_branch(dc_neighbour *n);           // pushes n on the front of neighbours
    void add_branches_of(dc_point *p);          // every branch of p's ring (null p: none)
    bool take_branch(dc_neighbour *n);          // unlinks n from neighbours
    int branches_of(dc_point const *p) const;   // how many of p's branches belong here
    void trace_points(FILE *fp) const;

protected:
    explicit dc_region(dc_region *parent);
};

class dc_point {
public:
    position pos;
    par_pos uv[2];
    unit_vector normal[2];
    dc_point_type type;
    surf_surf_term *term;  // one use held
    dc_neighbour *branches;
    dc_point *next_copy;

    static void *operator new(size_t size);
    static void operator delete(void *p);

    dc_point(position const &pos, par_pos const &uv1, par_pos const &uv2, dc_point_type type);
    explicit dc_point(dc_point *other);
    dc_point(dc_point const &) = default;
    dc_point &operator=(dc_point const &) = default;
    ~dc_point();

    void add(dc_neighbour *branch, dc_neighbour *after = nullptr);
    void remove(dc_neighbour *branch);
    int branch_count() const;
    bool has_copy() const { return next_copy != this; }
};

class dc_neighbour {
public:
    dc_point *point;
    unit_vector dir;
    par_dir pdir[2];
    int sense;
    int kind;
    dc_neighbour *next;
    dc_point_list *list;
    dc_region *region;
    dc_neighbour *ring_next;

    static void *operator new(size_t size);
    static void operator delete(void *p);

    dc_neighbour(unit_vector const &dir, par_dir const &pdir1, par_dir const &pdir2);
    dc_neighbour(dc_neighbour const &) = default;
    dc_neighbour &operator=(dc_neighbour const &) = default;
    ~dc_neighbour();

    void split();
    void debug(char const *leader, FILE *fp) const;
};

class dc_point_list {
public:
    dc_point_list *next;
    dc_region *region;
    dc_neighbour *head;
    int periodic;

    static void *operator new(size_t size);
    static void operator delete(void *p);

    dc_point_list(dc_region *region, dc_neighbour *head);
    dc_point_list(dc_point_list const &) = delete;
    dc_point_list &operator=(dc_point_list const &) = delete;
    ~dc_point_list();
};

class dc_param_line {
public:
    dc_uv_select select;
    double value;
    interval range;
    curve *line;  // owned

    dc_param_line(dc_uv_select select, double value, interval const &range);
    dc_param_line(dc_param_line const &) = delete;
    dc_param_line &operator=(dc_param_line const &) = delete;
    ~dc_param_line();
};
