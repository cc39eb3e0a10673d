#pragma once
// Checks of a coedge's parameter-space curve against its edge and face.

class COEDGE;

// 1 when the coedge's pcurve follows its edge on the face's surface (four samples, within
// resfit and in the coedge's direction). With require set, a missing pcurve fails on a spline
// face; with repair set a pcurve found running backwards at the first sample is negated in
// place. A null coedge passes.
int check_pcurve(COEDGE *c, int require, int repair);
