#pragma once
// WCS: a working coordinate system, a saved entity holding a placement in model space (the
// transform from its own frame to model space and the inverse, which is never saved). One WCS
// at a time may be active (none at first, which means model space); changes of the active
// WCS and of its placement are told to the WCS callbacks.
//
// A null WCS stands for model space. A member cannot be called through a null pointer, so the
// null-WCS answers come from the free functions taking a `WCS const *` below; callers that may
// hold a null WCS use those.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

ENTITY_DECLARATIONS(WCS, 1)

// Keeps the module and its registrations in every link.
void WCS_anchor();

class WCS : public ENTITY {
    transf to_model_;  // WCS coordinates to model space
    transf to_wcs_;    // always its inverse

    ENTITY_FUNCTIONS(WCS)

    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;
    // Stores t and its inverse (computed first, so that a refused inverse changes nothing).
    void store(transf const &t);
    // The inverse is computed by the caller before the entity part exists, so that a refused
    // one leaves no half-made entity in the history.
    WCS(transf const &to_model, transf const &to_wcs);

public:
    // The identity placement.
    WCS();
    // Placed by t; records no history of its own and tells no callback. A sheared t raises
    // SHEAR_INVERSE before anything is made.
    explicit WCS(transf const &t);
    WCS(WCS const &other);
    WCS &operator=(WCS const &other);

    transf const &to_model() const { return to_model_; }
    transf const &to_wcs() const { return to_wcs_; }

    // In model space: the origin, and the axes normalised.
    position origin() const;
    unit_vector x_axis() const;
    unit_vector y_axis() const;
    unit_vector z_axis() const;

    position to_model(position const &p) const { return p * to_model_; }
    vector to_model(vector const &v) const { return v * to_model_; }
    unit_vector to_model(unit_vector const &u) const;
    position to_wcs(position const &p) const { return p * to_wcs_; }
    vector to_wcs(vector const &v) const { return v * to_wcs_; }
    unit_vector to_wcs(unit_vector const &u) const;

    // Backs the WCS up, stores t and its inverse; the active WCS tells the callbacks (type 1).
    void set_to_model(transf const &t);
    // The new placement is the old one followed by t.
    void operator*=(transf const &t);
    int apply_transform(transf const &t, ENTITY_LIST &list, int flag) override;
    // The active WCS stops being active first.
    void lose() override;

protected:
    ~WCS() override;
};

// ---- a possibly null WCS (null: model space, the identity transforms)

transf const &wcs_to_model(WCS const *wcs);
transf const &wcs_to_wcs(WCS const *wcs);
position wcs_origin(WCS const *wcs);
unit_vector wcs_x_axis(WCS const *wcs);
unit_vector wcs_y_axis(WCS const *wcs);
unit_vector wcs_z_axis(WCS const *wcs);
position to_model(WCS const *wcs, position const &p);
vector to_model(WCS const *wcs, vector const &v);
unit_vector to_model(WCS const *wcs, unit_vector const &u);
position to_wcs(WCS const *wcs, position const &p);
vector to_wcs(WCS const *wcs, vector const &v);
unit_vector to_wcs(WCS const *wcs, unit_vector const &u);

// ---- changes of the active WCS

// 0: the active WCS was replaced (the old and the new one); 1: the active WCS was modified
// (that WCS twice). The underlying type is fixed so that other libraries' kinds fit.
enum wcs_change_type : int { WCS_ACTIVE_CHANGED = 0, WCS_ACTIVE_MODIFIED = 1 };

class WCS_callback : public toolkit_callback {
public:
    ~WCS_callback() override;
    // Prints "Active WCS changed from %p to %p\n" for type 0, "The Active WCS was modified\n"
    // for type 1, nothing for other kinds.
    virtual void execute(wcs_change_type type, WCS *old_wcs, WCS *new_wcs);
};

typedef void (*wcs_change_function)(wcs_change_type, WCS *, WCS *);

// Calls its function, when it has one.
class WCS_function_callback : public WCS_callback {
    wcs_change_function function_;

public:
    explicit WCS_function_callback(wcs_change_function fn) : function_(fn) {}
    ~WCS_function_callback() override;
    void execute(wcs_change_type type, WCS *old_wcs, WCS *new_wcs) override;
};

// Owns its callbacks; execute runs them from the head.
class WCS_callback_list : public toolkit_callback_list {
public:
    constexpr WCS_callback_list() {}
    ~WCS_callback_list() override;
    void execute(wcs_change_type type, WCS *old_wcs, WCS *new_wcs);
};

WCS_callback_list &get_WCS_callback_list();
// A function callback at the head of the list (the newest runs first).
void register_wcs_change_callback(wcs_change_function fn);

// ---- the active WCS (null: model space)

WCS *wcs_get_active();
// Makes wcs (or none) active, tells the callbacks (type 0) even when it was active already,
// and answers the WCS active before.
WCS *wcs_set_active(WCS *wcs);
transf wcs_active_to_model();
transf wcs_model_to_active();
position wcs_origin();
unit_vector wcs_x_axis();
unit_vector wcs_y_axis();
unit_vector wcs_z_axis();
position to_model(position const &p);
vector to_model(vector const &v);
unit_vector to_model(unit_vector const &u);
position to_wcs(position const &p);
vector to_wcs(vector const &v);
unit_vector to_wcs(unit_vector const &u);

// The WCS at origin with its x axis towards x_point and x_point's and xy_point's plane as its
// xy plane. Collinear points (the first two coinciding included): COLLINEAR_POINTS and a null
// WCS. Opens no board of its own: call it inside one (api_wcs_create does).
outcome wcs_create(position const &origin, position const &x_point, position const &xy_point, WCS *&wcs);

// In a full api frame: moves the WCS so that its origin is at p, keeping its axes.
// NOT_VALID_ENTITY for a null WCS.
outcome wcs_set_origin(WCS *wcs, position const &p);
