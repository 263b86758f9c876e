// tunecheck: measures the show's tune as the player will decode it (libsndfile)
// and checks what the visuals rely on: 180 beats per minute, no clipping, and
// the sections' kick and energy changes falling on their bar lines.
//   tunecheck TUNE.mp3        prints the figures; exit status 1 if a check fails
#include "SvFilter.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kBpm = 180.0;
constexpr double kBeatSeconds = 60.0 / kBpm;
constexpr double kBarSeconds = 4.0 * kBeatSeconds;
constexpr int kHop = 147;                 // 300 analysis frames per second

struct Tune {
    long rate = 0;
    int channels = 0;
    std::vector<float> left, right;
};

bool decode(const std::string& path, Tune& tune)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return false;
    tune.rate = info.samplerate;
    tune.channels = info.channels;
    std::vector<float> buffer(size_t(4096) * std::max(1, info.channels));
    for (;;) {
        const sf_count_t got = sf_readf_float(file, buffer.data(), 4096);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i) {
            const float* frame = buffer.data() + i * tune.channels;
            tune.left.push_back(frame[0]);
            tune.right.push_back(tune.channels > 1 ? frame[1] : frame[0]);
        }
    }
    sf_close(file);
    return !tune.left.empty();
}

double toDb(double energy) { return energy > 0.0 ? 10.0 * std::log10(energy) : -200.0; }

int failures = 0;

void check(bool ok, const std::string& what)
{
    std::printf("%s  %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++failures;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tunecheck TUNE.mp3\n");
        return 2;
    }
    Tune tune;
    if (!decode(argv[1], tune)) {
        std::fprintf(stderr, "tunecheck: cannot decode %s\n", argv[1]);
        return 2;
    }
    const double rate = double(tune.rate);
    const size_t frames = tune.left.size();
    const double seconds = double(frames) / rate;
    std::printf("format: %ld Hz, %d channels, %.3f s\n", tune.rate, tune.channels, seconds);
    check(tune.rate == 44100 && tune.channels == 2, "stereo 44100 Hz");
    check(seconds > 112.5 && seconds < 116.0, "about 114 s long (84 bars and a tail)");

    double peak = 0.0;
    for (size_t i = 0; i < frames; ++i)
        peak = std::max({peak, double(std::fabs(tune.left[i])), double(std::fabs(tune.right[i]))});
    const double peakDb = 20.0 * std::log10(peak);
    std::printf("peak: %.2f dBFS\n", peakDb);
    check(peakDb < -0.5, "peak below 0 dBFS with headroom (< -0.5 dBFS)");

    // Low band (kick and bass) energy per analysis frame, and its rises (onsets).
    Music::SvFilter low(rate), low2(rate);
    low.set(150.0, 0.7);
    low2.set(150.0, 0.7);
    const size_t hops = frames / kHop;
    std::vector<double> lowEnergy(hops, 0.0), fullEnergy(hops, 0.0);
    for (size_t h = 0; h < hops; ++h) {
        for (int k = 0; k < kHop; ++k) {
            size_t i = h * kHop + k;
            double mono = 0.5 * (double(tune.left[i]) + double(tune.right[i]));
            double l = low2.process(low.process(mono).low).low;
            lowEnergy[h] += l * l;
            fullEnergy[h] += mono * mono;
        }
        lowEnergy[h] /= kHop;
        fullEnergy[h] /= kHop;
    }
    // A low tone's energy per 3.3 ms frame ripples with its waveform, so onsets
    // compare the energy of the 20 ms after a frame with the 20 ms before it.
    constexpr size_t kSpan = 6;
    std::vector<double> onset(hops, 0.0);
    for (size_t h = kSpan; h + kSpan < hops; ++h) {
        double before = 0.0, after = 0.0;
        for (size_t j = 0; j < kSpan; ++j) before += lowEnergy[h - 1 - j], after += lowEnergy[h + j];
        onset[h] = std::max(0.0, std::log10(after + 1e-9) - std::log10(before + 1e-9));
    }

    // Tempo: the strongest onset periodicity between 100 and 240 beats per minute.
    const double hopSeconds = kHop / rate;
    int bestLag = 0;
    double bestScore = -1.0;
    const int minLag = int(0.25 / hopSeconds), maxLag = int(0.6 / hopSeconds);
    std::vector<double> score(maxLag + 2, 0.0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double s = 0.0;
        for (size_t h = 0; h + lag < hops; ++h) s += onset[h] * onset[h + lag];
        score[lag] = s;
    }
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (score[lag] > bestScore) bestScore = score[lag], bestLag = lag;
    double a = score[bestLag - 1], b = score[bestLag], c = score[bestLag + 1];
    double refined = bestLag + 0.5 * (a - c) / (a - 2.0 * b + c);
    const double coarseBpm = 60.0 / (refined * hopSeconds);
    std::printf("tempo (onset autocorrelation): %.2f BPM\n", coarseBpm);
    check(std::fabs(coarseBpm - kBpm) < 1.0, "onset periodicity at 180 BPM");

    // Precise tempo: the kicks' onsets (rises of 9 dB or more; bass notes and the
    // pads swelling back after each duck rise less) fitted with a line.
    std::vector<double> peaks;
    for (size_t h = 0; h < hops; ++h) {
        // A rise of at least 9 dB that is the largest within 30 ms either side.
        bool isPeak = onset[h] > 0.9;
        for (size_t j = (h > 9 ? h - 9 : 0); isPeak && j <= h + 9 && j < hops; ++j)
            if (j != h && (onset[j] > onset[h] || (j < h && onset[j] == onset[h]))) isPeak = false;
        if (isPeak) peaks.push_back(h * hopSeconds);
    }
    // The grid's phase is the circular mean of the onsets modulo a beat, so a
    // stray onset cannot shift every index; onsets far off the grid are left out.
    const double step = 60.0 / coarseBpm;
    double sumSin = 0.0, sumCos = 0.0;
    for (double t : peaks) {
        sumSin += std::sin(2.0 * M_PI * t / step);
        sumCos += std::cos(2.0 * M_PI * t / step);
    }
    const double phase = std::atan2(sumSin, sumCos) / (2.0 * M_PI) * step;
    std::vector<std::pair<double, double>> onGrid;   // (grid index, time)
    for (double t : peaks) {
        double idx = std::round((t - phase) / step);
        if (std::fabs(t - phase - idx * step) < 0.03) onGrid.emplace_back(idx, t);
    }
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = double(onGrid.size());
    for (auto [idx, t] : onGrid) sx += idx, sy += t, sxx += idx * idx, sxy += idx * t;
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / n;
    double residual = 0.0;
    for (auto [idx, t] : onGrid) residual += std::fabs(t - (intercept + slope * idx));
    residual /= n;
    const double offGrid = 1.0 - n / double(peaks.size());
    const double fitBpm = 60.0 / slope;
    double gridOffset = std::fmod(intercept, step);
    if (gridOffset > step / 2) gridOffset -= step;
    std::printf("tempo (fit of %d kick onsets on the beat grid, %.1f%% off it): %.4f BPM, mean deviation %.1f ms, "
                "grid offset %.1f ms\n",
                int(n), 100.0 * offGrid, fitBpm, residual * 1000.0, gridOffset * 1000.0);
    check(std::fabs(fitBpm - kBpm) < 0.05, "onsets every 1/3 s: 180 BPM within 0.05");
    check(offGrid < 0.1 && residual < 0.01, "kicks sit on the grid (90% within 30 ms, mean deviation < 10 ms)");
    check(std::fabs(gridOffset) < 0.02, "the grid starts at 0 s: beats at multiples of 1/3 s (within 20 ms)");

    // Kick per beat: low-band energy in the 60 ms after each beat of the bar grid.
    auto lowDbAt = [&](double t0, double t1) {
        size_t h0 = size_t(std::max(0.0, t0) / hopSeconds), h1 = size_t(t1 / hopSeconds);
        double e = 0.0;
        for (size_t h = h0; h < h1 && h < hops; ++h) e = std::max(e, lowEnergy[h]);
        return toDb(e);
    };
    auto beatLowDb = [&](int bar, int beat) {
        double t = bar * kBarSeconds + beat * kBeatSeconds;
        return lowDbAt(t + 0.005, t + 0.06);
    };
    double loudest = -200.0;
    for (int bar = 0; bar < 84; ++bar)
        for (int beat = 0; beat < 4; ++beat) loudest = std::max(loudest, beatLowDb(bar, beat));
    // A kick: the low band right after the beat within 9 dB of the loudest kick.
    auto kickAt = [&](int bar, int beat) { return beatLowDb(bar, beat) > loudest - 9.0; };
    auto kicksIn = [&](int fromBar, int toBar) {
        int count = 0;
        for (int bar = fromBar; bar < toBar; ++bar)
            for (int beat = 0; beat < 4; ++beat) count += kickAt(bar, beat);
        return count;
    };
    std::printf("kicks per section: intro %d, intro 2 %d, build %d, drop %d, breakdown %d, build 2 %d, "
                "climax %d, outro %d, ending %d\n",
                kicksIn(0, 8), kicksIn(8, 16), kicksIn(16, 24), kicksIn(24, 40), kicksIn(40, 48), kicksIn(48, 56),
                kicksIn(56, 72), kicksIn(72, 80), kicksIn(80, 84));
    check(kicksIn(0, 8) == 0, "intro (bars 0-8) has no kick");
    check(kickAt(8, 0), "kick enters on the bar line of bar 8");
    check(kicksIn(24, 40) == 64 && kicksIn(56, 72) == 64, "drops (bars 24-40, 56-72) kick on every beat");
    check(kicksIn(40, 48) == 0, "breakdown (bars 40-48) has no kick");
    check(kickAt(48, 0) && !kickAt(47, 3), "kick returns on the bar line of bar 48");
    check(kicksIn(80, 84) == 0, "ending (bars 80-84) has no kick");

    // Energy steps at the section lines: the beat after the line against the beat before.
    auto beatEnergyDb = [&](double tBeat) {
        size_t h0 = size_t(tBeat / hopSeconds), h1 = size_t((tBeat + kBeatSeconds) / hopSeconds);
        double e = 0.0, el = 0.0;
        for (size_t h = h0; h < h1 && h < hops; ++h) e += fullEnergy[h], el += lowEnergy[h];
        return std::pair<double, double>{toDb(e / double(h1 - h0)), toDb(el / double(h1 - h0))};
    };
    struct Line {
        int bar;
        double minLowRise;   // dB of low-band change across the line (negative: a fall)
        const char* what;
    };
    const Line lines[] = {
        {8, 6.0, "intro 2: drums enter"},
        {24, 6.0, "drop 1 hits"},
        {40, -6.0, "breakdown: drums and bass drop out"},
        {48, 6.0, "build 2: kick returns"},
        {56, 6.0, "climax hits"},
    };
    for (const Line& line : lines) {
        double t = line.bar * kBarSeconds;
        auto before = beatEnergyDb(t - kBeatSeconds), after = beatEnergyDb(t);
        double lowRise = after.second - before.second;
        std::printf("bar %2d: full %+5.1f dB, low band %+5.1f dB across the line\n", line.bar,
                    after.first - before.first, lowRise);
        bool ok = line.minLowRise > 0 ? lowRise >= line.minLowRise : lowRise <= line.minLowRise;
        check(ok, std::string("bar ") + std::to_string(line.bar) + ": " + line.what);
    }

    // Loudness by section: the drops stand out, the breakdown and the ending are calmer.
    auto sectionDb = [&](int fromBar, int toBar) {
        size_t h0 = size_t(fromBar * kBarSeconds / hopSeconds), h1 = size_t(toBar * kBarSeconds / hopSeconds);
        double e = 0.0;
        for (size_t h = h0; h < h1 && h < hops; ++h) e += fullEnergy[h];
        return toDb(e / double(h1 - h0));
    };
    const double intro = sectionDb(0, 8), intro2 = sectionDb(8, 16), build = sectionDb(16, 24),
                 drop = sectionDb(24, 40), breakdown = sectionDb(40, 48), build2 = sectionDb(48, 56),
                 climax = sectionDb(56, 72), outro = sectionDb(72, 80), ending = sectionDb(80, 84);
    std::printf("section rms (dB): intro %.1f, intro 2 %.1f, build %.1f, drop %.1f, breakdown %.1f, build 2 %.1f, "
                "climax %.1f, outro %.1f, ending %.1f\n",
                intro, intro2, build, drop, breakdown, build2, climax, outro, ending);
    check(intro < intro2 && intro2 < build && build < drop, "energy rises through intro, build and drop");
    check(breakdown < drop - 2.0 && build2 < climax && drop < climax, "breakdown calmer, climax the loudest");
    check(outro < climax && ending < outro, "outro and ending wind down");

    // The climax must lift above drop 1 in each of its 8-bar halves, not just on
    // average: each climax half against drop 1's louder half.
    const double dropA = sectionDb(24, 32), dropB = sectionDb(32, 40), climaxA = sectionDb(56, 64),
                 climaxB = sectionDb(64, 72);
    const double lift = std::min(climaxA, climaxB) - std::max(dropA, dropB);
    std::printf("8-bar rms (dB): drop 1 %.1f, %.1f; climax %.1f, %.1f; climax lift %+.1f dB\n", dropA, dropB,
                climaxA, climaxB, lift);
    check(lift >= 1.5, "the climax lifts: each 8 bars at least 1.5 dB above drop 1's louder 8 bars");
    double tail = hops > 10 ? toDb(fullEnergy[hops - 10]) : 0.0;
    std::printf("last frames: %.1f dB\n", tail);
    check(tail < -60.0, "fades to silence");

    std::printf("%s\n", failures ? "tunecheck: FAILED" : "tunecheck: all checks passed");
    return failures ? 1 : 0;
}
