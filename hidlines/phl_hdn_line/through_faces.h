#pragma once
// Where a sub-edge runs through a face of another body, found in space: bodies that run into one
// another (parts that interfere) have edges passing into another's material, or through a
// sheet, where the picture shows no crossing with an outline; there the hidden count changes
// all the same. Only pairs of bodies whose boxes meet are looked at.

#include <vector>

class SEDGE;
class position;

// The faces of the view model with their boxes and bodies, while one lives (the picture's
// visibility of lines); built at its first use.
class faces_crossed_in_use {
public:
    faces_crossed_in_use();
    ~faces_crossed_in_use();
    faces_crossed_in_use(faces_crossed_in_use const &) = delete;
    faces_crossed_in_use &operator=(faces_crossed_in_use const &) = delete;
};

// The parameters strictly inside the sub-edge's range, ascending, where its curve passes from
// more than resabs on one side of a face of another body's surface to more than resabs on the
// other, inside the face (not through a hole in it), or on its boundary where the two bodies run
// into one another; empty outside a faces_crossed_in_use.
std::vector<double> where_the_sedge_runs_through_faces(SEDGE const *s);

// The parameters strictly inside a straight sub-edge's range, ascending, where it crosses the
// boundary of a plane face of another body in whose plane it lies (within resabs): where bodies
// touch face to face an edge of one passes there onto the other's face, and its count may change
// with no crossing the picture can place (the face seen nearly edge-on); empty for other
// sub-edges and outside a faces_crossed_in_use.
std::vector<double> where_the_sedge_meets_faces_it_lies_in(SEDGE const *s);

// Whether p, a point of the sub-edge, lies inside a plane face of another body, bounding
// material on one side only, with its line of sight running into that body through the face:
// hidden by the body's material at once. Such a face is turned away from the eye or seen
// edge-on, so hides nothing in the picture, and the faces in front may only graze the line of
// sight, as where a block rests on another and the eye lies a little off their contact plane.
// False outside a faces_crossed_in_use.
bool sight_runs_into_a_face_it_lies_on(SEDGE const *s, position const &p);
