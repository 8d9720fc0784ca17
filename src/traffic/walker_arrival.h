#pragma once

namespace busline {

// Who is told when a walker whose path does not loop reaches its end: the stops, which count their
// passengers' arrivals. Walkers are below the stops, so they call this hook rather than the stops
// themselves; the stops set it when their types are registered.

class splineMove;

using WalkerArrivalHandler = void (*)(splineMove& walker);

void set_walker_arrival_handler(WalkerArrivalHandler handler);
WalkerArrivalHandler walker_arrival_handler();

}  // namespace busline
