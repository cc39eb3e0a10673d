#pragma once
// svec_list: a singly linked list of evaluated surface points, each node owning its point or
// not. Points made by request_svec are cached at the node's cache owner, so that two pieces of
// a cut polygon share one point where they meet (and must be deleted together).

#include "kernel/kernutil/vector/param.h"

class BOUNDED_SURFACE;
class SVEC;

class svec_list {
    SVEC *svec_;
    char owns_;
    svec_list *next_;
    svec_list *cache_owner_;  // this node when made by a constructor
    svec_list *cache_;        // owned chain of points made by request_svec

public:
    // A node owning a new point at uv (sides from the position).
    svec_list(par_pos const &uv, BOUNDED_SURFACE *bs, svec_list *next = nullptr);
    svec_list(SVEC *sv, char owns, svec_list *next = nullptr);
    svec_list(svec_list const &) = delete;
    svec_list &operator=(svec_list const &) = delete;
    // Deletes the point when owned and the cache chain; never the rest of the list.
    ~svec_list();

    SVEC *svec() const { return svec_; }
    par_pos const &uv() const;
    BOUNDED_SURFACE *bsf() const;
    char owns() const { return owns_; }
    svec_list *next() const { return next_; }
    void set_next(svec_list *n) { next_ = n; }
    svec_list *cache_owner() const { return cache_owner_; }
    void set_cache_owner(svec_list *o) { cache_owner_ = o; }

    // Inserts after this node a new node owning a new point at uv, linked to the old next.
    svec_list *append(par_pos const &uv);
    // Makes a node on the point, with no next, this node's next (what followed is dropped).
    svec_list *append(SVEC *sv, int owns);
    // A new chain owning new points at the same (u, v) on bs; null for an empty chain.
    svec_list *copy(BOUNDED_SURFACE *bs) const;
    // Deletes this node and every node after it.
    void kill();
    // A point within resnor of uv from the cache owner's cache, made and cached when none.
    SVEC *request_svec(par_pos const &uv);
};
