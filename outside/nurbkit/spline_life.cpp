/*
 * Keeps a use count and a doubly linked list of release functions, which are independent:
 * final_cleanup runs the list whatever the count is.
 */
#include "outside/nurbkit/spline_life.h"

namespace {
// Constant-initialised plain data, ready before any static spline_cleanup registers.
int use_count = 0;
spline_cleanup *cleanups = nullptr;  // newest first
}  // namespace

int initialize_spline() {
    ++use_count;
    return 1;
}

int terminate_spline() {
    if (use_count == 0)
        return 0;
    --use_count;
    return 1;
}

int spline_use_count() {
    return use_count;
}

void final_cleanup() {
    // Entries stay registered after running, so a release function must tolerate being called
    // again with nothing left to free.
    for (spline_cleanup *c = cleanups; c != nullptr; c = c->next_)
        if (c->release_ != nullptr)
            c->release_();
}

spline_cleanup::spline_cleanup(void (*release)()) : release_(release), next_(cleanups), prev_(nullptr) {
    if (cleanups != nullptr)
        cleanups->prev_ = this;
    cleanups = this;
}

// Unlinks from any position, so registered objects may be destroyed in any order.
spline_cleanup::~spline_cleanup() {
    if (prev_ != nullptr)
        prev_->next_ = next_;
    else if (cleanups == this)
        cleanups = next_;
    if (next_ != nullptr)
        next_->prev_ = prev_;
}
