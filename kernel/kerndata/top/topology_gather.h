#pragma once
// Gatherers: the faces, edges and vertices under a topology entity added to entity lists. An
// omitted list (NULL_REF) is skipped; lists ignore entities already present.

class BODY;
class ENTITY_LIST;
class FACE;
class LOOP;
class LUMP;
class SHELL;
class WIRE;

void loop_edge_vert(LOOP *loop, ENTITY_LIST &edges, ENTITY_LIST &vertices);
void face_edge_vert(FACE *face, ENTITY_LIST &edges, ENTITY_LIST &vertices);
// Walks the edges list from its current position and init()s it at the end.
void wire_edge_vert(WIRE *wire, ENTITY_LIST &edges, ENTITY_LIST &vertices);
void shell_face_edge_vert(SHELL *shell, ENTITY_LIST &faces, ENTITY_LIST &edges, ENTITY_LIST &vertices);
void lump_face_edge_vert(LUMP *lump, ENTITY_LIST &faces, ENTITY_LIST &edges, ENTITY_LIST &vertices);
void body_face_edge_vert(BODY *body, ENTITY_LIST &faces, ENTITY_LIST &edges, ENTITY_LIST &vertices);
