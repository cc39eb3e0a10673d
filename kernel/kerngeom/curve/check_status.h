#pragma once
// check_status_list: the findings of a geometry check, newest first. Each node holds one code;
// the list belongs to whoever received it, who frees it node by node (delete_check_status_list
// does that).

enum check_status : int {
    check_irregular = 0,               // a tangent or normal undefined or turning too fast
    check_self_intersects = 1,         // two parts of the geometry cross
    check_closure_wrong = 2,           // the ends of a closed form do not meet
    check_no_bs3 = 3,                  // no underlying B-spline
    check_coincident_ctrlpts = 4,      // neighbouring control points coincide
    check_bad_degeneracy = 5,          // collapsed boundaries side by side, or a collapsed curve
    check_untreatable_singularity = 6, // a singular point the solvers cannot work through
    check_not_g0 = 7,
    check_not_g1 = 8,
    check_not_g2 = 9,
    check_not_g2_size = 10             // the curvature jumps in size only
};

class check_status_list {
    check_status status_;
    check_status_list *next_;

public:
    check_status_list(check_status code, check_status_list *tail) : status_(code), next_(tail) {}
    check_status_list(check_status_list const &) = delete;
    check_status_list &operator=(check_status_list const &) = delete;

    // A new node holding code with this list as its tail.
    check_status_list *add_error(check_status code) { return new check_status_list(code, this); }
    // The same for a list that may be null (an empty list).
    static check_status_list *add_error(check_status_list *list, check_status code) {
        return new check_status_list(code, list);
    }

    check_status status() const { return status_; }
    check_status_list *next() const { return next_; }
};

// Frees every node of a list (null is empty).
void delete_check_status_list(check_status_list *list);
// Whether the list holds the code.
int check_status_list_has(check_status_list const *list, check_status code);
