#pragma once
// Options of the marching solvers, registered at load.

class option_header;

// "abort_on_illegal_surface" (logical, off): the marching driver stops on a base surface it
// cannot trace over instead of giving up quietly.
option_header &abort_on_illegal_surface_option();
