#pragma once
// Position mappers turn a cursor event into a model position. The application pushes them on a
// process-wide stack, newest first; map_position offers the event to each until one handles it,
// then falls back to a caller's mapper or to the screen mapper (the working xy plane, snapped
// to the global grid when snapping is on).

#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "viewkit/input/input_position.h"
#include "viewkit/pick/pick_event.h"

class position_mapper : public toolkit_callback {
    unsigned int tag_;

public:
    // 0 mapped, 1 not handled, 2 failed.
    enum EMappingStatus : int { MAPPED = 0, NOT_HANDLED = 1, FAILED = 2 };

    position_mapper() : tag_(0) {}
    explicit position_mapper(unsigned int tag) : tag_(tag) {}
    ~position_mapper() override;
    virtual EMappingStatus map_position(pick_event const &, input_position &, int) { return NOT_HANDLED; }

    void set_tag(unsigned int tag) { tag_ = tag; }
    unsigned int get_tag() const { return tag_; }
};

class screen_position_mapper : public position_mapper {
public:
    ~screen_position_mapper() override;
    EMappingStatus map_position(pick_event const &event, input_position &ip, int flag) override;
};

class plane_position_mapper : public position_mapper {
    position point_;
    unit_vector normal_;

public:
    plane_position_mapper() : point_(0, 0, 0), normal_(0, 0, 1) {}
    plane_position_mapper(position const &p, unit_vector const &n, unsigned int tag)
        : position_mapper(tag), point_(p), normal_(n) {}
    ~plane_position_mapper() override;
    EMappingStatus map_position(pick_event const &event, input_position &ip, int flag) override;
    void set_plane_data(position const &p, unit_vector const &n) {
        point_ = p;
        normal_ = n;
    }
};

// Keeps positions on a line; fails, writing the foot point, for a line parallel to the cursor's.
class line_position_mapper : public position_mapper {
    position point_;
    unit_vector direction_;

public:
    line_position_mapper() : point_(0, 0, 0), direction_(0, 0, 1) {}
    line_position_mapper(position const &p, unit_vector const &d, unsigned int tag)
        : position_mapper(tag), point_(p), direction_(d) {}
    ~line_position_mapper() override;
    EMappingStatus map_position(pick_event const &event, input_position &ip, int flag) override;
    void set_line_data(position const &p, unit_vector const &d) {
        point_ = p;
        direction_ = d;
    }
};

// The stack owns the mappers pushed on it; a non-zero tag replaces the mapper's own.
void push_position_mapper(position_mapper *mapper, unsigned int tag);
void pop_position_mapper();
void remove_position_mapper(position_mapper *mapper);
void clear_position_mappers();
unsigned int get_position_mapper_tag();

// 1 when mapped; 0 when nothing mapped the event or a stack mapper failed. The fallback (the
// screen mapper when null) stays the caller's.
int map_position(pick_event const &event, input_position &ip, int flag, position_mapper *fallback);
int map_position(pick_event const &event, position &p, int flag);
