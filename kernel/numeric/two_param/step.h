#pragma once
// STEP: one step of the march along a zero curve of a two-parameter function, from a start
// value A on the curve to an end value B about one step length further. The step plans a
// target (a vector from A and a box the end must lie in), lets every known point within reach
// pull the end onto itself or shorten the target, then finds B and has it judged.
// A step owns A and B, so it is not copied.

#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"

class FVAL_2V;
class FUNC_2V;
class HELP_POINT;
class TERMINATOR;

// How a step stands or ended.
enum EXP_STEP_TYPE {
    EXP_STEP_START = 0,              // back at the march's own start: a closed curve
    EXP_STEP_EXIT = 1,               // reached an exit point (an entry point marching backwards)
    EXP_STEP_TERMINATOR = 2,         // reached a terminator
    EXP_STEP_ISOLATED = 3,           // reached an isolated point
    EXP_STEP_NORMAL = 4,             // an ordinary step
    EXP_STEP_FAILED = 5,             // no step could be made
    EXP_STEP_OUTSIDE = 6,            // the step left the box
    EXP_STEP_BOUNDARY_ISOLATED = 7,  // a backwards march ended at an isolated boundary point
    EXP_STEP_SPECIAL = 8,            // a derived function ended the march
    EXP_STEP_ABANDONED = 9,          // the march cannot start, or was given up
    EXP_STEP_CONTINUE = 10           // marching goes on
};

class STEP {
    FVAL_2V *A_;
    FVAL_2V *B_;
    HELP_POINT *start_point_;
    HELP_POINT *end_point_;
    EXP_STEP_TYPE type_;
    int end_terminator_branch_;
    par_box target_pbox_;
    par_vec target_;
    par_dir A_tangent_;
    par_dir B_tangent_;
    double A_curvature_;
    double B_curvature_;
    int direction_;
    int angular_control_;

    friend class STEP_probe;  // lets the tests reach the planning members

    void initialise_target();
    void adjust_target(double length, double box);
    void set_target_pbox(double w);
    void evaluate_B();
    void evaluate_B_tangent();
    void drop_B();
    // The curve tangent of v in the marching sense.
    par_dir marching_tangent(FVAL_2V const &v) const;
    // The working value set to v, for the point finders to start from.
    FVAL_2V &working_copy(FVAL_2V const &v);
    // A safe starting value on the end of t leaving along dir (owned by the caller), or null.
    FVAL_2V *safe_point(TERMINATOR &t, par_dir const &dir);

public:
    // A march from a help point (a terminator when from_terminator is set) along dir.
    STEP(HELP_POINT &start, int from_terminator, par_dir const &dir, int code);
    // A finished step between two given values.
    STEP(FVAL_2V const &a, FVAL_2V const &b, int code);
    STEP(STEP const &) = delete;
    STEP &operator=(STEP const &) = delete;
    ~STEP();
    // Deletes both values (for a constructor that did not finish).
    void free_copies();

    FVAL_2V *A() const { return A_; }
    FVAL_2V *B() const { return B_; }
    FUNC_2V *fn() const;
    HELP_POINT *start_point() const { return start_point_; }
    HELP_POINT *end_point() const { return end_point_; }
    EXP_STEP_TYPE type() const { return type_; }
    void set_type(EXP_STEP_TYPE t) { type_ = t; }
    int end_terminator_branch() const { return end_terminator_branch_; }
    par_box const &target_pbox() const { return target_pbox_; }
    par_vec const &target() const { return target_; }
    par_dir const &A_tangent() const { return A_tangent_; }
    par_dir const &B_tangent() const { return B_tangent_; }
    double A_curvature() const { return A_curvature_; }
    double B_curvature() const { return B_curvature_; }
    int direction() const { return direction_; }
    bool forwards() const { return direction_ % 2 == 0; }
    bool backwards() const { return direction_ % 2 != 0; }
    bool tangent() const { return direction_ > 1; }
    int angular_control() const { return angular_control_; }
    // Forgets the end point (when exploration deletes the point the step reached).
    void clear_end_point() { end_point_ = nullptr; }

    // Starts again, backwards, from a copy of v along dir.
    void restart(FVAL_2V const &v, par_dir const &dir);
    // After an accepted step: B becomes A and a new target is planned.
    void prepare_next();
    // Tries to make v the end of the step: 1 when it is.
    int set_target(FVAL_2V const &v);
    // Finds and judges B: 1 when the step is finished, 0 when no end could be made.
    int complete_step();

    void check_exit(HELP_POINT &h);
    void check_isol_point(HELP_POINT &h);
    void check_start(FVAL_2V &v);
    void check_turning_point(FVAL_2V &v);
    void check_danger_point(FVAL_2V &v);
    void check_terminator(TERMINATOR &t);
    // A turning point or other special zero within reach (not owned), or the null reference.
    FVAL_2V &seek_turning_point();
    // The terminator newly recorded at v, or the null reference.
    TERMINATOR &process_turning_point(FVAL_2V &v);

    // A value near the target relaxed onto the curve, or the null reference.
    FVAL_2V &step_nearpoint(FVAL_2V &v);
};

// Shortens the step vector d between unit tangents a (start) and b (end) to the point of its
// quadratic arc where the turn stays within the angle whose cosine is c. False, d unchanged,
// when the tangents are parallel or d is not a non-negative blend of them.
bool FN2_turn_limited_step(par_vec &d, par_vec const &a, par_vec const &b, double c);
