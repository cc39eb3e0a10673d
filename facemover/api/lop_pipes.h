#pragma once
// Pipe conversion: a face on a pipe (a tube about a spine) between two support faces, touching
// each along a tangent spring edge, takes an equivalent rolling-ball blend between the two
// support surfaces, so that later operations can rebuild it; its edges and vertices are refitted
// through the TWEAK solver.
//
// analyse_pipe owns its spine, pcurves and B-splines and one use of each support surface: it
// is moved, never copied, so that nothing is freed twice. Its result belongs to the shared
// slots of the set. An analysis that meets a support face already under analysis further up
// (two pipes tangent to each other) counts that support as missing.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kerngeom/splsur/closed_forms.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "outside/nurbkit/bs2_curve.h"

class COEDGE;
class FACE;
class SURFACE;
class curve;
class pcurve;
class pipe_spl_sur;
class surface;

class analyse_pipe {
    int n_ = 0;
    FACE **faces_ = nullptr;
    SURFACE **surfaces_ = nullptr;
    FACE *face_ = nullptr;
    box bx_;
    int index_ = -1;
    pipe_spl_sur const *pipe_ = nullptr;
    curve *spine_ = nullptr;
    int new_spine_ = 0;
    SURFACE *left_surface_ = nullptr;
    SURFACE *right_surface_ = nullptr;
    SURFACE *old_left_surface_ = nullptr;
    SURFACE *old_right_surface_ = nullptr;
    double left_offset_ = 0.0;
    double right_offset_ = 0.0;
    COEDGE *right_spring_ = nullptr;
    COEDGE *left_spring_ = nullptr;
    pcurve *left_pcurve_ = nullptr;
    pcurve *right_pcurve_ = nullptr;
    bs2_curve left_bs2_curve_ = nullptr;
    bs2_curve right_bs2_curve_ = nullptr;
    SURFACE *result_ = nullptr;
    // The analysis that asked for this one (a support of it), null at the top.
    analyse_pipe const *caller_ = nullptr;

    analyse_pipe(FACE *face, box const &bx, int n, FACE **faces, SURFACE **surfaces, analyse_pipe const *caller);
    int under_analysis(FACE *f) const;
    void find_springs();
    // The support across the spring coedge, and the neighbour's own surface (each with a use).
    void find_support(COEDGE *spring, SURFACE *&support, SURFACE *&old);
    int needs_new_spine() const;
    void release();
    void take(analyse_pipe &other);

public:
    analyse_pipe(FACE *face, box const &bx, int n, FACE **faces, SURFACE **surfaces);
    analyse_pipe(analyse_pipe const &) = delete;
    analyse_pipe &operator=(analyse_pipe const &) = delete;
    analyse_pipe(analyse_pipe &&other) noexcept;
    analyse_pipe &operator=(analyse_pipe &&other) noexcept;
    ~analyse_pipe();

    box const &bx() const { return bx_; }
    FACE *face() const { return face_; }
    int index() const { return index_; }
    SURFACE *&left_surface() { return left_surface_; }
    SURFACE *&right_surface() { return right_surface_; }
    SURFACE *&old_left_surface() { return old_left_surface_; }
    SURFACE *&old_right_surface() { return old_right_surface_; }
    bs2_curve &left_bs2_curve() { return left_bs2_curve_; }
    bs2_curve &right_bs2_curve() { return right_bs2_curve_; }
    COEDGE *left_spring() const { return left_spring_; }
    COEDGE *right_spring() const { return right_spring_; }
    curve const &spine() const { return *spine_; }
    int const &new_spine() const { return new_spine_; }
    double left_offset() const { return left_offset_; }
    double right_offset() const { return right_offset_; }
    // The spine's parameter range.
    interval v_range() const;

    int convex() const;
    closed_forms u_closure() const;
    closed_forms v_closure() const;
    // Widens s by half its parameter lengths at both ends; nothing for an unbounded range.
    static void extend_surface(surface &s);

    // The new surface of the face, null when it cannot be converted.
    SURFACE *process();
    int add_edge_attributes();
    int add_vertex_attributes();
    int remove_edge_attributes();
    int remove_vertex_attributes();
    int remove_pcurves();
};

// The spine of the rolling-ball blend between two surfaces offset by lo and ro within b, traced
// from near p and running along t; null when none is found. The contact curves come back in
// the surfaces' parameter spaces (owned by the caller).
curve *compute_new_spine(SURFACE *left, SURFACE *right, double const &lo, double const &ro, box const &b,
                         position &p, unit_vector &t, pcurve *&left_pc, pcurve *&right_pc, bs2_curve &left_bs2,
                         bs2_curve &right_bs2);

// The application's conversion: 1 for success; failures are the pending error.
int replace_pipes(int const &n, FACE **faces);
// The conversion every local operation runs first (faces and, with with_neighbours, the faces
// next to them), governed by "lop_convert_pipe"; never fails and leaves no pending error.
int replace_pipes(int const &n, FACE **faces, int with_neighbours);

outcome api_convert_pipes(int n, FACE *const *faces);
