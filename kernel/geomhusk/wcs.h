#pragma once
// Working coordinate systems: a frame in model space that boxes and the application can work
// in, the one active system (null at first) and the callbacks told when it changes. A WCS is
// plain data owned by whoever made it; the active pointer does not own it.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"

class WCS {
    transf to_model_;  // system coordinates to model space
    transf to_wcs_;    // and back

public:
    WCS() = default;
    // x axis from the origin towards x_point, the xy plane through y_point (not collinear).
    WCS(position const &origin, position const &x_point, position const &y_point);
    WCS(WCS const &other) = default;
    WCS &operator=(WCS const &other) = default;

    transf const &to_model() const { return to_model_; }
    transf const &to_wcs() const { return to_wcs_; }
    position origin() const;
};

// Told the old and the new active system on each change.
class wcs_callback : public toolkit_callback {
public:
    ~wcs_callback() override;
    virtual void set_active(WCS *old_wcs, WCS *new_wcs);
};

class wcs_callback_list : public toolkit_callback_list {
public:
    constexpr wcs_callback_list() {}
    ~wcs_callback_list() override;
    void set_active(WCS *old_wcs, WCS *new_wcs);
};

wcs_callback_list &get_wcs_callback_list();
void add_wcs_callback(wcs_callback *cb);
void remove_wcs_callback(wcs_callback *cb);  // unlinks when present, deletes in any case

// COLLINEAR_POINTS and a null system when the points are collinear (or coincide within resabs).
outcome wcs_create(position const &origin, position const &x_point, position const &y_point, WCS *&wcs);
WCS *wcs_get_active();
// Answers the system active before.
WCS *wcs_set_active(WCS *wcs);
