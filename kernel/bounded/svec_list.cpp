/*
 * Builds, copies and frees chains of surface points, and hands out shared points by their
 * parameters. A request searches the cache of the node's owner, itself a chain of the same node
 * type, so nodes given one owner receive the same point for matching parameters. Such a point
 * belongs to the cache and dies with the owner node, which must outlive its users.
 */
#include "kernel/bounded/svec_list.h"

#include <math.h>

#include "kernel/bounded/svec.h"
#include "kernel/kernutil/vector/tolerance.h"

svec_list::svec_list(par_pos const &uv, BOUNDED_SURFACE *bs, svec_list *next)
    : svec_(new SVEC(bs, uv)), owns_(1), next_(next), cache_owner_(this), cache_(nullptr) {}

svec_list::svec_list(SVEC *sv, char owns, svec_list *next)
    : svec_(sv), owns_(owns), next_(next), cache_owner_(this), cache_(nullptr) {}

svec_list::~svec_list() {
    if (owns_)
        delete svec_;
    if (cache_ != nullptr)
        cache_->kill();
}

// May do work despite the const: a point known only by its position is parametrised here.
par_pos const &svec_list::uv() const { return svec_->uv(); }

BOUNDED_SURFACE *svec_list::bsf() const { return svec_ == nullptr ? nullptr : svec_->bsf(); }

svec_list *svec_list::append(par_pos const &uv) {
    next_ = new svec_list(uv, bsf(), next_);
    return next_;
}

svec_list *svec_list::append(SVEC *sv, int owns) {
    next_ = new svec_list(sv, owns != 0, nullptr);
    return next_;
}

svec_list *svec_list::copy(BOUNDED_SURFACE *bs) const {
    svec_list *head = nullptr, *tail = nullptr;
    for (svec_list const *n = this; n != nullptr; n = n->next_) {
        svec_list *c = new svec_list(n->uv(), bs, nullptr);
        if (tail == nullptr)
            head = c;
        else
            tail->next_ = c;
        tail = c;
    }
    return head;
}

void svec_list::kill() {
    svec_list *n = this;
    while (n != nullptr) {
        // Read first, because the delete frees the node that holds the link.
        svec_list *next = n->next_;
        delete n;
        n = next;
    }
}

SVEC *svec_list::request_svec(par_pos const &uv) {
    svec_list *owner = cache_owner_ != nullptr ? cache_owner_ : this;
    for (svec_list *c = owner->cache_; c != nullptr; c = c->next_) {
        par_pos const &q = c->uv();
        double const du = q.u - uv.u, dv = q.v - uv.v;
        // The distance is taken in parameter space and ignores periods, so parameters a whole
        // period apart get separate points.
        if (du * du + dv * dv < resnor * resnor)
            return c->svec_;
    }
    owner->cache_ = new svec_list(uv, bsf(), owner->cache_);
    return owner->cache_->svec_;
}
