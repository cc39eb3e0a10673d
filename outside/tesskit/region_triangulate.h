#pragma once
// Polygons covering a plane region bounded by rings of points: an outer ring runs anticlockwise,
// a hole clockwise. Every polygon is anticlockwise and uses only ring points, so that the
// region's boundary is exactly the rings' edges (no point is dropped and none added).

#include <vector>

struct region_point {
    double x, y;
};

// Rings of indices into points. A region with one ring, no hole, at most max_polygon points
// and no reflex corner gives that ring as its one polygon; otherwise triangles (ear clipping,
// holes first joined to their outer ring by bridges). The order of the result depends only on
// the input.
std::vector<std::vector<int>> triangulate_region(std::vector<region_point> const &points,
                                                 std::vector<std::vector<int>> const &rings, int max_polygon);
