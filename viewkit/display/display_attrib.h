#pragma once
// DISPLAY_ATTRIB: on a top-level entity, which rendering contexts show it and with which datum.
// The records are not entities and are not saved; history moves the attribute as bytes, so the
// list hangs off a raw pointer and a backup copy never shares it.

#include "kernel/kerndata/attrib/attrib_kw.h"

class rendering_context;

struct rendering_context_data {
    rendering_context *context;
    // The context's datum, freed through the context.
    void *datum;
    rendering_context_data *next;

    rendering_context_data(rendering_context *c, void *d, rendering_context_data *n) : context(c), datum(d), next(n) {}
    ~rendering_context_data() { datum = nullptr; }
};

ENTITY_DECLARATIONS(DISPLAY_ATTRIB, 3)

class DISPLAY_ATTRIB : public ATTRIB_KW {
    int revision_;
    rendering_context_data *records_;
    rendering_context_data *cursor_;

    ENTITY_FUNCTIONS(DISPLAY_ATTRIB)

    rendering_context_data *find_data(rendering_context const *context) const;
    // Erases the owner from every context (while auto_erase is set), drops every datum.
    void erase_owner();
    // An unlinked record goes: its context erases the owner (while auto_erase is set) and drops
    // the datum; the cursor leaves it.
    void drop(rendering_context_data *r);

public:
    // Nonzero: dropping a record first erases the owner from the context's views.
    static int auto_erase;

    // No owner, revision 0, no records.
    DISPLAY_ATTRIB();
    // Revision 1, one record.
    DISPLAY_ATTRIB(ENTITY *owner, rendering_context *context, void *datum);
    // Copies the attribute part and the revision; the copy has no records.
    DISPLAY_ATTRIB(DISPLAY_ATTRIB const &other);
    DISPLAY_ATTRIB &operator=(DISPLAY_ATTRIB const &other);

    void *get_data(rendering_context const *context) const;
    void set_data(rendering_context *context, void *datum);
    void remove(rendering_context *context);
    rendering_context *get_first_rendering_context();
    rendering_context *get_next_rendering_context();
    int revision() const { return revision_; }
    // The context of the head record (the newest), without moving the cursor.
    rendering_context *first_context() const { return records_ ? records_->context : nullptr; }
    void update_revision();
    int has_record(rendering_context const *context) const { return find_data(context) != nullptr; }

    void lose() override;
    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;

protected:
    // Frees the records left without calling their contexts.
    ~DISPLAY_ATTRIB() override;
};

DISPLAY_ATTRIB *find_DISPLAY_ATTRIB(ENTITY const *entity);
