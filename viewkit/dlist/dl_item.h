/*
 * Declares a tree of drawable nodes: an abstract base with the drawing interface, a parent that
 * strings its children together through links stored in the children, and leaves that hold their
 * own geometry. Drawing starts at draw(), which passes the item's colour to the virtual execute().
 * Picking, copying, transforming and figure making are virtual too, but their base bodies do
 * nothing, so a kind of item takes part only in what it or a class between overrides. Entity, WCS,
 * silhouette and view-dependent items are parents themselves and can hold further items. The free
 * functions at the end reach settings and a list that belong to no single item.
 */
#pragma once
// Display-list items: trees of drawable things that remember what was drawn for an entity, a
// WCS, a grid or a free polyline, so they can be drawn again, erased, highlighted, recoloured,
// transformed and copied without going back to the model. Every item draws through view3d.

#include <stdint.h>

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"
#include "kernel/kerndata/data/method.h"
#include "viewkit/color/rgb_color.h"
#include "viewkit/view/view_context.h"

class ENTITY;
class FACE;
class WCS;
class view3d;
class pick_manager;
class input_grid;

// type() gives the exact kind and not the base class. A DL_wcs is a DL_entity in C++ but answers
// 7, not 2, so a test for DL_ENTITY alone misses WCS and silhouette items.
enum DL_item_type : int32_t {
    DL_ITEM = 0,
    DL_PARENT = 1,
    DL_ENTITY = 2,
    DL_POLYLINE = 3,
    DL_POINT = 4,
    DL_TEXT = 5,
    DL_GRID = 6,
    DL_WCS = 7,
    DL_VIEW_DEPENDENT = 8,
    DL_SILHOUETTE = 9,
    DL_ARROW = 10
};

// 2 no head, 3 a 16-segment head, 1 and -1 a second head at the middle; others a 4-segment head.
enum arrow_head_type : int32_t { ARROW_BACK_MIDDLE = 1, ARROW_NO_HEAD = 2, ARROW_ROUND_HEAD = 3, ARROW_PLAIN_HEAD = 4,
                                 ARROW_FORWARD_MIDDLE = -1 };
// The head is drawn at size type / 5.
enum arrow_size_type : int32_t { ARROW_SIZE_NORMAL = 5 };

// The links to the neighbours sit in the item itself, so an item can stand in only one parent's
// list at a time. Linking it into a second list would overwrite the links that the first one
// relies on.
class DL_item {
    friend class DL_parent;
    DL_item *previous_;
    DL_item *next_;
    rgb_color color_;
    // Bit 0 is the highlight, bit 1 the inherited colour; a value of 3 means both. The accessors
    // compare with 0 and so return exactly 0 or 1.
    uint32_t flags_;

    // Private, yet DL_parent can call it on other items because it is a friend.
    virtual void remove_reference_to(DL_item *item);

public:
    DL_item();
    DL_item(DL_item const &other);
    DL_item &operator=(DL_item const &other);
    virtual ~DL_item();
    virtual DL_item_type type() const { return DL_ITEM; }
    virtual void debug(int level, int indent);
    // Null means that no copy was made, so code that copies a mixed list must be ready for it.
    virtual DL_item *deep_copy() { return nullptr; }
    virtual void make_figure(view3d *, class DL_parent *) {}
    // Pure virtual: a new kind of item can't be created until it says how it is drawn.
    virtual int execute(view3d *view, rgb_color color, int forced) = 0;
    virtual void erase(view3d *view);
    virtual void highlight(view3d *view, int on);
    // 1 when the item drew inside the pick window of the manager's view and the manager kept
    // the hit; the item alone is never picked.
    virtual int pick(pick_manager *) { return 0; }
    virtual class DL_entity *find_entity(ENTITY const *) { return nullptr; }
    virtual void migrate_defaults(DL_item *from);
    virtual void set_color(rgb_color color, int inherit);
    // Virtual, because a kind of item may take its colour from elsewhere than color_, as DL_wcs
    // does with its override.
    virtual rgb_color get_color() { return color_; }
    virtual ENTITY *get_entity() { return nullptr; }
    virtual view3d *get_view() { return nullptr; }
    virtual void transform(transf const &) {}

    int is_highlighted() const { return (flags_ & 1u) != 0; }
    int inherit_color() const { return (flags_ & 2u) != 0; }
    void set_highlight(int on);
    void set_inherit(int on);
    // Entry point for drawing one item by itself: it starts with the item's own get_color() and
    // with forced at 0, so nothing from a parent comes into it.
    int draw(view3d *view) { return execute(view, get_color(), 0); }
    void detach();
    // Both links must be null. An item with just one link set still counts as part of a list.
    int is_detached() const { return previous_ == nullptr && next_ == nullptr; }
    // Colour and forced flag are passed by reference: the caller's values go in and may come back
    // changed, so pass copies if the originals are needed later.
    void compute_color(view3d *view, rgb_color &color, int &forced);
    DL_item *previous() const { return previous_; }
    // The raw link. Children form a ring, so a loop that waits for null here may never end;
    // DL_parent::next_item() is the one that gives null after the last child.
    DL_item *next() const { return next_; }

protected:
    // The indent of a debug line.
    static void debug_indent(int indent);
    // Reads the stored colour without the virtual call, so a class that overrides get_color() can
    // still get at color_.
    rgb_color own_color() const { return color_; }
};

class DL_parent : public DL_item {
    DL_item *first_;
    DL_item *last_;

    // first_ and last_ point straight at children. A child that leaves or is destroyed must be
    // dropped from them, or the parent would go on to follow a dangling pointer.
    void remove_reference_to(DL_item *item) override;

public:
    DL_parent();
    // Copies the links, not the children.
    DL_parent(DL_parent const &other);
    DL_parent &operator=(DL_parent const &other);
    ~DL_parent() override;
    DL_item_type type() const override { return DL_PARENT; }
    void debug(int level, int indent) override;
    // The copy constructor leaves two parents pointing at the same children; a tree that can be
    // changed or freed by itself has to come from here.
    DL_item *deep_copy() override;
    void make_figure(view3d *view, DL_parent *parent) override;
    int execute(view3d *view, rgb_color color, int forced) override;
    // Stops at the first child's hit for the first-hit method.
    int pick(pick_manager *pm) override;
    DL_entity *find_entity(ENTITY const *entity) override;
    void migrate_defaults(DL_item *from) override;
    void set_color(rgb_color color, int inherit) override;
    void transform(transf const &t) override;
    virtual void debug_children(int level, int indent);
    virtual void copy_children_from(DL_parent *from);

    void add(DL_item *item);
    void insert_top(DL_item *item);
    void flush();
    DL_item *first() const { return first_; }
    DL_item *last() const { return last_; }
    // Null at the end of the ring.
    DL_item *next_item(DL_item const *item) const;
    DL_item *prev_item(DL_item const *item) const;

protected:
    void debug_head(char const *label);
    // deep_copy of a parent: children copied under a trap, the copy freed on error.
    DL_item *finish_copy(DL_parent *copy);
};

class DL_entity : public DL_parent {
    // A plain pointer, and neither this class nor those derived from it declare a destructor, so
    // destroying the node leaves the ENTITY alone. The node must not be used for its entity once
    // that is gone.
    ENTITY *entity_;

public:
    explicit DL_entity(ENTITY *entity);
    DL_item_type type() const override { return DL_ENTITY; }
    void debug(int level, int indent) override;
    DL_item *deep_copy() override;
    int pick(pick_manager *pm) override;
    DL_entity *find_entity(ENTITY const *entity) override;
    ENTITY *get_entity() override { return entity_; }
};

class DL_view_dependent : public DL_parent {
    view3d *view_;
    // The camera these children belong to, as eye, target and projection kind. View width and
    // height are not among the fields, so there is nothing here to compare a pure change of size
    // with.
    position eye_, target_;
    int perspective_;

public:
    explicit DL_view_dependent(view3d *view);
    DL_item_type type() const override { return DL_VIEW_DEPENDENT; }
    void debug(int level, int indent) override;
    DL_item *deep_copy() override;
    void make_figure(view3d *view, DL_parent *parent) override;
    int execute(view3d *view, rgb_color color, int forced) override;
    view3d *get_view() override { return view_; }
    void transform(transf const &t) override;
    int view_has_changed(view3d *view);
};

// The silhouette of a face, one view-dependent list per view, recomputed when that view's
// camera moves (see DL_view_dependent::view_has_changed).
class DL_silhouette : public DL_entity {
    // Held by value, so the transform given to the constructor need not outlive the item.
    transf transform_;
    FACE *get_face() { return (FACE *)get_entity(); }
    DL_view_dependent *find_view(view3d *view);
    void compute_silhouettes(view3d *view, DL_view_dependent *list);

public:
    DL_silhouette(FACE *face, transf const *t);
    DL_item_type type() const override { return DL_SILHOUETTE; }
    void debug(int level, int indent) override;
    DL_item *deep_copy() override;
    int execute(view3d *view, rgb_color color, int forced) override;
    int pick(pick_manager *pm) override;
    void transform(transf const &t) override;
};

class DL_wcs : public DL_entity {
    // The frame is kept here by value beside the entity pointer. Moving the WCS does not alter
    // these four members by itself, and transforming the item has to deal with them as well as
    // with any children.
    position origin_;
    unit_vector x_axis_, y_axis_, z_axis_;
    WCS *get_wcs();

public:
    explicit DL_wcs(WCS *wcs);
    DL_item_type type() const override { return DL_WCS; }
    void debug(int level, int indent) override;
    DL_item *deep_copy() override;
    int execute(view3d *view, rgb_color color, int forced) override;
    int pick(pick_manager *pm) override;
    // draw() asks get_color(), so this override decides the colour a WCS starts with when it is
    // drawn by itself.
    rgb_color get_color() override;
    void transform(transf const &t) override;
};

class DL_polyline : public DL_item {
    int count_;
    // Positions come in but floats are kept, so points() has single precision. Because this is a
    // raw buffer, copy constructor, assignment and destructor are all declared; the default ones
    // would leave two items sharing one buffer.
    float *points_;
    int fill_;

public:
    DL_polyline(int count, position const *points, int fill);
    DL_polyline(DL_polyline const &other);
    DL_polyline &operator=(DL_polyline const &other);
    ~DL_polyline() override;
    DL_item_type type() const override { return DL_POLYLINE; }
    void debug(int level, int indent) override;
    DL_item *deep_copy() override;
    void make_figure(view3d *view, DL_parent *parent) override;
    int execute(view3d *view, rgb_color color, int forced) override;
    int pick(pick_manager *pm) override;
    void transform(transf const &t) override;
    int count() const { return count_; }
    float const *points() const { return points_; }
    int fill() const { return fill_; }
};

// There is no pick() override, so an arrow answers 0 to every pick through the base body.
class DL_arrow : public DL_item {
    position base_;
    vector direction_;
    unit_vector orientation_;
    double head_size_;
    arrow_head_type head_type_;
    arrow_size_type size_type_;

public:
    DL_arrow(position const &base, vector const &direction, unit_vector const &orientation, double head_size,
             arrow_head_type head, arrow_size_type size);
    DL_arrow(position const &base, vector const &direction, double head_size, arrow_head_type head,
             arrow_size_type size);
    DL_arrow(DL_arrow const &other);
    DL_arrow &operator=(DL_arrow const &other);
    DL_item_type type() const override { return DL_ARROW; }
    void debug(int level, int indent) override;
    DL_item *deep_copy() override;
    void make_figure(view3d *view, DL_parent *parent) override;
    int execute(view3d *view, rgb_color color, int forced) override;
    void transform(transf const &t) override;
    position const &base() const { return base_; }
    vector const &direction() const { return direction_; }
};

class DL_point : public DL_item {
    position position_;

public:
    explicit DL_point(position const &p);
    DL_point(DL_point const &other);
    DL_point &operator=(DL_point const &other);
    DL_item_type type() const override { return DL_POINT; }
    void debug(int level, int indent) override;
    DL_item *deep_copy() override;
    void make_figure(view3d *view, DL_parent *parent) override;
    int execute(view3d *view, rgb_color color, int forced) override;
    int pick(pick_manager *pm) override;
    void transform(transf const &t) override;
    position const &get_position() const { return position_; }
};

class DL_text : public DL_item {
    position origin_;
    // Both strings are raw pointers, so the same rule holds as for the polyline's buffer: a new
    // pointer member must be added to the copy constructor, assignment and destructor.
    char *text_;
    char *font_;
    int size_;

public:
    DL_text(position const &origin, char const *text, char const *font, int size);
    DL_text(DL_text const &other);
    DL_text &operator=(DL_text const &other);
    ~DL_text() override;
    DL_item_type type() const override { return DL_TEXT; }
    void debug(int level, int indent) override;
    DL_item *deep_copy() override;
    void make_figure(view3d *view, DL_parent *parent) override;
    int execute(view3d *view, rgb_color color, int forced) override;
    int pick(pick_manager *pm) override;
    void transform(transf const &t) override;
    position const &origin() const { return origin_; }
    char const *text() const { return text_; }
};

// Neither pick() nor make_figure() is overridden: a grid can't be hit and adds nothing to a
// figure.
class DL_grid : public DL_item {
    input_grid *grid_;
    transf active_to_model_, model_to_active_;

public:
    explicit DL_grid(input_grid *grid);
    DL_item_type type() const override { return DL_GRID; }
    void debug(int level, int indent) override;
    DL_item *deep_copy() override;
    int execute(view3d *view, rgb_color color, int forced) override;
    void transform(transf const &t) override;
};

// The pack of the "sketch" method: where the made subtree goes, its colour, whether all edges
// are drawn, and the body transform (null for none).
class SKETCH_ARGS : public METHOD_ARGS {
public:
    // A reference to the caller's own pointer: a value stored here appears in the caller's
    // variable, which must therefore outlive the pack.
    DL_entity *&result;
    rgb_color color;
    int all_edges;
    // Only the address is kept, so the transform must stay alive while the pack is in use.
    transf const *transform;
    SKETCH_ARGS(DL_entity *&r, rgb_color c, int all, transf const *t)
        : result(r), color(c), all_edges(all), transform(t) {}
    // A copied pack refers to the same result variable, so a result written through the copy still
    // reaches the first caller. The reference member also means that packs can't be assigned to
    // each other.
    SKETCH_ARGS(SKETCH_ARGS const &other) = default;
    char const *id() const override { return "sketch"; }
};

// Draws (or erases) the item in every view whose rendering context takes display-list items,
// giving each view back its view context.
void display_in_all_views(DL_item *item);
void erase_from_all_views(DL_item *item);

// Returned by reference: callers work on the one shared list and must not delete it.
DL_parent &get_global_display_list();
// DL_point stores a position and neither style nor size, so these are settings shared by points
// and not properties of one item.
point_style set_point_style(point_style s);
point_style get_point_style();
int set_point_size(int s);
int get_point_size();
void set_extrema_mode(int mode);
int get_extrema_mode();
int dynamic_silhouette_display(int on);
