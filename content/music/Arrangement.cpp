/*
 * Renders the whole tune offline into separate stereo buses, one private method per part, each
 * choosing its Instruments calls bar by bar from the shared chord table and section tests such as
 * isDrop and isClimax. renderDrums also fills the duck envelope that the later filter, send and
 * master loops read, so it has to run before them; the other parts are independent of each other.
 * After the parts are written, render() filters the pad, bass and arp buses, builds the reverb and
 * echo sends, measures each bus's level, mixes with fixed gains, fades the ending and passes the
 * master to the limiter.
 */
#include "Arrangement.hpp"

#include "DspMath.hpp"
#include "EchoDelay.hpp"
#include "Limiter.hpp"
#include "Reverb.hpp"
#include "SvFilter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Music {

namespace {

using A = Arrangement;

struct Chord {
    int bass;                 // bass root, MIDI
    std::array<int, 4> pad;   // pad voicing, MIDI
};

// i - VI - III - VII, then i - VI - VII - V (harmonic minor turn back to Am).
const std::array<Chord, 8> kProgression = {{
    {33, {57, 60, 64, 69}},   // Am
    {29, {53, 57, 60, 65}},   // F
    {36, {55, 60, 64, 67}},   // C
    {31, {55, 59, 62, 67}},   // G
    {33, {57, 60, 64, 69}},   // Am
    {29, {53, 57, 60, 65}},   // F
    {31, {55, 59, 62, 67}},   // G
    {28, {56, 59, 64, 68}},   // E
}};

// Wraps every 8 bars, so bars 16 and 56 both get the Am entry and bars past 80 keep cycling.
const Chord& chordAt(int bar) { return kProgression[std::size_t(bar % 8)]; }

// Timing is relative to a phrase start; callers add the phrase's first bar.
struct Note {
    int bar;     // within the 8-bar phrase
    int step;    // eighth within the bar
    int length;  // in eighths
    int midi;
};

// The hook: a long-short-long-short-long figure answered a step higher, then a
// climb through G to the E major turn that pulls back to A.
const std::vector<Note> kHook = {
    {0, 0, 2, 76}, {0, 2, 1, 74}, {0, 3, 2, 76}, {0, 5, 1, 79}, {0, 6, 2, 81},
    {1, 0, 2, 77}, {1, 2, 1, 76}, {1, 3, 2, 77}, {1, 5, 1, 81}, {1, 6, 2, 84},
    {2, 0, 3, 84}, {2, 3, 1, 79}, {2, 4, 2, 76}, {2, 6, 2, 79},
    {3, 0, 3, 74}, {3, 3, 1, 74}, {3, 4, 2, 79}, {3, 6, 2, 83},
    {4, 0, 2, 76}, {4, 2, 1, 74}, {4, 3, 2, 76}, {4, 5, 1, 79}, {4, 6, 2, 81},
    {5, 0, 2, 77}, {5, 2, 1, 76}, {5, 3, 2, 77}, {5, 5, 1, 81}, {5, 6, 2, 84},
    {6, 0, 3, 86}, {6, 3, 1, 84}, {6, 4, 2, 83}, {6, 6, 2, 79},
    {7, 0, 3, 80}, {7, 3, 1, 83}, {7, 4, 2, 80}, {7, 6, 1, 76}, {7, 7, 1, 83},
};

// The climax's counter-melody: slow bell notes that sing where the hook rests.
const std::vector<Note> kCounter = {
    {0, 0, 4, 88}, {0, 4, 4, 84}, {1, 0, 4, 84}, {1, 4, 4, 81},
    {2, 0, 4, 88}, {2, 4, 4, 91}, {3, 0, 8, 86},
    {4, 0, 4, 88}, {4, 4, 4, 84}, {5, 0, 4, 89}, {5, 4, 4, 88},
    {6, 0, 4, 86}, {6, 4, 4, 83}, {7, 0, 4, 83}, {7, 4, 4, 80},
};

// Frame of a possibly fractional bar, truncated: barFrame(80) is 4,704,000, and barFrame(80.5)
// adds half a bar, 29,400 frames.
std::size_t barFrame(double bar) { return std::size_t(bar * double(A::kBar)); }

// Half-open, so inRange(bar, 24, 40) covers bars 24 to 39 and adjoining sections never overlap.
bool inRange(int bar, int from, int to) { return bar >= from && bar < to; }

// Kick level per bar and beat; 0 where the kick rests.
double kickLevel(int bar, int beat)
{
    // Sections are tested in order and the first match wins; the second intro gets kicks on beats
    // 0 and 2 only.
    if (inRange(bar, 8, 12)) return beat % 2 == 0 ? 0.55 : 0.0;
    if (inRange(bar, 12, 16)) return 0.65;
    if (inRange(bar, 16, 23)) return 0.85;
    // The last bar of the first build keeps three kicks and drops the fourth, leaving a beat of
    // space before the drop.
    if (bar == 23) return beat < 3 ? 0.85 : 0.0;
    if (inRange(bar, 24, 40)) return 1.0;
    if (inRange(bar, 48, 55)) return 0.9;
    // The same one-beat gap before the climax at bar 56.
    if (bar == 55) return beat < 3 ? 0.9 : 0.0;
    if (inRange(bar, 56, 72)) return 1.0;
    if (inRange(bar, 72, 76)) return 0.9;
    // Bars 76 and 77 thin to half time; bars 0 to 7, 40 to 47 and 78 on match nothing, so the kick
    // rests there.
    if (inRange(bar, 76, 78)) return beat % 2 == 0 ? 0.75 : 0.0;
    return 0.0;
}

bool isDrop(int bar) { return inRange(bar, 24, 40) || inRange(bar, 56, 72); }

bool isClimax(int bar) { return inRange(bar, 56, 72); }

// Master trim before the limiter: everything but the climax sits 2.5 dB lower,
// so the climax's extra layers lift it instead of only driving the limiter harder.
double sectionTrim(double bar)
{
    return bar >= 56.0 && bar < 72.0 ? 1.0 : 0.75;
}

// Exponential glide between two values across a bar range.
double glide(double bar, double fromBar, double toBar, double from, double to)
{
    // x runs from 0 to 1 across the range and is clamped outside it, and the result is
    // from*(to/from)^x, so from and to must be positive for dlog. Example: glide(4, 0, 8, 250,
    // 2200) gives 250*sqrt(8.8), about 742 Hz, the geometric midpoint.
    double x = std::clamp((bar - fromBar) / (toBar - fromBar), 0.0, 1.0);
    return from * dexp(x * dlog(to / from));
}

// Some sections jump instead of continuing: the end of bar 15 is at 3500 Hz, and bar 16 starts
// again at 1200 Hz.
double padCutoff(double bar)
{
    if (bar < 8) return glide(bar, 0, 8, 250, 2200);
    if (bar < 16) return glide(bar, 8, 16, 2200, 3500);
    if (bar < 24) return glide(bar, 16, 24, 1200, 12000);
    if (bar < 40) return 12000;
    if (bar < 48) return glide(bar, 40, 48, 1800, 4500);
    if (bar < 56) return glide(bar, 48, 56, 700, 14000);
    if (bar < 72) return 14000;
    if (bar < 80) return glide(bar, 72, 80, 12000, 2500);
    // 85.5 bars is exactly kFrames, so this last glide reaches 500 Hz on the final frame.
    return glide(bar, 80, 85.5, 2500, 500);
}

// The builds close the bass and arp down and open them into the drop.
double sweepCutoff(double bar)
{
    // Outside the two builds the cutoff sits at 19000 Hz; inside, it rises from 350 to 16000 Hz,
    // doubling about every 1.45 bars.
    if (bar >= 16 && bar < 24) return glide(bar, 16, 24, 350, 16000);
    if (bar >= 48 && bar < 56) return glide(bar, 48, 56, 350, 16000);
    return 19000;
}

} // namespace

// Writes kicks, claps, snares and hats into drums and risers and crashes into fx, and fills duck
// with a per-frame sidechain level that render() subtracts from pads, arp and reverb.
void Arrangement::renderDrums(StereoBuffer& drums, StereoBuffer& fx, std::vector<double>& duck) const
{
    for (int bar = 0; bar < kBars; ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            std::size_t at = bar * kBar + beat * kBeat;
            double k = kickLevel(bar, beat);
            if (k > 0.0) {
                inst_.kick(drums, at, k * 0.95);
                // Pumping: everything sustained ducks under each kick and swells back.
                for (std::size_t i = 0; i < kBeat && at + i < duck.size(); ++i) {
                    // d falls linearly from 1 to 0 over 0.27 s, which is 11,907 frames and shorter
                    // than a beat, so the break ends the loop before kBeat. Squaring makes the
                    // duck let go fast at first: at frame 5,953, d is about 0.5 and duck gets
                    // k*0.25.
                    double d = 1.0 - double(i) / (0.27 * kSampleRate);
                    if (d <= 0.0) break;
                    // max keeps the deeper of any overlapping values instead of overwriting them.
                    duck[at + i] = std::max(duck[at + i], k * d * d);
                }
            }
            bool backbeat = beat % 2 == 1;
            if (backbeat && (isDrop(bar) || inRange(bar, 72, 76))) inst_.clap(drums, at, 0.5);
            // The climax doubles the backbeat with a snare and adds a ghost clap before it.
            if (isClimax(bar) && backbeat) inst_.rollSnare(drums, at, 0.4, 1.0);
            // A sixteenth before beat 3, so the ghost clap lands at beat 2.75.
            if (isClimax(bar) && beat == 3) inst_.clap(drums, at - kSixteenth, 0.22);

            // Hats: offbeat air from the second intro on.
            std::size_t off = at + kEighth;
            if (inRange(bar, 8, 12)) inst_.hat(drums, off, 0.3, false, 0.25);
            if (inRange(bar, 12, 24) || inRange(bar, 48, 56)) {
                // Builds add a quiet hat on the beat, panned opposite the louder offbeat one.
                inst_.hat(drums, at, 0.14, false, -0.2);
                inst_.hat(drums, off, 0.32, false, 0.25);
            }
            if (isDrop(bar) || inRange(bar, 72, 76)) {
                // true selects the open hat, which is longer and has its own noise seed.
                inst_.hat(drums, off, 0.26, true, 0.15);
                if (inRange(bar, 56, 72)) {
                    inst_.hat(drums, at + kSixteenth, 0.1, false, -0.35);
                    inst_.hat(drums, off + kSixteenth, 0.1, false, 0.35);
                }
            }
            if (inRange(bar, 44, 48)) inst_.hat(drums, off, 0.12, false, 0.3);
            // Outro hats fade linearly over bars 76 to 79: at bar 78, beat 2, the gain is
            // 0.28*(1-2.5/4), about 0.105.
            if (inRange(bar, 76, 80)) inst_.hat(drums, off, 0.28 * (1.0 - (bar - 76 + beat / 4.0) / 4.0), false, 0.25);
        }
    }

    // Snare builds: backbeats, then quarters, eighths, and a sixteenth roll.
    for (int start : {16, 48}) {
        for (int b = 0; b < 8; ++b) {
            int bar = start + b;
            std::size_t base = bar * kBar;
            if (b < 4) {
                inst_.rollSnare(drums, base + kBeat, 0.35, 1.0);
                inst_.rollSnare(drums, base + 3 * kBeat, 0.35, 1.0);
            } else if (b < 6) {
                for (int q = 0; q < 4; ++q) inst_.rollSnare(drums, base + q * kBeat, 0.42, 1.0);
            } else if (b == 6) {
                for (int e = 0; e < 8; ++e) inst_.rollSnare(drums, base + e * kEighth, 0.5, 1.05);
            } else {
                for (int s = 0; s < 16; ++s) {
                    double x = s / 16.0;
                    // The final roll rises in level from 0.5 to about 0.83 and in pitch factor
                    // from 1.1 to about 1.66.
                    inst_.rollSnare(drums, base + s * kSixteenth, 0.5 + 0.35 * x, 1.1 + 0.6 * x);
                }
            }
        }
        // The riser spans the build's last four bars and ends exactly on the first frame of bar 24
        // or 56.
        inst_.riser(fx, barFrame(start + 4), 4 * kBar, 0.55);
    }
    // Little fills that mark the half-way point of each drop.
    for (int bar : {31, 63}) {
        // Four sixteenths closing bars 31 and 63, each pitched 0.1 higher than the last.
        for (int s = 12; s < 16; ++s) inst_.rollSnare(drums, bar * kBar + s * kSixteenth, 0.45, 1.2 + 0.1 * (s - 12));
    }
    // Loud crashes at the start and half-way point of each drop; softer ones at bars 40, 72 and
    // 80.
    for (int bar : {24, 32, 56, 64}) inst_.crash(fx, barFrame(bar), 0.5);
    for (int bar : {40, 72, 80}) inst_.crash(fx, barFrame(bar), 0.3);
}

// Bass starts at bar 16: off-beat notes in builds and drops, silence in bars 40 to 43, and a held
// note in bars 44 to 47 and in the outro.
void Arrangement::renderBass(StereoBuffer& bass) const
{
    for (int bar = 16; bar < 80; ++bar) {
        const Chord& chord = chordAt(bar);
        if (inRange(bar, 40, 44)) continue;
        if (inRange(bar, 44, 48)) {
            // Breakdown: a soft held sub under the pads.
            inst_.bass(bass, bar * kBar, kBar - 800, chord.bass, 0.45, 0.15, 0.25);
            continue;
        }
        bool drop = isDrop(bar) || inRange(bar, 72, 76);
        if (inRange(bar, 76, 80)) {
            // The outro holds each bar's root with the gain falling 0.5, 0.375, 0.25 and 0.125
            // over bars 76 to 79.
            inst_.bass(bass, bar * kBar, kBar - 800, chord.bass, 0.5 * (1.0 - (bar - 76) / 4.0), 0.2, 0.15);
            continue;
        }
        for (int beat = 0; beat < 4; ++beat) {
            // Skipped at the same bar and beat where the kick rests before each drop, so that gap
            // has no bass either.
            if ((bar == 23 || bar == 55) && beat == 3) continue;
            // Offbeat bass: it fills the gap between kicks instead of fighting them.
            int midi = chord.bass + (beat == 2 && drop ? 12 : 0);
            double brightness = drop ? 1.0 : 0.55;
            inst_.bass(bass, bar * kBar + beat * kBeat + kEighth, kEighth - 1200, midi, 1.0, brightness);
        }
    }
    // The final low A, held three bars from bar 80 under the last pad chord.
    inst_.bass(bass, barFrame(80), 3 * kBar, 33, 0.55, 0.15, 0.4);
}

void Arrangement::renderPads(StereoBuffer& pads) const
{
    for (int bar = 0; bar < 80; ++bar) {
        const Chord& chord = chordAt(bar);
        // Copied into a vector so the climax can append a fifth note.
        std::vector<int> notes(chord.pad.begin(), chord.pad.end());
        // The climax adds the second chord tone an octave up; pad divides by its voice count but
        // not by the note count, so the extra note also adds level.
        if (inRange(bar, 56, 72)) notes.push_back(chord.pad[1] + 12);
        double attack = bar < 8 || inRange(bar, 40, 48) ? 0.5 : 0.04;
        double gain = 1.0;
        // Fades in over the first four bars: 0.125, 0.375, 0.625, 0.875.
        if (bar < 4) gain = (bar + 0.5) / 4.0;
        if (inRange(bar, 56, 72)) gain = 1.3;   // the climax: a wider, louder wall
        // Each chord's 0.35 s release runs past the bar line, so consecutive chords overlap
        // briefly.
        inst_.pad(pads, bar * kBar, kBar, notes, attack, 0.35, gain);
    }
    // The last chord: A minor with an added ninth, left to ring.
    inst_.pad(pads, barFrame(80), 4 * kBar, {57, 60, 64, 71, 76}, 0.3, 2.2, 1.0);
}

void Arrangement::renderArp(StereoBuffer& arp) const
{
    // Indexes the eight tones built below (the chord an octave up, then two octaves up), rising
    // and falling through them once per bar of sixteenths.
    static const std::array<int, 16> kPattern = {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 3, 4, 5};
    for (int bar = 4; bar < 80; ++bar) {
        const Chord& chord = chordAt(bar);
        std::array<int, 8> tones{};
        for (int i = 0; i < 4; ++i) {
            tones[i] = chord.pad[i] + 12;
            tones[i + 4] = chord.pad[i] + 24;
        }
        // The first matching branch wins, so the climax test must precede isDrop, which also
        // covers bars 56 to 71. The intro arp rises from 0.12 to 0.24 over bars 4 to 7, and the
        // final branch fades bars 72 to 79 from 0.22 down to 0.0275.
        double gain = 0.3, bright = 0.6;
        if (bar < 8) { gain = 0.12 + 0.04 * (bar - 4); bright = 0.25; }
        else if (bar < 24) { gain = 0.28; bright = 0.5; }
        else if (inRange(bar, 56, 72)) { gain = 0.26; bright = 0.9; }
        else if (isDrop(bar)) { gain = 0.2; bright = 0.8; }
        else if (inRange(bar, 40, 48)) { gain = 0.34; bright = 0.7; }
        else if (inRange(bar, 48, 56)) { gain = 0.28; bright = 0.6; }
        else { gain = 0.22 * (1.0 - (bar - 72) / 8.0); bright = 0.5; }
        for (int s = 0; s < 16; ++s) {
            // Each quarter is accented, and the pan alternates sides every sixteenth.
            double accent = s % 4 == 0 ? 1.0 : 0.75;
            inst_.pluck(arp, bar * kBar + s * kSixteenth, tones[kPattern[s]], gain * accent, bright, s % 2 ? 0.35 : -0.35);
            // The climax: a second arp an octave up, running the pattern backwards.
            if (isClimax(bar))
                inst_.pluck(arp, bar * kBar + s * kSixteenth, tones[kPattern[15 - s]] + 12, 0.6 * gain * accent, 1.0,
                            s % 2 ? -0.5 : 0.5);
        }
    }
}

void Arrangement::renderLead(StereoBuffer& lead) const
{
    // Repeats kHook for the given number of eight-bar phrases from startBar, shifting every note
    // by octave semitones and moving the gain linearly from gain toward gain*fadeTo.
    auto play = [&](int startBar, int phrases, double gain, double brightness, int octave, double fadeTo) {
        for (int p = 0; p < phrases; ++p) {
            for (const Note& n : kHook) {
                int bar = startBar + p * 8 + n.bar;
                // x counts whole bars only, so the fade steps once per bar: in the outro call, bar
                // 79 has x = 7/8 and g = 0.8*(1-0.85*0.875), about 0.205.
                double x = double(bar - startBar) / double(phrases * 8);
                double g = gain * (1.0 + (fadeTo - 1.0) * x);
                std::size_t at = bar * kBar + n.step * kEighth;
                // The held length is the note's eighths minus 900 frames; the lead's own release
                // then sounds past that.
                inst_.lead(lead, at, n.length * kEighth - 900, n.midi + octave, g, brightness);
            }
        }
    };
    play(24, 2, 1.0, 1.0, 0, 1.0);
    play(40, 1, 0.45, 0.3, 0, 1.0);      // breakdown: the hook as a distant echo
    play(56, 2, 1.0, 1.1, 0, 1.0);
    play(56, 2, 0.35, 0.8, 12, 1.0);     // climax: doubled an octave up
    play(72, 1, 0.8, 0.8, 0, 0.15);      // outro: fading away
}

void Arrangement::renderBell(StereoBuffer& bell) const
{
    // Two passes of kCounter cover the climax, bars 56 to 71.
    for (int p = 0; p < 2; ++p) {
        for (const Note& n : kCounter) {
            int bar = 56 + p * 8 + n.bar;
            inst_.bell(bell, bar * kBar + n.step * kEighth, n.length * kEighth - 600, n.midi, 1.0);
        }
    }
    // Breakdown and ending: a few bell tones over the chords.
    for (int bar = 40; bar < 48; bar += 2) inst_.bell(bell, bar * kBar, kBar, chordAt(bar).pad[3] + 12, 0.6);
    // Ending bells at bar 80 and half a bar later, each held two bars.
    inst_.bell(bell, barFrame(80), 2 * kBar, 81, 0.7);
    inst_.bell(bell, barFrame(80) + kBar / 2, 2 * kBar, 76, 0.5);
}

void Arrangement::render(Result& result) const
{
    StereoBuffer drums(kFrames), fx(kFrames), bass(kFrames), pads(kFrames), arp(kFrames), lead(kFrames),
        bell(kFrames);
    std::vector<double> duck(kFrames, 0.0);
    renderDrums(drums, fx, duck);
    renderBass(bass);
    renderPads(pads);
    renderArp(arp);
    renderLead(lead);
    renderBell(bell);

    // Bus filters: the pads' slow sweep and the builds' closing/opening sweep.
    SvFilter padL(kSampleRate), padR(kSampleRate), sweepBassF(kSampleRate), sweepArpL(kSampleRate),
        sweepArpR(kSampleRate);
    for (std::size_t i = 0; i < kFrames; ++i) {
        // Coefficients are set every 32 frames, so the cutoffs move in steps of about 0.73 ms; the
        // right pad filter sits 3% above the left, so the two channels differ slightly.
        if (i % 32 == 0) {
            double bar = double(i) / double(kBar);
            padL.set(padCutoff(bar), 0.9);
            padR.set(padCutoff(bar) * 1.03, 0.9);
            double sweep = sweepCutoff(bar);
            sweepBassF.set(sweep, 1.2);
            sweepArpL.set(sweep, 1.2);
            sweepArpR.set(sweep, 1.2);
        }
        // With no kick, pump is 1; at the onset of a full-level kick (duck 1) it is 0.35, so the
        // pads lose up to 65% and the arp below up to 35%.
        double pump = 1.0 - 0.65 * duck[i];
        pads.left[i] = float(padL.process(pads.left[i]).low * pump);
        pads.right[i] = float(padR.process(pads.right[i]).low * pump);
        // Only the left bass channel is filtered, then copied to the right, so the bass bus leaves
        // this loop mono.
        bass.left[i] = float(sweepBassF.process(double(bass.left[i])).low);
        bass.right[i] = bass.left[i];
        double arpPump = 1.0 - 0.35 * duck[i];
        arp.left[i] = float(sweepArpL.process(arp.left[i]).low * arpPump);
        arp.right[i] = float(sweepArpR.process(arp.right[i]).low * arpPump);
    }

    // Send buses.
    StereoBuffer reverb(kFrames), echo(kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
        double bar = double(i) / double(kBar);
        // The lead's echo send rises from 0.3 to 0.8 for bars 40 to 47.
        double leadEcho = bar >= 40 && bar < 48 ? 0.8 : 0.3;
        // Drums reach the reverb only from bar 24 on, at 0.2*0.4 = 0.08 of their level.
        reverb.left[i] = 0.35f * pads.left[i] + 0.3f * lead.left[i] + 0.15f * bell.left[i] + 0.3f * arp.left[i] +
                         0.2f * drums.left[i] * float(bar >= 24 ? 0.4 : 0.0) + 0.3f * fx.left[i];
        reverb.right[i] = 0.35f * pads.right[i] + 0.3f * lead.right[i] + 0.15f * bell.right[i] +
                          0.3f * arp.right[i] + 0.2f * drums.right[i] * float(bar >= 24 ? 0.4 : 0.0) +
                          0.3f * fx.right[i];
        echo.left[i] = float(leadEcho) * lead.left[i] + 0.35f * arp.left[i] + 0.1f * bell.left[i];
        echo.right[i] = float(leadEcho) * lead.right[i] + 0.35f * arp.right[i] + 0.1f * bell.right[i];
    }
    Reverb(0.86, 0.3).processWet(reverb);
    // Both effects replace their buffers with wet signal only; the echo delay is three sixteenths,
    // 11,025 frames or 0.25 s.
    EchoDelay(3 * kSixteenth, 0.45).processWet(echo);

    // Master sum, an ending fade, then the limiter.
    const double gDrums = 0.7, gBass = 0.46, gPads = 0.3, gArp = 0.2, gLead = 0.26, gBell = 0.1, gFx = 0.5,
                 gVerb = 0.7, gEcho = 0.3;
    // Mean power over both channels across a bar range, times the bus gain squared, in dB; a
    // silent bus gives -200. Example: a constant 0.5 on both channels at gain 0.7 gives 0.25*0.49
    // = 0.1225, about -9.1 dB.
    auto busDb = [](const StereoBuffer& b, double gain, int fromBar, int toBar) {
        double sum = 0.0;
        for (std::size_t i = fromBar * kBar; i < toBar * kBar; ++i)
            sum += double(b.left[i]) * b.left[i] + double(b.right[i]) * b.right[i];
        sum *= gain * gain / (2.0 * double((toBar - fromBar) * kBar));
        return sum > 0.0 ? 10.0 * std::log10(sum) : -200.0;
    };
    const std::pair<const char*, std::pair<const StereoBuffer*, double>> buses[] = {
        {"drums", {&drums, gDrums}}, {"bass", {&bass, gBass}}, {"pads", {&pads, gPads}}, {"arp", {&arp, gArp}},
        {"lead", {&lead, gLead}}, {"bell", {&bell, gBell}}, {"fx", {&fx, gFx}}, {"reverb", {&reverb, gVerb}},
        {"echo", {&echo, gEcho}}};
    for (const auto& [name, bus] : buses) {
        result.busNames.push_back(name);
        // Measured before the ending fade, sectionTrim and the limiter touch anything.
        result.busDrop.push_back(busDb(*bus.first, bus.second, 24, 40));
        result.busClimax.push_back(busDb(*bus.first, bus.second, 56, 72));
    }

    // fadeStart is bar 81, frame 4,762,800; fadeEnd is a quarter second before the end, frame
    // 5,016,375, and the last 11,025 frames are silent.
    const std::size_t fadeStart = barFrame(81), fadeEnd = kFrames - kSampleRate / 4;
    for (std::size_t i = 0; i < kFrames; ++i) {
        double fade = 1.0;
        if (i >= fadeEnd) fade = 0.0;
        else if (i > fadeStart) {
            // x falls from 1 to 0 and fade is its square, so half-way through the fade the level
            // is 0.25.
            double x = 1.0 - double(i - fadeStart) / double(fadeEnd - fadeStart);
            fade = x * x;
        }
        // The reverb return also ducks, by up to 30%.
        double verbPump = 1.0 - 0.3 * duck[i];
        // The trim is folded into the fade multiplier, so it scales the master but not
        // result.drums.
        fade *= sectionTrim(double(i) / double(kBar));
        auto mix = [&](const std::vector<float>& d, const std::vector<float>& b, const std::vector<float>& p,
                       const std::vector<float>& a, const std::vector<float>& l, const std::vector<float>& be,
                       const std::vector<float>& f, const std::vector<float>& v, const std::vector<float>& e) {
            return gDrums * d[i] + gBass * b[i] + gPads * p[i] + gArp * a[i] + gLead * l[i] + gBell * be[i] +
                   gFx * f[i] + gVerb * verbPump * v[i] + gEcho * e[i];
        };
        result.master.left[i] = float(fade * mix(drums.left, bass.left, pads.left, arp.left, lead.left, bell.left,
                                                 fx.left, reverb.left, echo.left));
        result.master.right[i] = float(fade * mix(drums.right, bass.right, pads.right, arp.right, lead.right,
                                                  bell.right, fx.right, reverb.right, echo.right));
        // result.drums gets the dry drum bus at master gain only: no fade, trim, reverb or
        // limiter.
        result.drums.left[i] = float(gDrums * drums.left[i]);
        result.drums.right[i] = float(gDrums * drums.right[i]);
    }
    // The limiter runs only after the whole master is written; its return value is stored as
    // limiterGain.
    result.limiterGain = Limiter(0.78, 220, 0.12, kSampleRate).process(result.master);
}

} // namespace Music
