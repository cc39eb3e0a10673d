/*
 * Lets a test see which operations rendering_context passes to a back end, in what order and with
 * which arguments. Overrides that have work to do in the base log first and then forward, so the
 * calls this leads to follow in the log. The others log and act on the counted_datum made by
 * compute_data() and freed by delete_data(). Comparing live_data before and after shows whether
 * data were leaked.
 */
#pragma once
// A back end for tests: its datum is a counted object, every operation the base hands down is
// logged, and, as a real back end, its destructor removes the entities it shows. Two types,
// "ctx_one" and "ctx_two".

#include <string>
#include <vector>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/interrupt/interrupt.h"
#include "viewkit/display/rendering_context.h"
#include "viewkit/view/view3d.h"

namespace viewkit_test {

// Being inline, each of these is a single object for the whole test program, so a reference from
// get_type() denotes the same object in every source that includes this header.
inline rendering_context_type const ctx_one_type("ctx_one");
inline rendering_context_type const ctx_two_type("ctx_two");

// Data alive across every test context.
inline int live_data = 0;

// Construction and destruction keep live_data in step. Handle it by pointer: the implicit copy
// constructor does not raise the count, yet the copy's destructor would lower it.
struct counted_datum {
    ENTITY *entity;
    // Numbered from 1 within one context, so a recomputed datum can be told from the one it
    // replaces.
    int serial;
    rgb_color color;
    counted_datum(ENTITY *e, int s) : entity(e), serial(s) { ++live_data; }
    ~counted_datum() { --live_data; }
};

// One operation with its arguments; those it does not have stay null or 0. data may have been
// deleted since, so compare the pointer but do not follow it.
struct logged_call {
    std::string what;
    ENTITY *entity;
    view3d *view;
    void *data;
    int on;
};

class test_context : public rendering_context {
    // Held by reference, so the type object must outlive the context.
    rendering_context_type const &type_;

public:
    std::vector<logged_call> log;
    // Data made so far. A compute_data call that raises or answers null does not raise it.
    int made = 0;
    // compute_data answers null; raises this error; signals an interrupt.
    int null_data = 0;
    int raise_in_compute = 0;
    int interrupt_in_compute = 0;
    // The foreground a view had when display_in_view drew into it; drawing then sets it to red.
    std::vector<rgb_color> foreground_seen;
    // An optional counter owned by the test, raised by the destructor, which can still be read
    // once the context is gone.
    int *destroyed = nullptr;

    explicit test_context(rendering_context_type const &type = ctx_one_type, int *destroyed_count = nullptr)
        : type_(type), destroyed(destroyed_count) {}
    // The entities are copied to a list of their own first, since remove() changes what the
    // context holds. It has to happen here: by the time the base destructor runs, virtual calls no
    // longer reach the overrides of this class.
    ~test_context() override {
        ENTITY_LIST shown;
        get_entities(shown);
        shown.init();
        while (ENTITY *e = shown.next())
            remove(e);
        if (destroyed)
            ++*destroyed;
    }
    rendering_context_type const &get_type() const override { return type_; }
    void entlist_add(ENTITY *entity) override {
        log.push_back({"entlist_add", entity, nullptr, nullptr, 0});
        rendering_context::entlist_add(entity);
    }
    void entlist_remove(ENTITY *entity) override {
        log.push_back({"entlist_remove", entity, nullptr, nullptr, 0});
        rendering_context::entlist_remove(entity);
    }

    void highlight(ENTITY *entity, int on) override {
        log.push_back({"highlight", entity, nullptr, nullptr, on});
        rendering_context::highlight(entity, on);
    }
    void set_color(ENTITY *entity, rgb_color const &color) override {
        log.push_back({"set_color", entity, nullptr, nullptr, 0});
        rendering_context::set_color(entity, color);
    }
    void *compute_data(ENTITY *entity) override {
        // Logged before any of the failures below, so an attempt that yields no datum still shows.
        log.push_back({"compute_data", entity, nullptr, nullptr, 0});
        if (raise_in_compute)
            sys_error(raise_in_compute);
        if (interrupt_in_compute)
            signal_interrupt();
        if (null_data)
            return nullptr;
        return new counted_datum(entity, ++made);
    }
    void delete_data(ENTITY *entity, void *data) override {
        log.push_back({"delete_data", entity, nullptr, data, 0});
        // The cast must name the type that compute_data allocated, or the wrong destructor would
        // run. A null datum is harmless to delete.
        delete static_cast<counted_datum *>(data);
    }
    void set_data_color(ENTITY *entity, rgb_color const &color, void *data) override {
        log.push_back({"set_data_color", entity, nullptr, data, 0});
        // Writes through the pointer, so unlike delete_data this needs a real datum.
        static_cast<counted_datum *>(data)->color = color;
    }
    void display_in_view(ENTITY *entity, view3d *view, void *data) override {
        log.push_back({"display_in_view", entity, view, data, 0});
        // Read before the next line overwrites it. The red is left behind on purpose: if the
        // caller does not restore the view's foreground, the next entry of foreground_seen shows
        // red.
        foreground_seen.push_back(view->get_view_context().get_foreground_color());
        view->get_view_context().set_foreground_color(rgb_color(1, 0, 0));
        view->set_foreground_color(1u);
    }
    void erase_from_view(ENTITY *entity, view3d *view, void *data) override {
        log.push_back({"erase_from_view", entity, view, data, 0});
    }
    void highlight_in_view(ENTITY *entity, int on, view3d *view, void *data) override {
        log.push_back({"highlight_in_view", entity, view, data, on});
    }
    void display_all(view3d *view) override { log.push_back({"display_all", nullptr, view, nullptr, 0}); }

    // The logged calls of one kind.
    std::vector<logged_call> calls(char const *what) const {
        // Answers copies in the order they were logged, so the result stays valid when the test
        // clears the log.
        std::vector<logged_call> out;
        for (logged_call const &c : log)
            if (c.what == what)
                out.push_back(c);
        return out;
    }
    int count(char const *what) const { return (int)calls(what).size(); }
    counted_datum *datum(ENTITY const *e) const { return static_cast<counted_datum *>(find_data(e)); }
    void entities(ENTITY_LIST &list) { get_entities(list); }
};

}  // namespace viewkit_test
