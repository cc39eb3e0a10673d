#pragma once
// The pieces of the blend approximation that are worth checking on their own: the count of
// u samples from a circle model of the cross-section, and the counters of the march.

// The sample count for tolerance tau on a circle of radius |r| across a full turn (the supports
// one object) or a half turn.
int blend_approx_sample_count(double tau, double r, int shared_support);

// The sections the marches have evaluated and the distinct v values among them since the last
// reset (each section is evaluated once per v).
struct blend_approx_counts {
    long sections;
    long repeats;  // a section evaluated again at a v already evaluated in the same march
};
blend_approx_counts blend_approx_counters();
void reset_blend_approx_counters();
