#pragma once
// TEXT_ENT: a piece of annotation text at a position, with a font name and a font size. It has
// no geometry and belongs to no body; the interaction library draws it through a named method.
// Each entity owns its two texts (heap copies, either may be null).

#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/vector/position.h"

class transf;

ENTITY_DECLARATIONS(TEXT_ENT, 1)

void TEXT_ENT_anchor();

class TEXT_ENT : public ENTITY {
    position location_;
    char *string_;
    char *font_name_;
    int font_size_;

    ENTITY_FUNCTIONS(TEXT_ENT)

public:
    // At the origin, no texts, font size -1.
    TEXT_ENT();
    TEXT_ENT(position const &location, char const *string, char const *font_name, int font_size);
    TEXT_ENT(TEXT_ENT const &other);
    TEXT_ENT &operator=(TEXT_ENT const &other);

    position const &location() const { return location_; }
    char const *string() const { return string_; }
    char const *font_name() const { return font_name_; }
    int font_size() const { return font_size_; }

    // Each backs the entity up first; a null text clears.
    void set_location(position const &p);
    void set_font_size(int size);
    void set_string(char const *text);
    void set_font_name(char const *text);
    // The same without backing up, for copies.
    void internal_set_string(char const *text);
    void internal_set_font_name(char const *text);

    // Moves the location; the font size scales, truncated toward zero and at least 1.
    void operator*=(transf const &t);
    int apply_transform(transf const &t, ENTITY_LIST &done, int reverse) override;
    void lose() override;

protected:
    ~TEXT_ENT() override;
};
