#pragma once
// A walk along the coedges of a loop from a given coedge, following next until the start
// comes back or the chain ends. A damaged chain may run into a ring that never returns to its
// start (a loop shaped like a six): the walk counts the distinct coedges it can reach before it
// begins and stops after that many steps, so that every coedge is met once and the walk ends.

class COEDGE;
class LOOP;

// The number of distinct coedges reachable from first by next (first included); 0 for null.
int reachable_coedges(COEDGE const *first);
// The same for the chain of loops of a face.
int reachable_loops(LOOP const *first);
// The same along partner links: the coedges of an edge from first.
int reachable_partners(COEDGE const *first);

class coedge_walk {
    COEDGE *first_;
    COEDGE *current_;
    int left_;  // steps still allowed, the current coedge included

public:
    explicit coedge_walk(COEDGE *first);
    bool done() const { return current_ == nullptr; }
    COEDGE *current() const { return current_; }
    void advance();
};

// The coedges of an edge from a given one along partner links, until the first comes back or
// the chain ends, with the same bound: a damaged partner ring that never returns to its start
// is walked once and the walk ends.
class partner_walk {
    COEDGE *first_;
    COEDGE *current_;
    int left_;

public:
    explicit partner_walk(COEDGE *first);
    bool done() const { return current_ == nullptr; }
    COEDGE *current() const { return current_; }
    void advance();
};
