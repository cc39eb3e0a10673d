#pragma once
// ATTRIB_LOP_LOOP: the search for a changed loop's new topology. It owns a tree of partial
// solutions, each node one candidate coedge chosen after its parent's, grown depth first round
// the loop and cut by the best complete score; complete loops are then pruned, scored and one
// chosen. Transient: saving, restoring and copying one raise LOP_TWK_BAD_OP_ON_ATT.

#include "kernel/kerndata/attrib/attrib_sys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/position.h"

class COEDGE;
class LOOP;
class LOP_COEDGE;
class LOP_VERTEX;
class SURFACE;
class TWEAK;
class VERTEX;
class curve;

class solution_node {
    int n_progeny_ = 0;
    solution_node **progeny_ = nullptr;
    solution_node *parent_ = nullptr;
    solution_node *next_ = nullptr;
    solution_node *previous_ = nullptr;

public:
    explicit solution_node(solution_node *chain = nullptr);
    solution_node(solution_node const &);
    solution_node &operator=(solution_node const &) { return *this; }
    virtual ~solution_node();
    virtual solution_node **new_array(int n);

    int progeny_count() const { return n_progeny_; }
    solution_node *progeny(int i) const { return i >= 0 && i < n_progeny_ ? progeny_[i] : nullptr; }
    solution_node *parent() const { return parent_; }
    void set_parent(solution_node *p) { parent_ = p; }
    solution_node *next() const { return next_; }
    void set_next(solution_node *n) { next_ = n; }
    solution_node *previous() const { return previous_; }
    void set_previous(solution_node *p) { previous_ = p; }

    // The chain from its head over previous becomes the progeny, in that order.
    void set_progeny(solution_node *chain);
    void remove_progeny(solution_node *node);
    void tidy_progeny();
    // pre on the node, the children while results are nonzero, then post; the last result.
    int scan_solutions(int (*pre)(solution_node *, void *), int (*post)(solution_node *, void *), void *data);
};

class ATTRIB_LOP_LOOP;

class coedge_solution : public solution_node {
    LOP_COEDGE *lop_coedge_ = nullptr;
    COEDGE *body_coedge_ = nullptr;
    LOOP *body_loop_ = nullptr;

public:
    coedge_solution(COEDGE *body_coedge = nullptr, LOP_COEDGE *candidate = nullptr,
                    coedge_solution *chain = nullptr);
    // Builds the candidate of body_coedge on k from start to end after previous.
    coedge_solution(COEDGE *body_coedge, LOP_COEDGE *previous, LOP_VERTEX *start, curve const &k,
                    position const &end, int sense, ATTRIB_LOP_LOOP *loop_attrib);
    ~coedge_solution() override;

    LOP_COEDGE *lop_coedge() const { return lop_coedge_; }
    COEDGE *body_coedge() const { return body_coedge_; }
    LOOP *body_loop() const { return body_loop_; }
    coedge_solution *child(int i) const { return static_cast<coedge_solution *>(progeny(i)); }
    coedge_solution *next_sol() const { return static_cast<coedge_solution *>(next()); }
    coedge_solution *previous_sol() const { return static_cast<coedge_solution *>(previous()); }

    double score() const;
    // -HUGE_VAL without candidate (a comparison value only).
    double forward_score() const;
    double backward_score() const;
};

// The chain of a followed by that of b (either may be empty).
coedge_solution *operator+(coedge_solution &a, coedge_solution &b);
coedge_solution *join_chains(coedge_solution *a, coedge_solution *b);

class solution_index {
    double score_;
    LOP_COEDGE *last_coed_;
    solution_index *next_ = nullptr;

public:
    solution_index(double s, LOP_COEDGE *last) : score_(s), last_coed_(last) {}
    solution_index(solution_index const &) = default;
    solution_index &operator=(solution_index const &) = default;
    double score() const { return score_; }
    LOP_COEDGE *last_coed() const { return last_coed_; }
    solution_index *next() const { return next_; }
    void set_next(solution_index *n) { next_ = n; }
};

ENTITY_DECLARATIONS(ATTRIB_LOP_LOOP, 3)

class ATTRIB_LOP_LOOP : public ATTRIB_SYS {
    ENTITY_LIST edges_;
    TWEAK *tweak_ = nullptr;
    SURFACE *tool_surface_ = nullptr;
    position start_pos_;
    int multiple_ = 0;
    double best_score_ = HUGE_VAL;
    coedge_solution *root_ = nullptr;
    int solution_count_ = 0;
    solution_index *sol_index_ = nullptr;
    LOP_COEDGE *tail_coedge_ = nullptr;
    int solved_ = 0;

    ENTITY_FUNCTIONS(ATTRIB_LOP_LOOP)

public:
    ATTRIB_LOP_LOOP();
    ATTRIB_LOP_LOOP(ENTITY *loop, TWEAK *t, SURFACE *tool_surface, int &ok);
    ATTRIB_LOP_LOOP(ATTRIB_LOP_LOOP const &other);
    ATTRIB_LOP_LOOP &operator=(ATTRIB_LOP_LOOP const &other);

    LOOP *body_loop() const;
    TWEAK *tweak() const { return tweak_; }
    SURFACE *tool_surface() const { return tool_surface_; }
    position const &start_pos() const { return start_pos_; }
    void set_start_pos(position const &p) { start_pos_ = p; }
    double &best_score() { return best_score_; }
    coedge_solution *root() const { return root_; }
    void set_root(coedge_solution *r) { root_ = r; }
    int &solution_count() { return solution_count_; }
    solution_index *sol_index() const { return sol_index_; }
    void set_sol_index(solution_index *s) { sol_index_ = s; }
    LOP_COEDGE *tail_coedge() const { return tail_coedge_; }
    void set_tail_coedge(LOP_COEDGE *c) { tail_coedge_ = c; }
    int solved() const { return solved_; }
    void set_solved(int s) { solved_ = s; }
    int multiple() const { return multiple_; }
    void edges_add(ENTITY *e) { edges_.add(e); }
    void edges_clear() { edges_.clear(); }
    int edges_count() const { return edges_.count(); }
    ENTITY *edges(int i) const { return edges_[i]; }

    int build_solutions();
    int start_coedge(COEDGE *x, LOP_COEDGE *previous, position const &start, coedge_solution *&out);
    int finnish_coedge(COEDGE *x, LOP_COEDGE *previous, position const &start, curve const &k,
                       coedge_solution *&out);
    VERTEX *start_vertex();
    int prune_solutions();
    int prune_closed_solutions();
    int score_solutions();
    void add_solution_index(double s, LOP_COEDGE *last);
    int chose_solution(int &count);
    int select_solution(int &count, int closed);
    int delete_solutions();
    // The chosen solution into the body: attributes resolved (fix), then the body changed
    // (implement); complete does both.
    int complete_solution();
    int fix_solution();
    int implement_solution();

    void lose() override;

protected:
    ~ATTRIB_LOP_LOOP() override;

private:
    void delete_index();
};

ATTRIB_LOP_LOOP *find_lop_attrib(LOOP *l);

// Orders order[0..n) by keys ascending with the Shell sort on gaps 1, 4, 13, 40, ...: the first
// gap is the first above n / 9, each pass a third of the last; an entry moves in front of
// another only when its key is strictly lower. Not stable.
void lop_shell_sort(int n, double const *keys, int *order);

// Counts coedge_solution nodes made since the process started (for tests of the cut).
extern long lop_solution_nodes_made;
