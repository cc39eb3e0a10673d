#pragma once
// Topology walks of the hidden-line library: the body that owns an entity or an edge, and the
// faces, edges and wires of a body, face or wire added to a list (each once, at its first
// finding). Missing links end a walk quietly.

class BODY;
class EDGE;
class ENTITY;
class ENTITY_LIST;
class FACE;
class WIRE;

class Phl_Utils {
public:
    static BODY *BodyOfEntity(ENTITY const *e);
    static BODY *BodyOfEdge(EDGE const *e);
    static void FacesOfBody(BODY const *b, ENTITY_LIST &list);
    static void EdgesOfBody(BODY const *b, ENTITY_LIST &list);
    static void EdgesOfFace(FACE const *f, ENTITY_LIST &list);
    static void EdgesOfWire(WIRE const *w, ENTITY_LIST &list);
    static void WiresOfBody(BODY const *b, ENTITY_LIST &list);
};
