#pragma once
// The offset relation attribute, which ties an offset wire's entities to what they were offset
// from. The start of the library calls its anchor so that the attribute's registrations are
// linked in.

void ATTRIB_OFFREL_anchor();
