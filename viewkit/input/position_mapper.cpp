/*
 * Converts a cursor event to a model position by asking a stack of mappers in turn. The push, pop,
 * remove and clear functions change one function-local static stack, and map_position walks it
 * from the first mapper, stopping at the first that maps or fails. The screen and plane mappers
 * intersect through pick_screen_position, while the line mapper uses the pick ray itself.
 */
#include "viewkit/input/position_mapper.h"

#include "kernel/geomhusk/geometric_functions.h"
#include "viewkit/pick/pick_functions.h"

position_mapper::~position_mapper() = default;
screen_position_mapper::~screen_position_mapper() = default;
plane_position_mapper::~plane_position_mapper() = default;
line_position_mapper::~line_position_mapper() = default;

namespace {

// The type the mappers give their positions.
unsigned int const mapped_type = 10;

toolkit_callback_list &mapper_stack() {
    static toolkit_callback_list stack;
    return stack;
}

position_mapper *first_mapper() { return static_cast<position_mapper *>(mapper_stack().first()); }

}  // namespace

position_mapper::EMappingStatus screen_position_mapper::map_position(pick_event const &event, input_position &ip,
                                                                     int) {
    ip = input_position(pick_screen_position(event, nullptr, nullptr).point(), mapped_type, nullptr, 0);
    return MAPPED;
}

position_mapper::EMappingStatus plane_position_mapper::map_position(pick_event const &event, input_position &ip,
                                                                    int) {
    vector const normal = normal_;
    ip = input_position(pick_screen_position(event, &point_, &normal).point(), mapped_type, nullptr, 0);
    return MAPPED;
}

position_mapper::EMappingStatus line_position_mapper::map_position(pick_event const &event, input_position &ip,
                                                                   int) {
    pick_ray const ray = get_pick_ray(event, 0);
    double t1 = 0, t2 = 0;
    position p1 = ray.point(), p2 = point_;
    // p1 lies on the cursor's ray and p2 on the mapper's line; only p2 is used, so the result
    // stays on the line even when the cursor is beside it.
    int const crossing = closest_points(ray.point(), ray.direction(), point_, direction_, t1, p1, t2, p2);
    ip = input_position(p2, mapped_type, nullptr, 0);
    return crossing ? MAPPED : FAILED;
}

void push_position_mapper(position_mapper *mapper, unsigned int tag) {
    if (mapper == nullptr)
        return;
    if (tag != 0)
        mapper->set_tag(tag);
    mapper_stack().add(mapper);
}

void pop_position_mapper() {
    if (position_mapper *m = first_mapper())
        mapper_stack().remove(m);
}

void remove_position_mapper(position_mapper *mapper) { mapper_stack().remove(mapper); }

void clear_position_mappers() { mapper_stack().clear(); }

// 0 stands both for an empty stack and for a first mapper without a tag.
unsigned int get_position_mapper_tag() {
    position_mapper *m = first_mapper();
    return m != nullptr ? m->get_tag() : 0;
}

int map_position(pick_event const &event, input_position &ip, int flag, position_mapper *fallback) {
    int status = position_mapper::NOT_HANDLED;
    for (toolkit_callback *c = mapper_stack().first(); c != nullptr && status == position_mapper::NOT_HANDLED;
         c = c->next())
        status = static_cast<position_mapper *>(c)->map_position(event, ip, flag);
    if (status != position_mapper::MAPPED) {
        screen_position_mapper screen;
        position_mapper *m = fallback != nullptr ? fallback : &screen;
        int const status2 = m->map_position(event, ip, flag);
        // After a failure the fallback still runs, so that ip gets a position, but its status is
        // ignored. A stack mapper's FAILED followed by a fallback's MAPPED returns 0; NOT_HANDLED
        // followed by MAPPED returns 1.
        if (status != position_mapper::FAILED)
            status = status2;
    }
    return status == position_mapper::MAPPED ? 1 : 0;
}

// Without a caller's fallback the screen mapper steps in, and it answers MAPPED every time. A 0
// here therefore means that a stack mapper failed, and p then holds the screen mapper's position.
int map_position(pick_event const &event, position &p, int flag) {
    input_position ip;
    int const result = map_position(event, ip, flag, nullptr);
    p = ip.get_position();
    return result;
}
