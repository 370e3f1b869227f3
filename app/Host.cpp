// Placeholder until the window host lands in this file.
#include "app/Frontend.h"
#include "engine/base/Log.h"

namespace td::app {
std::unique_ptr<Host> makeHeadlessHost(const Options&) {
    log::error("No renderer in this build yet");
    return nullptr;
}
std::unique_ptr<Host> makeWindowHost(const Options& o) { return makeHeadlessHost(o); }
bool prepareData(const Options&) { return true; }
}  // namespace td::app
