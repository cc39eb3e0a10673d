#pragma once
// What a part asks of the distributed history: for now there are no open states, the history
// is always distributed, and deleting a stream's states leaves it a new noted root.

class HISTORY_STREAM;

void close_open_states();
// Null: the active part's stream, or the default stream when there is none. 0.
int delete_all_states(HISTORY_STREAM *stream);
// The history mode: 1, distributed.
int distributed_history();
