// `tumbledoll simulate`: parses the options, checks the ids, and runs one launch or a sweep.
// The parts live beside it: SimulateOptions.cpp (parsing and checks), SimulateRun.cpp (one
// launch), SimulateSweep.cpp (the balance sweep), SimulateReport.cpp (what is printed) and
// BalanceReport.cpp (the report over every level and item).
#include "game/core/SimulateCommand.h"

#include <iostream>

#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/base/World.h"
#include "engine/platform/Paths.h"
#include "game/core/BalanceReport.h"
#include "game/core/SimulateRun.h"

namespace td {

int runSimulateCommand(const std::vector<std::string>& args) {
    std::string error;
    auto opts = parseSimulateOptions(args, error);
    if (!opts) {
        std::cerr << error << "\n";
        return 2;
    }
    if (opts->help) {
        std::cout << simulateUsage();
        return 0;
    }
    // A saved map is read from the data folder the command names.
    if (!opts->dataDir.empty()) Paths::setDataDirOverride(opts->dataDir);
    log::setConsoleEcho(false);
    LogCapture capture;
    AudioDevice::disable("simulate runs silent");
    {
        ScratchPrefs scratch;
        setUpRun(*opts);
        error = checkSimulateOptions(*opts);
        for (int32_t v : opts->sweepVehicles) {
            if (!error.empty()) break;
            SimulateOptions one = *opts;
            one.vehicle = v;
            error = checkSimulateOptions(one);
        }
        World::get().reset();
    }
    if (!error.empty()) {
        log::setConsoleEcho(true);
        std::cerr << error << "\n";
        return 2;
    }
    if (opts->balance && opts->reachMap) {
        const std::string map = runReachMap(*opts);
        log::setConsoleEcho(true);
        std::cout << map;
        return 0;
    }
    if (opts->balance) {
        const BalanceReport rep = runBalance(*opts);
        log::setConsoleEcho(true);
        std::cout << rep.text;
        return rep.allMet() ? 0 : 1;
    }
    if (opts->sweep) {
        const SweepReport rep = runSweep(*opts, opts->sweepVehicles);
        log::setConsoleEcho(true);
        std::cout << formatSweepReport(rep);
        return 0;
    }
    opts->leaveWorld = true;  // the process ends next: no teardown to pay for
    SimulateResult r = runSimulation(*opts);
    log::setConsoleEcho(true);
    for (const auto& l : capture.lines())
        if (l.level == LogLevel::Error) std::cerr << l.text << "\n";
    if (!r.error.empty()) {
        std::cerr << r.error << "\n";
        return 2;
    }
    std::cout << formatSimulateResult(*opts, r);
    return 0;
}

}  // namespace td
