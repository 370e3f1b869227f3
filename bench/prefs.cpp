// Cost of one preference write and one read, as the game does them every frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/platform/Prefs.h"

namespace {

// Each benchmark that makes one starts from an empty store in a directory of its own. The process
// id in the path keeps two runs at the same time from sharing files.
struct ScratchStore {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("td-bench-prefs-" + std::to_string(::getpid()));
    ScratchStore() {
        // A directory left by an earlier process with the same id has to go before open, or its
        // old values would be found there.
        std::filesystem::remove_all(dir);
        td::Prefs::open(dir);
    }
    ~ScratchStore() {
        // Close comes first, so the store is done with the directory before it is deleted.
        td::Prefs::close();
        std::filesystem::remove_all(dir);
    }
};

void BM_PrefsSetInt(benchmark::State& state) {
    ScratchStore s;
    int32_t v = 0;
    for (auto _ : state) td::Prefs::setInt("Coin", ++v);
}
BENCHMARK(BM_PrefsSetInt);

// The throw-away store simulations and the launch benchmark use.
void BM_PrefsSetIntInMemory(benchmark::State& state) {
    td::Prefs::openInMemory();
    int32_t v = 0;
    for (auto _ : state) td::Prefs::setInt("Coin", ++v);
    td::Prefs::close();
}
BENCHMARK(BM_PrefsSetIntInMemory);

void BM_PrefsGetInt(benchmark::State& state) {
    ScratchStore s;
    td::Prefs::setInt("Coin", 5);
    // DoNotOptimize keeps the compiler from dropping a read whose result nobody uses.
    for (auto _ : state) benchmark::DoNotOptimize(td::Prefs::getInt("Coin"));
}
BENCHMARK(BM_PrefsGetInt);

void BM_PrefsSetString(benchmark::State& state) {
    ScratchStore s;
    std::string owned = "LEVEL0-DOLL0-VEHICLE0-LEVEL1-KIT0-PROP2";
    for (auto _ : state) {
        owned.back() = static_cast<char>('0' + (owned.size() + state.iterations()) % 10);
        td::Prefs::setString("ShopItemOwned", owned);
    }
}
BENCHMARK(BM_PrefsSetString);

void BM_PrefsGetString(benchmark::State& state) {
    ScratchStore s;
    td::Prefs::setString("BestScore", " 0:0-1:120-2:4500");
    for (auto _ : state) benchmark::DoNotOptimize(td::Prefs::getString("BestScore"));
}
BENCHMARK(BM_PrefsGetString);

}  // namespace

BENCHMARK_MAIN();
