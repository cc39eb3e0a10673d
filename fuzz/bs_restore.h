#pragma once
// The B-spline restore targets' stream: the first byte chooses the form (even: text, odd:
// tagged binary), the rest is what the record reader sees.

#include <stddef.h>
#include <stdint.h>

namespace fuzz {

// Runs read inside the api's plain frame with a stream of the chosen form over the input
// made active, and the previous stream put back after.
void with_bs_stream(uint8_t const *data, size_t size, void (*read)());

}  // namespace fuzz
