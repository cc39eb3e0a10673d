// Figures.

#include "viewkit/display/figures.h"

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/position.h"
#include "viewkit/display/display_list_context.h"
#include "viewkit/display/entity_display.h"
#include "viewkit/dlist/dl_item.h"
#include "viewkit/sketch/sketch_methods.h"
#include "viewkit/view/view3d.h"

// Builds one list holding a group per entity, each with a copy of that entity's item made for the
// view. The source items are needed just while copying, so a later change to the entities does not
// reach the figure.
display_list_figure::display_list_figure(ENTITY_LIST const &entities, view3d *view, display_list_context *context)
    : list_(nullptr) {
    DL_parent *list = nullptr;
    DL_entity *fresh = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        list = new DL_parent;
        entities.init();
        while (ENTITY *e = entities.next()) {
            // A light's datum is its display light: it is sketched like any entity.
            DL_item *item = context != nullptr && !is_light_entity(e) ? static_cast<DL_item *>(context->find_data(e))
                                                                      : nullptr;
            // A light, an entity the context does not show, or a missing context ends here with a
            // fresh sketch. The pointer fresh marks an item this loop must free; items found in
            // the context are not freed here.
            if (item == nullptr)
                item = fresh = sketch_entity(e, get_entity_color(e), nullptr);
            if (item != nullptr) {
                // Copies come in the default appearance: a parent of the item's colour keeps
                // each entity's colour in the figure.
                auto *group = new DL_parent;
                // The group joins the list before it is filled, so it is already in the list if
                // make_figure fails.
                list->add(group);
                group->set_color(item->get_color(), 0);
                item->make_figure(view, group);
            }
            delete fresh;
            // Reset, so that a failure on a later entity does not delete the same sketch twice.
            fresh = nullptr;
        }
    // With false this part runs on failure alone; on success the list must survive to be stored.
    EXCEPTION_CATCH(false)
        delete fresh;
        delete list;
        list = nullptr;
    EXCEPTION_END
    list_ = list;
}

display_list_figure::~display_list_figure() { delete list_; }

void display_list_figure::display(view3d *view) {
    if (list_ == nullptr || view == nullptr)
        return;
    // Exclusive-or drawing removes a picture when it is repeated exactly, so erase has to run
    // before set_transform changes the transform used to draw.
    view->set_model_transform(get_transform());
    view->set_rubberband_mode(1);
    list_->draw(view);
    view->set_rubberband_mode(0);
    view->clear_model_transform();
    view->flush();
}

// The list object is made even for null input, because get_entities dereferences it without a
// test.
deformable_figure::deformable_figure(ENTITY_LIST const *entities) : callback_(nullptr), entities_(new ENTITY_LIST) {
    if (entities != nullptr) {
        entities->init();
        while (ENTITY *e = entities->next())
            entities_->add(e);
    }
}

deformable_figure::~deformable_figure() { delete entities_; }

void *deformable_figure::add_marker_doubles(double x, double y, double z, marker_type type, rgb_color const &color,
                                            float size) {
    // A named position is needed because add_marker takes a reference that is not const.
    position p(x, y, z);
    return add_marker(p, type, color, size);
}

void *deformable_figure::add_polyline_doubles(int count, double *const xyz, rgb_color const &color, float width) {
    void *handle = nullptr;
    position *points = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        points = new position[count > 0 ? count : 1];
        // Point i takes three consecutive numbers: point 2 reads xyz[6], xyz[7] and xyz[8].
        for (int i = 0; i < count; ++i)
            points[i] = position(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
        handle = add_polyline(count, points, color, width);
    // With true this part runs on success too, so the array is gone after the call and
    // add_polyline must not keep the pointer.
    EXCEPTION_CATCH(true)
        delete[] points;
    EXCEPTION_END
    return handle;
}
