#pragma once
// Display-list picking: a pick manager puts the view into pick mode around the cursor (or over a
// rectangle) and lets the view's rendering context walk what it shows; every hit the filter
// accepts is kept as a pick record, the path of display-list items and entities that led to it.

#include "viewkit/pick/pick_event.h"

class DL_item;
class ENTITY;
class entity_filter;

class pick_record {
    int depth_;
    DL_item *items_[8];
    ENTITY *entities_[8];
    double min_distance_;
    pick_record *next_;

public:
    pick_record();
    pick_record(pick_record const &other, pick_record *next);
    pick_record(pick_record const &other) = default;
    pick_record &operator=(pick_record const &other) = default;

    // Nothing is stored at depth 8; the depth is answered.
    int push_level(DL_item *item, ENTITY *entity);
    int pop_level();
    // Null at depth 0 or for a negative level; a level at or beyond the depth is the innermost.
    DL_item *get_dl_item(int level) const;
    ENTITY *get_entity(int level) const;
    int depth() const { return depth_; }
    pick_record *next() const { return next_; }
    void set_distance(double d) { min_distance_ = d; }
    double min_distance() const { return min_distance_; }
};

// 0 every hit in the aperture, 1 the first hit, 2 every hit in the rectangle of the corners.
enum pick_method : int { PICK_ALL = 0, PICK_FIRST = 1, PICK_REGION = 2 };
// 2 asks a rendering context that picks by ray for its edge pick.
enum pick_entity_type : int { PICK_ANY_ENTITY = 0, PICK_EDGES = 2 };

class pick_manager {
    pick_method method_;
    pick_entity_type entity_type_;
    pick_event const *first_;
    pick_event const *second_;
    view3d *view_;
    pick_record current_;
    pick_record *saved_;
    int count_;
    entity_filter *filter_;
    int filter_level_;

    void init(pick_event const *first, pick_event const *second);

public:
    pick_manager(pick_method method, pick_event const *first, pick_event const *second = nullptr);
    pick_manager(pick_method method, int filter_level, entity_filter *filter, pick_event const *first,
                 pick_event const *second = nullptr);
    pick_manager(pick_method method, pick_entity_type type, int filter_level, entity_filter *filter,
                 pick_event const *first, pick_event const *second = nullptr);
    // A copy takes none of the saved records: each is deleted once, by its own manager.
    pick_manager(pick_manager const &other);
    pick_manager &operator=(pick_manager const &other);
    ~pick_manager();

    int do_pick();
    int push_level(DL_item *item, ENTITY *entity) { return current_.push_level(item, entity); }
    int pop_level() { return current_.pop_level(); }
    int proceed_with_pick(ENTITY *entity);
    int save_current_if_ok();
    pick_event center() const;

    int count() const { return count_; }
    pick_record *get_first() const { return saved_; }
    pick_method method() const { return method_; }
    pick_entity_type entity_type() const { return entity_type_; }
    void set_entity_type(pick_entity_type t) { entity_type_ = t; }
    pick_event const *first_corner() const { return first_; }
    pick_event const *second_corner() const { return second_; }
    view3d *view() const { return view_; }
};

// Values at or below 0 become 1; 15 × 15 at load.
void set_pick_aperture(int width, int height);
void get_pick_aperture(int &width, int &height);
