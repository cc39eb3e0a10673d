/*
 * Runs a pick over a view's display and keeps the paths of entities it finds. do_pick sets the
 * view's pick mode around the cursor or rectangle and passes the manager to the rendering context;
 * proceed_with_pick and save_current_if_ok work on the current path, the latter copying it into a
 * linked list the manager owns. Events are held by pointer, so they must outlive the manager's use
 * of them.
 */
#include "viewkit/pick/pick_manager.h"

#include "kernel/geomhusk/entity_filter.h"
#include "viewkit/display/rendering_context.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/view_context.h"

namespace {

// Shared by all managers and read when do_pick runs, so a change also affects managers already
// constructed.
int aperture_width = 15;
int aperture_height = 15;

}  // namespace

void set_pick_aperture(int width, int height) {
    // Zero and negative sizes become 1: a request for 0 by 20 gives 1 by 20.
    aperture_width = width <= 0 ? 1 : width;
    aperture_height = height <= 0 ? 1 : height;
}

void get_pick_aperture(int &width, int &height) {
    width = aperture_width;
    height = aperture_height;
}

// ---- pick_record

pick_record::pick_record() : depth_(0), items_{}, entities_{}, min_distance_(1e30), next_(nullptr) {}

// The copy brings along the other record's link, which is then replaced by the given one.
pick_record::pick_record(pick_record const &other, pick_record *next) : pick_record(other) { next_ = next; }

int pick_record::push_level(DL_item *item, ENTITY *entity) {
    // A full path stores nothing more and the answer stays 8.
    if (depth_ < 8) {
        items_[depth_] = item;
        entities_[depth_] = entity;
        ++depth_;
    }
    return depth_;
}

int pick_record::pop_level() {
    // Only the depth falls; the old entry stays in the arrays, out of reach of the getters until a
    // push overwrites it.
    if (depth_ > 0)
        --depth_;
    return depth_;
}

DL_item *pick_record::get_dl_item(int level) const {
    if (depth_ == 0 || level < 0)
        return nullptr;
    return items_[level < depth_ ? level : depth_ - 1];
}

ENTITY *pick_record::get_entity(int level) const {
    if (depth_ == 0 || level < 0)
        return nullptr;
    // A level past the end means the deepest entry: with depth 3, level 8 reads index 2. Picks
    // that want the innermost entity rely on this.
    return entities_[level < depth_ ? level : depth_ - 1];
}

// ---- pick_manager

void pick_manager::init(pick_event const *first, pick_event const *second) {
    first_ = first;
    // A single event serves as both corners, so center() gives its own position.
    second_ = second != nullptr ? second : first;
    view_ = first_ != nullptr && first_->view() != nullptr ? first_->view()
            : second_ != nullptr                            ? second_->view()
                                                            : nullptr;
    saved_ = nullptr;
    count_ = 0;
}

pick_manager::pick_manager(pick_method method, pick_event const *first, pick_event const *second)
    : method_(method), entity_type_(PICK_ANY_ENTITY), filter_(nullptr), filter_level_(0) {
    init(first, second);
}

pick_manager::pick_manager(pick_method method, int filter_level, entity_filter *filter, pick_event const *first,
                           pick_event const *second)
    : method_(method), entity_type_(PICK_ANY_ENTITY), filter_(filter), filter_level_(filter_level) {
    init(first, second);
}

pick_manager::pick_manager(pick_method method, pick_entity_type type, int filter_level, entity_filter *filter,
                           pick_event const *first, pick_event const *second)
    : method_(method), entity_type_(type), filter_(filter), filter_level_(filter_level) {
    init(first, second);
}

// The copy takes the settings and the current path but no saved records: two managers owning one
// list would delete it twice.
pick_manager::pick_manager(pick_manager const &other)
    : method_(other.method_), entity_type_(other.entity_type_), first_(other.first_), second_(other.second_),
      view_(other.view_), current_(other.current_), saved_(nullptr), count_(0), filter_(other.filter_),
      filter_level_(other.filter_level_) {}

pick_manager &pick_manager::operator=(pick_manager const &other) {
    // Without this check, self-assignment would delete the manager's own records.
    if (this == &other)
        return *this;
    while (saved_ != nullptr) {
        pick_record *next = saved_->next();
        delete saved_;
        saved_ = next;
    }
    method_ = other.method_;
    entity_type_ = other.entity_type_;
    first_ = other.first_;
    second_ = other.second_;
    view_ = other.view_;
    current_ = other.current_;
    count_ = 0;
    filter_ = other.filter_;
    filter_level_ = other.filter_level_;
    return *this;
}

pick_manager::~pick_manager() {
    while (saved_ != nullptr) {
        pick_record *next = saved_->next();
        delete saved_;
        saved_ = next;
    }
    // do_pick ends pick mode itself; this also covers an error that leaves do_pick before it gets
    // there.
    if (view_ != nullptr)
        view_->pick_mode(0, 0, 0, 0, 0);
}

int pick_manager::do_pick() {
    if (view_ == nullptr || first_ == nullptr)
        return 0;
    rendering_context *rc = view_->get_rendering_context();
    if (rc == nullptr)
        return 0;
    int cx = first_->x(), cy = first_->y(), w = aperture_width, h = aperture_height;
    if (method_ == PICK_REGION) {
        // The corners may come in any order. For (10, 40) and (30, 20) the centre is (20, 30), and
        // the differences -20 and 20 become a width and height of 20.
        cx = (first_->x() + second_->x()) / 2;
        cy = (first_->y() + second_->y()) / 2;
        w = first_->x() - second_->x();
        h = first_->y() - second_->y();
        w = w < 0 ? -w : w;
        h = h < 0 ? -h : h;
    }
    view_->pick_mode(1, cx, cy, w, h);
    view_context saved = view_->get_view_context();
    rc->pick(this);
    // Colours and styles set during the walk do not last.
    view_->set_view_context(saved);
    view_->pick_mode(0, 0, 0, 0, 0);
    // The count is not reset on entry, so a second do_pick adds to the records of the first.
    return count_;
}

int pick_manager::proceed_with_pick(ENTITY *entity) {
    // An entity pushed at depth 2 takes index 2, so the filter is asked when the coming entity
    // would sit at its level; at other depths the answer is to go on.
    if (filter_ != nullptr && current_.depth() == filter_level_)
        return filter_->test(entity);
    return 1;
}

int pick_manager::save_current_if_ok() {
    // Asked again here because a path may end above the filter's level, where proceed_with_pick
    // never consulted the filter; get_entity then offers the deepest entity.
    if (filter_ != nullptr && !filter_->test(current_.get_entity(filter_level_)))
        return 0;
    // New records go in front, so the list runs from the last saved to the first.
    saved_ = new pick_record(current_, saved_);
    ++count_;
    return 1;
}

pick_event pick_manager::center() const {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, button = 0;
    unsigned int state = 0;
    if (first_ != nullptr) {
        x1 = first_->x();
        y1 = first_->y();
        button = first_->button();
        state = first_->state();
    }
    if (second_ != nullptr) {
        x2 = second_->x();
        y2 = second_->y();
    }
    // Integer division drops a half: 10 and 13 give 11. Button and key state come from the first
    // event alone.
    return pick_event((x1 + x2) / 2, (y1 + y2) / 2, button, view_, state);
}
