#pragma once
// Many launches at once, on every core: what the balance sweep and report are built on.
//
//     std::vector<SimulateOptions> launches = ...;         // one entry per launch
//     std::vector<SimulateResult> results = runLaunches(launches);
//     // results[i] is the launch of launches[i], whatever ran it
//
// The engine is one per process (its world, clock, store and random source), so the
// launches run in worker processes forked from this one, one per core this process may use
// (taskset and cgroup limits count). Each launch starts from a clean engine seeded by its own
// `seed` (runSimulation), so a launch's result depends on its options alone: the same list
// gives the same results with 1, 2 or 15 workers, in any order of completion. With one
// worker, or one launch, everything runs in this process, one launch after another.
//
// The options' callbacks (`beforeBuild`, `afterLaunch`) run inside the worker: what they
// change there stays there. A worker that dies mid-launch has that launch run again here.
// Call it from the main thread while no other thread of this process is working (a fork
// copies only the calling thread).
#include <vector>

#include "game/core/SimulateCommand.h"

namespace td {

// The cores this process may run on (at least 1).
int simulateWorkers();
// Runs every launch; results in the order of `launches`. `workers` <= 0: simulateWorkers().
std::vector<SimulateResult> runLaunches(const std::vector<SimulateOptions>& launches, int workers = 0);

// A result as the workers send it back, and read again (exact: doubles round-trip).
std::string encodeSimulateResult(const SimulateResult& r);
bool decodeSimulateResult(const std::string& text, SimulateResult& out);

}  // namespace td
