#pragma once
// Copying a body by the copy scan of entity lists: the copy of everything it references.

class BODY;

// Null for a null body or when the copy is not a body.
BODY *copy_body_from_body(BODY *body);
