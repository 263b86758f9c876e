/*
 * Synthesises single notes and drum hits and adds each into a StereoBuffer starting at frame at.
 * Every method builds its own oscillators, SvFilter instances and envelopes locally and reads no
 * member but rate_, so calls do not affect one another. Noise comes from an Rng seeded by seedFor
 * from the start frame and a per-instrument voice number. Percussive sounds decay by per-sample
 * factors from decayPerSample, while held notes use gateEnvelope, sounding for frames and then
 * releasing past them.
 */
#include "Instruments.hpp"

#include "DspMath.hpp"
#include "Rng.hpp"
#include "SvFilter.hpp"

#include <algorithm>
#include <cmath>

namespace Music {

namespace {

// Depends only on the start frame and a voice number. The +1 keeps frame 0 from multiplying to
// zero, and the voice is XORed into the upper 32 bits, so different instruments starting on the
// same frame get different seeds.
uint64_t seedFor(std::size_t at, uint64_t voice) { return (uint64_t(at) + 1) * 0x9E3779B97F4A7C15ull ^ (voice << 32); }

// Linear attack then hold, with a linear release after `frames`.
double gateEnvelope(std::size_t i, std::size_t frames, std::size_t attack, std::size_t release)
{
    // The attack ramp keeps running after frames, so a note shorter than its attack releases from
    // a partly risen level. Example: with attack 100, frames 1000 and release 200, frame 50 gives
    // 0.5 and frame 1100 gives 0.5.
    double a = attack ? std::min(1.0, double(i) / double(attack)) : 1.0;
    if (i < frames) return a;
    if (i >= frames + release) return 0.0;
    return a * (1.0 - double(i - frames) / double(release));
}

} // namespace

void Instruments::kick(StereoBuffer& bus, std::size_t at, double gain) const
{
    Rng rng(seedFor(at, 1));
    const std::size_t len = seconds(0.30);
    double phase = 0.0, pitchEnv = 1.0, amp = 1.0, click = 1.0;
    // Pitch falls from 206 Hz toward 46 Hz with a 28 ms time constant, while the body decays over
    // 0.16 s and a 3 ms noise click marks the attack.
    const double pitchDecay = decayPerSample(0.028, rate_);
    const double ampDecay = decayPerSample(0.16, rate_);
    const double clickDecay = decayPerSample(0.003, rate_);
    for (std::size_t i = 0; i < len; ++i) {
        double hz = 46.0 + 160.0 * pitchEnv;
        phase += hz / rate_;
        if (phase >= 1.0) phase -= 1.0;
        // A linear fade over the last 400 frames brings the hit to zero at its end instead of
        // cutting it off.
        double fade = i + 400 > len ? double(len - i) / 400.0 : 1.0;
        // tanh at a drive of 1.6 flattens the sine's peaks and adds harmonics to the body.
        double body = dtanh(1.6 * sinCycle(phase)) * amp;
        double v = (body + 0.25 * rng.bipolar() * click) * fade * gain;
        bus.add(at + i, v);
        pitchEnv *= pitchDecay;
        amp *= ampDecay;
        click *= clickDecay;
    }
}

void Instruments::clap(StereoBuffer& bus, std::size_t at, double gain) const
{
    Rng rng(seedFor(at, 2));
    SvFilter bandL(rate_), bandR(rate_);
    bandL.set(1300.0, 1.4);
    // The band centres differ and each channel gets its own noise sample, so the two sides differ,
    // while the 185 Hz tone is shared.
    bandR.set(1450.0, 1.4);
    const std::size_t len = seconds(0.32);
    const std::size_t burst = seconds(0.009);
    double tail = 1.0, body = 1.0, phase = 0.0;
    const double tailDecay = decayPerSample(0.085, rate_);
    const double bodyDecay = decayPerSample(0.045, rate_);
    for (std::size_t i = 0; i < len; ++i) {
        // Three quick bursts then the room tail: the hand-clap smear.
        double env;
        // Each burst is burst frames long and falls from 1 to 0.3 before the next restarts; the
        // tail starts at 1 only after the three bursts.
        if (i < 3 * burst) {
            double local = double(i % burst) / double(burst);
            env = 1.0 - 0.7 * local;
        } else {
            env = tail;
            tail *= tailDecay;
        }
        double nl = rng.bipolar(), nr = rng.bipolar();
        phase += 185.0 / rate_;
        double tone = sinCycle(phase) * body * 0.5;
        body *= bodyDecay;
        double l = bandL.process(nl).band * env * 1.6 + tone;
        double r = bandR.process(nr).band * env * 1.6 + tone;
        bus.addStereo(at + i, l * gain, r * gain);
    }
}

void Instruments::rollSnare(StereoBuffer& bus, std::size_t at, double gain, double pitch) const
{
    Rng rng(seedFor(at, 3));
    SvFilter high(rate_);
    // pitch scales both the high-pass corner and the 210 Hz tone, which is how the build rolls
    // rise.
    high.set(900.0 * pitch, 0.7);
    const std::size_t len = seconds(0.11);
    double env = 1.0, phase = 0.0;
    const double decay = decayPerSample(0.035, rate_);
    for (std::size_t i = 0; i < len; ++i) {
        phase += 210.0 * pitch / rate_;
        double v = (high.process(rng.bipolar()).high * 0.8 + 0.5 * sinCycle(phase)) * env * gain;
        bus.add(at + i, v);
        env *= decay;
    }
}

void Instruments::hat(StereoBuffer& bus, std::size_t at, double gain, bool open, double pan) const
{
    // Open and closed hats differ in seed voice, corner, length and decay.
    Rng rng(seedFor(at, open ? 5 : 4));
    SvFilter high(rate_);
    high.set(open ? 8000.0 : 9500.0, 0.9);
    const std::size_t len = seconds(open ? 0.28 : 0.06);
    double env = 1.0;
    const double decay = decayPerSample(open ? 0.09 : 0.018, rate_);
    for (std::size_t i = 0; i < len; ++i) {
        double v = high.process(rng.bipolar()).high * env * gain;
        bus.add(at + i, v, pan);
        env *= decay;
    }
}

void Instruments::crash(StereoBuffer& bus, std::size_t at, double gain) const
{
    Rng rng(seedFor(at, 6));
    SvFilter highL(rate_), highR(rate_);
    highL.set(5000.0, 0.8);
    highR.set(5300.0, 0.8);
    // The sound lasts 2.6 s with a 0.75 s decay, so the envelope ends near 0.03.
    const std::size_t len = seconds(2.6);
    double env = 1.0;
    const double decay = decayPerSample(0.75, rate_);
    for (std::size_t i = 0; i < len; ++i) {
        double l = highL.process(rng.bipolar()).high * env * gain;
        double r = highR.process(rng.bipolar()).high * env * gain;
        bus.addStereo(at + i, l, r);
        env *= decay;
    }
}

void Instruments::riser(StereoBuffer& bus, std::size_t at, std::size_t frames, double gain) const
{
    Rng rng(seedFor(at, 7));
    SvFilter bandL(rate_), bandR(rate_);
    double phase = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        double x = double(i) / double(frames);
        if (i % 32 == 0) {
            // The band centre sweeps from 300 Hz up five octaves toward 9600 Hz, re-set every 32
            // frames; the saw rises two octaves from note 57, and the level grows as x squared.
            double hz = 300.0 * dexp2(x * 5.0);
            bandL.set(hz, 2.0);
            bandR.set(hz * 1.07, 2.0);
        }
        double sawHz = noteHz(57.0 + 24.0 * x);
        double inc = sawHz / rate_;
        phase += inc;
        if (phase >= 1.0) phase -= 1.0;
        double amp = x * x * gain;
        double saw = sawBlep(phase, inc) * 0.18;
        double l = bandL.process(rng.bipolar()).band * 1.5 + saw;
        double r = bandR.process(rng.bipolar()).band * 1.5 + saw;
        bus.addStereo(at + i, l * amp, r * amp);
    }
}

void Instruments::bass(StereoBuffer& bus, std::size_t at, std::size_t frames, int midi, double gain,
                       double brightness, double attackSeconds) const
{
    SvFilter low(rate_);
    const double hz = noteHz(midi);
    const double inc = hz / rate_;
    // The second saw is an octave up and 0.3% sharp, started a quarter cycle ahead; the sub sine
    // shares the main pitch.
    const double incUp = hz * 2.0 * 1.003 / rate_;
    double p1 = 0.0, p2 = 0.25, sub = 0.0;
    double filterEnv = 1.0;
    const double envDecay = decayPerSample(0.09, rate_);
    const std::size_t release = seconds(0.02);
    // Runs release frames past frames, so the 20 ms gateEnvelope tail gets written.
    for (std::size_t i = 0; i < frames + release; ++i) {
        // Cutoff follows the pitch plus an envelope term scaled by brightness: for midi 33 (55 Hz)
        // at brightness 1 it starts at 82.5+2450 = 2532.5 Hz and settles toward 332.5 Hz.
        if (i % 16 == 0) low.set(hz * 1.5 + (250.0 + 2200.0 * filterEnv) * brightness, 1.1);
        double saw = sawBlep(p1, inc) * 0.6 + sawBlep(p2, incUp) * 0.3;
        double v = low.process(saw).low + 0.75 * sinCycle(sub);
        double env = gateEnvelope(i, frames, seconds(attackSeconds), release);
        bus.add(at + i, dtanh(v * 1.3) * env * gain);
        p1 += inc;
        if (p1 >= 1.0) p1 -= 1.0;
        p2 += incUp;
        if (p2 >= 1.0) p2 -= 1.0;
        sub += inc;
        if (sub >= 1.0) sub -= 1.0;
        filterEnv *= envDecay;
    }
}

void Instruments::pad(StereoBuffer& bus, std::size_t at, std::size_t frames, const std::vector<int>& notes,
                      double attackSeconds, double releaseSeconds, double gain) const
{
    // Seven detuned saws per note, spread across the stereo field (supersaw).
    constexpr int kVoices = 7;
    // Detune is in semitones, added to the note number, about a fifth of a semitone either side.
    const double detune[kVoices] = {-0.19, -0.11, -0.04, 0.0, 0.05, 0.12, 0.2};
    const double pans[kVoices] = {-0.9, -0.6, -0.3, 0.0, 0.3, 0.6, 0.9};
    const std::size_t attack = seconds(attackSeconds);
    const std::size_t release = seconds(releaseSeconds);
    const std::size_t total = frames + release;
    std::vector<double> left(total, 0.0), right(total, 0.0);
    Rng rng(seedFor(at, 8));
    for (int note : notes) {
        for (int v = 0; v < kVoices; ++v) {
            double inc = noteHz(note + detune[v]) / rate_;
            // Each voice starts at a random phase, so the saws do not begin in step.
            double phase = rng.unit();
            // The two weights sum to 1, so panning moves a voice without changing its total level.
            double wl = (1.0 - pans[v]) * 0.5, wr = (1.0 + pans[v]) * 0.5;
            for (std::size_t i = 0; i < total; ++i) {
                double s = sawBlep(phase, inc);
                left[i] += s * wl;
                right[i] += s * wr;
                phase += inc;
                if (phase >= 1.0) phase -= 1.0;
            }
        }
    }
    // Divided by the voice count but not by the note count, so extra notes add level.
    const double norm = gain / double(kVoices);
    for (std::size_t i = 0; i < total; ++i) {
        double env = gateEnvelope(i, frames, attack, release);
        bus.addStereo(at + i, left[i] * env * norm, right[i] * env * norm);
    }
}

void Instruments::lead(StereoBuffer& bus, std::size_t at, std::size_t frames, int midi, double gain,
                       double brightness) const
{
    SvFilter lowL(rate_), lowR(rate_);
    const double base = noteHz(midi);
    double pa = 0.0, pb = 0.33, pc = 0.66, ps = 0.5, vib = 0.0;
    double filterEnv = 1.0;
    const double envDecay = decayPerSample(0.18, rate_);
    const std::size_t release = seconds(0.07);
    const std::size_t total = frames + release;
    for (std::size_t i = 0; i < total; ++i) {
        double t = double(i) / rate_;
        // Vibrato fades in after the attack, as a player would.
        double vibDepth = t < 0.15 ? 0.0 : std::min(1.0, (t - 0.15) / 0.2) * 0.0045;
        vib += 5.6 / rate_;
        if (vib >= 1.0) vib -= 1.0;
        double hz = base * (1.0 + vibDepth * sinCycle(vib));
        // Left uses a saw 0.47% flat and right one 0.47% sharp, each joined by a centred saw and a
        // square an octave down; the vibrato scales all four.
        double ia = hz * 0.9953 / rate_, ib = hz / rate_, ic = hz * 1.0047 / rate_, is = hz * 0.5 / rate_;
        if (i % 16 == 0) {
            double cutoff = base * 2.0 + (900.0 + 5200.0 * filterEnv) * brightness;
            lowL.set(cutoff, 1.0);
            lowR.set(cutoff * 1.05, 1.0);
        }
        double a = sawBlep(pa, ia), b = sawBlep(pb, ib), c = sawBlep(pc, ic), s = squareBlep(ps, is);
        double l = lowL.process(a * 0.55 + b * 0.4 + s * 0.3).low;
        double r = lowR.process(c * 0.55 + b * 0.4 + s * 0.3).low;
        // A fixed 120-frame attack; decayShape eases the level from 1 down to 0.75 as the filter
        // envelope decays.
        double env = gateEnvelope(i, frames, 120, release);
        double decayShape = 0.75 + 0.25 * filterEnv;
        bus.addStereo(at + i, l * env * decayShape * gain, r * env * decayShape * gain);
        pa += ia; if (pa >= 1.0) pa -= 1.0;
        pb += ib; if (pb >= 1.0) pb -= 1.0;
        pc += ic; if (pc >= 1.0) pc -= 1.0;
        ps += is; if (ps >= 1.0) ps -= 1.0;
        filterEnv *= envDecay;
    }
}

void Instruments::pluck(StereoBuffer& bus, std::size_t at, int midi, double gain, double brightness,
                        double pan) const
{
    SvFilter low(rate_);
    const double hz = noteHz(midi);
    const double inc = hz / rate_;
    double p = 0.0, env = 1.0, filterEnv = 1.0;
    const double decay = decayPerSample(0.16, rate_);
    const double fDecay = decayPerSample(0.05, rate_);
    // A fixed 0.6 s whatever the note spacing, with a 60-frame ramp at the onset so the note does
    // not start at full level.
    const std::size_t len = seconds(0.6);
    for (std::size_t i = 0; i < len; ++i) {
        if (i % 16 == 0) low.set(hz + (400.0 + 3500.0 * filterEnv) * brightness, 1.3);
        double attack = i < 60 ? double(i) / 60.0 : 1.0;
        double v = low.process(squareBlep(p, inc) * 0.6 + sawBlep(p, inc) * 0.4).low * env * attack * gain;
        bus.add(at + i, v, pan);
        p += inc;
        if (p >= 1.0) p -= 1.0;
        env *= decay;
        filterEnv *= fDecay;
    }
}

void Instruments::bell(StereoBuffer& bus, std::size_t at, std::size_t frames, int midi, double gain) const
{
    // Two-operator FM: the bright strike mellows as the modulation index decays.
    const double hz = noteHz(midi);
    // The modulator runs at twice the carrier, with an index of 2.2 that decays over 0.35 s.
    double pc = 0.0, pm = 0.0, index = 2.2, env = 1.0;
    const double indexDecay = decayPerSample(0.35, rate_);
    const double envDecay = decayPerSample(0.9, rate_);
    const std::size_t release = seconds(0.4);
    const std::size_t total = frames + release;
    for (std::size_t i = 0; i < total; ++i) {
        double mod = sinCycle(pm) * index;
        double v = dsin(kTwoPi * pc + mod);
        double gate = gateEnvelope(i, frames, 30, release);
        double out = v * env * gate * gain;
        // Left gets 80% of the right level.
        bus.addStereo(at + i, out * 0.8, out);
        pc += hz / rate_;
        if (pc >= 1.0) pc -= 1.0;
        pm += hz * 2.0 / rate_;
        if (pm >= 1.0) pm -= 1.0;
        index *= indexDecay;
        // env decays toward 0.35 instead of zero, so the bell holds that floor until the gate
        // releases.
        env = 0.35 + (env - 0.35) * envDecay;
    }
}

} // namespace Music
