#pragma once
// ATTRIB_FACEINT: a given intersection of a tool face with a blank face, kept on the tool face
// until the imprint that uses it. It owns the intersection list (shared by use count with the
// backup copies the history makes). It is transient: saving, restoring or copying one raises
// BOOL_BAD_OP_ON_ATT.

#include "kernel/kerndata/attrib/attrib_sys.h"

class FACE;
class surf_surf_int;

ENTITY_DECLARATIONS(ATTRIB_FACEINT, 3)

class ATTRIB_FACEINT : public ATTRIB_SYS {
public:
    struct held_list;

private:
    FACE *blank_face_;
    held_list *held_;

    ENTITY_FUNCTIONS(ATTRIB_FACEINT)

public:
    // Attached to the tool face; takes the list (which may be null).
    explicit ATTRIB_FACEINT(FACE *tool_face = nullptr, FACE *blank_face = nullptr, surf_surf_int *list = nullptr);
    ATTRIB_FACEINT(ATTRIB_FACEINT const &other);
    ATTRIB_FACEINT &operator=(ATTRIB_FACEINT const &other);

    FACE *blank_face() const { return blank_face_; }
    surf_surf_int *list() const;

protected:
    ~ATTRIB_FACEINT() override;
};

// The tool face's attribute recording its intersection with the blank face, or null.
ATTRIB_FACEINT *find_faceint_attrib(FACE const *tool_face, FACE const *blank_face);
// Items of the attribute's free list in use.
int faceint_attribs_in_use();
