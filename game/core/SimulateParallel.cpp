// Launches on every core: a pool of forked workers fed one launch index at a time, each
// sending back the launch's result; results land in the slot of their index.
#include "game/core/SimulateParallel.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"

namespace td {

int simulateWorkers() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const unsigned h = std::thread::hardware_concurrency();
    return h > 0 ? static_cast<int>(h) : 1;
}

std::string encodeSimulateResult(const SimulateResult& r) {
    nlohmann::json j;
    j["s"] = {r.total, r.damage, r.air, r.flip, r.boneBreak, r.vehicle, r.dismember};
    j["end"] = r.endTime;
    j["why"] = r.reason;
    j["broken"] = r.brokenParts;
    j["torn"] = r.tornParts;
    nlohmann::json events = nlohmann::json::array();
    for (const SimulateEvent& e : r.events) events.push_back({e.t, e.kind, e.what, e.amount, static_cast<double>(e.force)});
    j["ev"] = std::move(events);
    j["steps"] = r.physicsSteps;
    j["finite"] = r.finite;
    j["far"] = static_cast<double>(r.farthest);
    j["from"] = static_cast<double>(r.startX);
    j["veh"] = {static_cast<double>(r.vehicleFarthest), static_cast<double>(r.vehicleTopSpeed),
                static_cast<double>(r.vehiclePitch), r.coreBrokeAt};
    j["acted"] = r.propActed;
    nlohmann::json slots = nlohmann::json::array();
    for (float d : r.slotNearest) slots.push_back(static_cast<double>(d));
    j["slots"] = std::move(slots);
    j["stopped"] = r.stopped;
    return j.dump();
}

bool decodeSimulateResult(const std::string& text, SimulateResult& out) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    try {
        SimulateResult r;
        const auto& s = j.at("s");
        int64_t* fields[] = {&r.total, &r.damage, &r.air, &r.flip, &r.boneBreak, &r.vehicle, &r.dismember};
        if (!s.is_array() || s.size() != std::size(fields)) return false;
        for (size_t i = 0; i < s.size(); ++i) *fields[i] = s[i].get<int64_t>();
        r.endTime = j.at("end").get<double>();
        r.reason = j.at("why").get<std::string>();
        r.brokenParts = j.at("broken").get<std::vector<std::string>>();
        r.tornParts = j.at("torn").get<std::vector<std::string>>();
        for (const auto& e : j.at("ev")) {
            SimulateEvent ev;
            ev.t = e.at(0).get<double>();
            ev.kind = e.at(1).get<std::string>();
            ev.what = e.at(2).get<std::string>();
            ev.amount = e.at(3).get<int64_t>();
            ev.force = static_cast<float>(e.at(4).get<double>());
            r.events.push_back(std::move(ev));
        }
        r.physicsSteps = j.at("steps").get<int64_t>();
        r.finite = j.at("finite").get<bool>();
        r.farthest = static_cast<float>(j.at("far").get<double>());
        r.startX = static_cast<float>(j.at("from").get<double>());
        const auto& veh = j.at("veh");
        if (!veh.is_array() || veh.size() != 4) return false;
        r.vehicleFarthest = static_cast<float>(veh[0].get<double>());
        r.vehicleTopSpeed = static_cast<float>(veh[1].get<double>());
        r.vehiclePitch = static_cast<float>(veh[2].get<double>());
        r.coreBrokeAt = veh[3].get<double>();
        r.propActed = j.at("acted").get<std::vector<bool>>();
        for (const auto& d : j.at("slots")) r.slotNearest.push_back(static_cast<float>(d.get<double>()));
        r.stopped = j.at("stopped").get<bool>();
        out = std::move(r);
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

namespace {

bool writeAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// False at the end of the stream or on an error.
bool readAll(int fd, void* data, size_t n) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

struct Worker {
    pid_t pid = -1;
    int jobs = -1;     // the parent writes launch indices here
    int results = -1;  // and reads results here
};

// A worker's life: take an index, run that launch, send its result; until the parent
// closes the job pipe. It leaves with _exit: the parent's buffers and statics are not its own.
[[noreturn]] void workerLoop(const std::vector<SimulateOptions>& launches, int jobs, int results) {
    uint32_t index = 0;
    while (readAll(jobs, &index, sizeof index)) {
        if (index >= launches.size()) break;
        const std::string text = encodeSimulateResult(runSimulation(launches[index]));
        const uint32_t header[2] = {index, static_cast<uint32_t>(text.size())};
        if (!writeAll(results, header, sizeof header) || !writeAll(results, text.data(), text.size())) break;
    }
    ::_exit(0);
}

bool startWorker(const std::vector<SimulateOptions>& launches, std::vector<Worker>& pool) {
    int jobs[2], results[2];
    if (::pipe(jobs) != 0) return false;
    if (::pipe(results) != 0) {
        ::close(jobs[0]);
        ::close(jobs[1]);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {jobs[0], jobs[1], results[0], results[1]}) ::close(fd);
        return false;
    }
    if (pid == 0) {
        for (Worker& w : pool) {
            closeFd(w.jobs);
            closeFd(w.results);
        }
        ::close(jobs[1]);
        ::close(results[0]);
        workerLoop(launches, jobs[0], results[1]);
    }
    ::close(jobs[0]);
    ::close(results[1]);
    Worker w;
    w.pid = pid;
    w.jobs = jobs[1];
    w.results = results[0];
    pool.push_back(w);
    return true;
}

}  // namespace

std::vector<SimulateResult> runLaunches(const std::vector<SimulateOptions>& launches, int workers) {
    std::vector<SimulateResult> out(launches.size());
    std::vector<bool> done(launches.size(), false);
    if (workers <= 0) workers = simulateWorkers();
    workers = static_cast<int>(std::min<size_t>(static_cast<size_t>(workers), launches.size()));

    if (workers > 1) {
        // Forked workers must not inherit a live sound device: OpenAL's mixer thread does
        // not follow a fork, and a worker touching a lock it held would wait for ever. The
        // launches are silent anyway; the device comes back afterwards if it was on.
        const bool audioWasOn = !AudioDevice::disabled();
        if (audioWasOn) AudioDevice::disable("launches run on forked workers");
        struct AudioBack {
            bool on;
            ~AudioBack() {
                if (on) AudioDevice::enable();
            }
        } audioBack{audioWasOn};
        // A worker that died leaves its job pipe without a reader: writing to it must fail,
        // not end this process.
        struct sigaction ignore {}, before {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &before);

        std::vector<Worker> pool;
        for (int i = 0; i < workers; ++i)
            if (!startWorker(launches, pool)) break;
        size_t next = 0;
        // The next launch for a worker; with none left (or a worker that stopped reading)
        // its job pipe closes and it ends.
        auto feed = [&](Worker& w) {
            if (next < launches.size()) {
                const uint32_t index = static_cast<uint32_t>(next);
                if (writeAll(w.jobs, &index, sizeof index)) {
                    ++next;
                    return;
                }
            }
            closeFd(w.jobs);
        };
        for (Worker& w : pool) feed(w);
        for (;;) {
            std::vector<pollfd> fds;
            std::vector<Worker*> owners;
            for (Worker& w : pool)
                if (w.results >= 0) {
                    fds.push_back({w.results, POLLIN, 0});
                    owners.push_back(&w);
                }
            if (fds.empty()) break;
            const int ready = ::poll(fds.data(), fds.size(), -1);
            if (ready < 0) {
                if (errno == EINTR) continue;
                break;
            }
            for (size_t k = 0; k < fds.size(); ++k) {
                if (!fds[k].revents) continue;
                Worker& w = *owners[k];
                uint32_t header[2];
                std::string text;
                bool ok = readAll(w.results, header, sizeof header) && header[0] < launches.size();
                if (ok) {
                    text.resize(header[1]);
                    ok = readAll(w.results, text.data(), text.size()) && decodeSimulateResult(text, out[header[0]]);
                }
                if (!ok) {
                    // Gone (or garbled): its launch is run here once the pool is done.
                    closeFd(w.results);
                    closeFd(w.jobs);
                    continue;
                }
                done[header[0]] = true;
                feed(w);
            }
        }
        for (Worker& w : pool) {
            closeFd(w.jobs);
            closeFd(w.results);
            int status = 0;
            while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        ::sigaction(SIGPIPE, &before, nullptr);
    }
    for (size_t i = 0; i < launches.size(); ++i) {
        if (done[i]) continue;
        if (workers > 1) log::error("A simulate worker ended before launch " + std::to_string(i) + "; it runs here");
        out[i] = runSimulation(launches[i]);
    }
    return out;
}

}  // namespace td
