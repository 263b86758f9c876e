// Track evaluation cost against track length: the binary search should keep
// it logarithmic. Keys every 4 rows, types cycling through all four; rows
// are fractional and spread over the whole track (and a little beyond), in
// a fixed pseudo-random order so the search path changes every call.
#include "sync/SyncKey.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<Tarnvel::SyncKey> makeKeys(int32_t count)
{
    std::vector<Tarnvel::SyncKey> keys(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        keys[i] = {i * 4, static_cast<float>(i % 17) * 0.25f, static_cast<Tarnvel::SyncKeyType>(i % 4)};
    }
    return keys;
}

std::vector<double> makeRows(int32_t count)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> row(-8.0, count * 4.0 + 8.0);
    std::vector<double> rows(4096);
    for (double& r : rows) {
        r = row(random);
    }
    return rows;
}

void BM_EvaluateTrack(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    const std::vector<Tarnvel::SyncKey> keys = makeKeys(count);
    const std::vector<double> rows = makeRows(count);
    size_t next = 0;
    for (auto _ : state) {
        double value = Tarnvel::evaluateSyncKeys(keys.data(), count, rows[next]);
        benchmark::DoNotOptimize(value);
        next = (next + 1) & (rows.size() - 1);
    }
    state.SetLabel(std::to_string(count) + " keys");
}

} // namespace

BENCHMARK(BM_EvaluateTrack)->Arg(10)->Arg(1000)->Arg(100000);

BENCHMARK_MAIN();
