// Reads a generated 1,000,000-line point cloud with the show's reader and with
// a plain std::getline + std::istringstream reader, and prints both times and
// the speed-up (the show's reader aims at ten times faster or more).
#include "../tests/support/PlainPointCloudReader.hpp"
#include "PointCloudReader.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

namespace {

constexpr int kLines = 1'000'000;

std::string cloudPath;

// Lines like the show's clouds: three signed five-decimal numbers, with a few
// in exponent form and the occasional tab, so both readers take every path.
void writeCloud(const std::string& path)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::FILE* file = std::fopen(path.c_str(), "w");
    for (int i = 0; i < kLines; ++i) {
        if (i % 97 == 0) {
            std::fprintf(file, "%.6e\t%.6e %.6e\n", coordinate(random), coordinate(random),
                         coordinate(random));
        } else {
            std::fprintf(file, "%.5f %.5f %.5f\n", coordinate(random), coordinate(random),
                         coordinate(random));
        }
    }
    std::fclose(file);
}

void showReader(benchmark::State& state)
{
    for (auto _ : state) {
        auto points = Demo::readPointCloud(cloudPath.c_str());
        benchmark::DoNotOptimize(points.data());
        if (points.size() != kLines) {
            state.SkipWithError("wrong point count");
        }
    }
}

void plainReader(benchmark::State& state)
{
    for (auto _ : state) {
        auto points = TestSupport::readPointCloudPlainly(cloudPath.c_str());
        benchmark::DoNotOptimize(points.data());
        if (points.size() != kLines) {
            state.SkipWithError("wrong point count");
        }
    }
}

// Three repetitions each: the machine is shared, and the median of three
// shrugs off one disturbed run.
BENCHMARK(showReader)
    ->Name("PointCloud/show reader")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(plainReader)
    ->Name("PointCloud/getline+istringstream")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Keeps each benchmark's median time per iteration for the summary line.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate
                && run.aggregate_name == "median") {
                milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }

    std::map<std::string, double> milliseconds;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    cloudPath = (std::filesystem::temp_directory_path()
                 / ("kelmiraput-cloud-" + std::to_string(getpid()) + ".txt")).string();
    writeCloud(cloudPath);

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::filesystem::remove(cloudPath);

    const auto show = reporter.milliseconds.find("PointCloud/show reader");
    const auto plain = reporter.milliseconds.find("PointCloud/getline+istringstream");
    if (show != reporter.milliseconds.end() && plain != reporter.milliseconds.end()) {
        std::printf("%d lines (median): show reader %.1f ms, getline+istringstream %.1f ms, "
                    "speed-up %.1fx\n",
                    kLines, show->second, plain->second, plain->second / show->second);
    }
    benchmark::Shutdown();
    return 0;
}
