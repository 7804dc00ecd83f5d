// Work on the rows of a large picture cut into bands, run side by side on the
// calling thread and a few workers of a pool kept for the process. The bands
// of one call never overlap, and the call returns when every band is done, so
// a caller whose work on each row depends on that row alone gets the same
// result however the rows are cut.
#pragma once

#include <functional>

// Runs `work(first, last)` for bands [first, last) that together cover
// [0, count) once, each at least `minimumBand` rows where there are that many.
// A call made while another runs (from a band, or from another thread) runs
// its bands one after another on its own thread.
void AfxForEachBand(long count, long minimumBand, const std::function<void(long first, long last)>& work);

// The most bands a call is cut into (at least 1); returns the one before.
// Tests set 1 to compare with the work done on one thread.
int AfxSetMaxBands(int bands);
