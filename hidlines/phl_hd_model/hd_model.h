#pragma once
// Building the view model from the input: wires and faces become hidden-line edges with one
// sub-edge each, their vertices nodes, faces rings of co-sub-edges cut by their silhouettes and
// then into sub-faces; closed sub-edges are divided and a first cheap rule hides the sub-edges
// only back-facing sub-faces meet.

class ENTITY_LIST;
class HFACE;

typedef int (*phl_interrupt_fn)();

// 1 when built (also without faces or sub-faces); 0 when the hook asked to stop, a closing
// step failed or a kernel error was raised.
int create_view_model(phl_interrupt_fn interrupt, ENTITY_LIST &wires, ENTITY_LIST &faces);
int from_wires_to_edges(ENTITY_LIST &wires, ENTITY_LIST &edges);
int from_faces_to_edges(ENTITY_LIST &faces, ENTITY_LIST &edges);
int from_edges_to_vertex_nodes_hedges(ENTITY_LIST &edges, ENTITY_LIST &vertices);
// 0 only when the silhouettes of a face asked to stop.
int create_hfaces(phl_interrupt_fn interrupt, ENTITY_LIST &edges, ENTITY_LIST &faces);
// 1 when the face is seen edge-on as a whole.
int null_projected_hface(HFACE *hface);
int divide_closed_sedges();
// The same for the sub-edges made since the last division only (all at the first call).
int divide_new_closed_sedges();
int poor_man_hidden_model();
// Every model counts as manifold while set; answers 1.
int set_no_manifold_check(int on);
int get_no_manifold_check();
