// Deterministic math for the tune synthesiser: sine, exp, log, tanh and the
// band-limited oscillator shapes, built from plain IEEE arithmetic, so the
// rendered samples do not depend on the C library's last-bit rounding and the
// committed tune can be reproduced byte for byte on another machine.
#pragma once

#include <cmath>

namespace Music {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kLn2 = 0.69314718055994530942;

// sin(x) by range reduction to [-pi/2, pi/2] and a Taylor polynomial.
inline double dsin(double x)
{
    double k = std::floor(x / kTwoPi + 0.5);
    double r = x - k * kTwoPi;               // [-pi, pi]
    if (r > kPi / 2) r = kPi - r;
    else if (r < -kPi / 2) r = -kPi - r;
    double r2 = r * r;
    double term = r, sum = r;
    for (int n = 1; n <= 9; ++n) {
        term *= -r2 / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

inline double dcos(double x) { return dsin(x + kPi / 2); }

// sin(2 pi phase) for oscillators that keep their phase in cycles.
inline double sinCycle(double phase) { return dsin(kTwoPi * phase); }

inline double dexp(double x)
{
    if (x < -700.0) return 0.0;
    if (x > 700.0) x = 700.0;
    double k = std::floor(x / kLn2 + 0.5);
    double r = x - k * kLn2;                  // |r| <= ln2 / 2
    double term = 1.0, sum = 1.0;
    for (int n = 1; n <= 13; ++n) {
        term *= r / double(n);
        sum += term;
    }
    return std::ldexp(sum, int(k));
}

inline double dexp2(double x) { return dexp(x * kLn2); }

// Natural log for positive x: split off the binary exponent, then the atanh series.
inline double dlog(double x)
{
    int e = 0;
    double m = std::frexp(x, &e);             // x = m * 2^e, m in [0.5, 1)
    if (m < 0.70710678118654752) {
        m *= 2.0;
        --e;
    }
    double z = (m - 1.0) / (m + 1.0), z2 = z * z;
    double term = z, sum = z;
    for (int n = 3; n <= 25; n += 2) {
        term *= z2;
        sum += term / double(n);
    }
    return 2.0 * sum + double(e) * kLn2;
}

inline double dtanh(double x)
{
    if (x > 20.0) return 1.0;
    if (x < -20.0) return -1.0;
    double e = dexp(2.0 * x);
    return (e - 1.0) / (e + 1.0);
}

inline double dtan(double x) { return dsin(x) / dcos(x); }

// Frequency of a MIDI note number (69 = A4 = 440 Hz), fractional notes allowed.
inline double noteHz(double midi) { return 440.0 * dexp2((midi - 69.0) / 12.0); }

// Multiplier that makes a value decay to 1/e after `seconds`.
inline double decayPerSample(double seconds, double rate) { return dexp(-1.0 / (seconds * rate)); }

// Band-limited sawtooth step correction (polyBLEP), keeps the saws from hissing.
inline double polyBlep(double phase, double inc)
{
    if (phase < inc) {
        double t = phase / inc;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - inc) {
        double t = (phase - 1.0) / inc;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

inline double sawBlep(double phase, double inc) { return 2.0 * phase - 1.0 - polyBlep(phase, inc); }

inline double squareBlep(double phase, double inc)
{
    double shifted = phase + 0.5;
    if (shifted >= 1.0) shifted -= 1.0;
    return sawBlep(phase, inc) - sawBlep(shifted, inc);
}

} // namespace Music
