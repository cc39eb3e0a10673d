#pragma once
// outcome: what every api_ function answers, by value: the error number (0 for success) and
// the bulletin board of the call, when the frame stored one (not owned).

#include <stdint.h>
#include <stdio.h>

class BULLETIN_BOARD;

class outcome {
    int32_t quant_;
    BULLETIN_BOARD *bb_;

public:
    outcome(int error_number = 0) : quant_(error_number), bb_(nullptr) {}
    outcome(outcome const &other) = default;
    outcome &operator=(outcome const &other) = default;

    bool ok() const { return quant_ == 0; }
    int error_number() const { return quant_; }
    BULLETIN_BOARD *bb() const { return bb_; }
    void set_bb(BULLETIN_BOARD *bb) { bb_ = bb; }
    // "Outcome: ok\n" or "Outcome: error number %d\n".
    void debug(FILE *fp) const;
};
