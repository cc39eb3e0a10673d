#pragma once
// input_position: a model position with a type, a parameter and an opaque data pointer, what
// the position mappers make of a cursor and what position events carry to the handlers.

#include "kernel/kernutil/vector/position.h"

class input_position {
    position position_;
    unsigned int type_;
    double param_;
    void *data_;

public:
    input_position() : position_(0, 0, 0), type_(0), param_(0), data_(nullptr) {}
    input_position(position const &p) : position_(p), type_(0), param_(0), data_(nullptr) {}
    input_position(position const &p, unsigned int type, void *data, double param)
        : position_(p), type_(type), param_(param), data_(data) {}

    position const &get_position() const { return position_; }
    operator position const &() const { return position_; }
    void set_position(position const &p) { position_ = p; }
    unsigned int get_type() const { return type_; }
    void set_type(unsigned int t) { type_ = t; }
    double get_param() const { return param_; }
    void set_param(double p) { param_ = p; }
    void *get_data() const { return data_; }
    void set_data(void *d) { data_ = d; }
};
