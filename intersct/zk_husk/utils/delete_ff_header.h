#pragma once
// Frees a chain of face-face intersection headers together with every record they hold.

class ff_header;

void zk_delete_ff_header(ff_header *chain);
