#pragma once
// A shared subtype object that also keeps the transformed copies made of it, so that geometry
// transformed alike keeps sharing one definition.

#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/vector/transf.h"

class subtrans_object;

// One transformed copy of an object.
struct subtrans_trans {
    subtrans_trans *next;  // the next copy of the same origin
    subtrans_object *copy;
    transf transform;      // the transform that made it
};

class subtrans_object : public subtype_object {
    subtrans_trans *copies_;   // the copies made from this object
    subtrans_object *origin_;  // the object this one is a copy of, or null

protected:
    subtrans_object();
    // A copy has no transformed copies and no origin of its own.
    subtrans_object(subtrans_object const &other);
    subtrans_object &operator=(subtrans_object const &other);

public:
    ~subtrans_object() override;

    // A new copy of the definition.
    virtual subtrans_object *copy() const = 0;
    // Transforms the definition in place.
    virtual void operator*=(transf const &t) = 0;

    // The copy made before with an equal transform; else, when shared, a new transformed copy
    // remembered here; else (one use) this object, transformed in place.
    subtrans_object *make_trans(transf const &t);
    // Forgets every transformed copy and the origin.
    void clear_trans();

    subtrans_object *origin() const { return origin_; }
};
