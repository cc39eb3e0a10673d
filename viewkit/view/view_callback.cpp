/*
 * Sends view events to registered callbacks through one shared list, created on first use.
 */
#include "viewkit/view/view_callback.h"

#include "viewkit/view/view3d.h"

view_callback::~view_callback() = default;

void view_callback::execute(view_event_type, view3d *) {}

view_callback_list::~view_callback_list() = default;

void view_callback_list::execute(view_event_type event, view3d *view) {
    if (view == nullptr || view->get_driver_context() == nullptr || view->get_driver_context()->get_view3d() == nullptr)
        return;
    // The cast is unchecked, so the list may hold nothing but view_callback objects.
    for (toolkit_callback *cb = first(); cb; cb = cb->next())
        static_cast<view_callback *>(cb)->execute(event, view);
}

view_callback_list &get_view_callback_list() {
    static view_callback_list list;
    return list;
}
