#pragma once
// The singular points of a surface within a box and the isolated vertices that stand for them
// on a face; small singly linked lists of faces and loops.

#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"

class FACE;
class LOOP;
class surface;

// A list is its head pointer; add_to_list puts a new node in front of this one (which may be
// null only through the constructor).
class face_list {
    FACE *face_;
    face_list *next_;

public:
    face_list(FACE *f, face_list *next) : face_(f), next_(next) {}
    FACE *face() const { return face_; }
    face_list *next() const { return next_; }
    void set_next(face_list *n) { next_ = n; }
    face_list *add_to_list(FACE *f);
    // Deletes every node after this one, then this one.
    void remove_list();
};

class loop_list {
    LOOP *loop_;
    loop_list *next_;

public:
    loop_list(LOOP *l, loop_list *next) : loop_(l), next_(next) {}
    LOOP *loop() const { return loop_; }
    loop_list *next() const { return next_; }
    void set_next(loop_list *n) { next_ = n; }
    loop_list *add_to_list(LOOP *l);
    void remove_list();
};

class sing_vert {
    position pos_;
    par_pos p_pos_;
    sing_vert *next_;

public:
    sing_vert(surface const &s, par_pos &uv, sing_vert *next);
    sing_vert(sing_vert const &) = default;
    sing_vert &operator=(sing_vert const &) = default;
    position const &pos() const { return pos_; }
    par_pos const &p_pos() const { return p_pos_; }
    sing_vert *next() const { return next_; }
    void set_pos(position const &p) { pos_ = p; }
    void set_p_pos(par_pos const &p) { p_pos_ = p; }
    void set_next(sing_vert *n) { next_ = n; }
    // A new isolated vertex at the point, in front of the face's loops.
    void add_isol_vertex(FACE *f);
    // The first isolated vertex of the list stands for the point: kept when it sits there,
    // the second put first when that one does, else moved to the point.
    void replace_isol_vertex(loop_list *&loops);
};

class sing_list {
    sing_vert *head_ = nullptr;

public:
    // The singular points of s within b; none on a sphere.
    sing_list(surface const &s, box const &b);
    sing_list(sing_list const &) = delete;
    sing_list &operator=(sing_list const &) = delete;
    ~sing_list();
    sing_vert *head() const { return head_; }
    int length() const;
    // Places the points on f, reusing the isolated vertices of loops (those used leave the
    // list); 1, or 0 with the error pending.
    int test_isol_verts(FACE *f, loop_list *&loops, surface const &s);
};
