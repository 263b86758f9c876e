#version 330

// The last pass, into the window.
//   "inputtex"    the blended picture; "statetex" the feedback state with its
//                 trails, mixed in by half, or, with "foobar" 1, mirrored
//                 into a kaleidoscope behind the picture.
//   flashes       "fftChannel" (the magnitude of spectrum bin "fftCoef")
//                 above "fftMin", times "fftScale", lights the frame, splits
//                 the colours and pushes the glitches; the bin picks the
//                 flash's hue, low bins warm, high bins cold.
//   glitches      "distN" bands (up to 16) at places drawn from "distSeed",
//                 each shifted sideways by up to "distR".
//   VHS           "vhsConst": line wobble, colour bleed, scanlines, grain,
//                 a tracking band rolling up the frame.
//   "silenzer"    0 to 1: calms the show: flashes and glitches fade away and
//                 the colours cool and soften.
//   "brightness"  the final gain; 0 is black.

uniform sampler2D inputtex;
uniform sampler2D statetex;
uniform int foobar;
uniform float fftChannel;
uniform float fftCoef;
uniform float fftScale;
uniform float fftMin;
uniform float brightness;
uniform float silenzer;
uniform float distN;
uniform float distR;
uniform float distSeed;
uniform float vhsConst;
uniform vec2 iResolution;
uniform float iGlobalTime;

out vec4 fragColor;

float hash(float n)
{
    return fract(sin(n * 12.9898 + 4.1414) * 43758.5453);
}

float hash2(vec2 p)
{
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

vec3 hue(float h)
{
    return clamp(abs(fract(h + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
}

void main()
{
    vec2 size = max(iResolution, vec2(1.0));
    vec2 uv = gl_FragCoord.xy / size;
    float t = iGlobalTime;

    float calm = clamp(silenzer, 0.0, 1.0);
    float loud = 1.0 - calm;
    float level = isnan(fftChannel) ? 0.0 : fftChannel;
    float flash = clamp((level - fftMin) * fftScale, 0.0, 1.0) * loud;
    float vhs = clamp(vhsConst, 0.0, 2.0);

    // Glitch bands: "distN" of them, band i placed by hashes of
    // floor("distSeed") * 17 + i * 3.7. llvmpipe runs a loop whose count is
    // not a constant as a real loop, so this one costs one pass through its
    // body with no glitch on screen and one per band with some (a loop of 16
    // with an early exit is unrolled, and all 16 copies are paid every frame).
    // The arithmetic is the one the unrolled loop was compiled to, rounding
    // for rounding, so the bands sit exactly where they always have: there
    // the constants of each copy were folded, "seed + 1.3" into
    // origin + (i * 3.7 + 1.3), and band 0's seed * 12.9898 into
    // floor("distSeed") * (17 * 12.9898). The hashes amplify any change in
    // the last bit of their argument into a band somewhere else.
    float shift = 0.0;
    int bands = int(clamp(distN, 0.0, 16.0));
    float place = floor(distSeed);
    float origin = place * 17.0;
    for (int i = 0; i < bands; ++i) {
        float offset = float(i) * 3.7;
        float at = i == 0 ? place * 220.826614 + 4.1414 : (origin + offset) * 12.9898 + 4.1414;
        float centre = fract(sin(at) * 43758.5453);
        float height = 0.004 + 0.05 * hash(origin + (offset + 1.3)) * hash(origin + (offset + 2.9));
        if (abs(uv.y - centre) < height) {
            shift += (hash(origin + (offset + 5.1)) - 0.5) * 2.0 * distR;
        }
    }
    shift *= loud * (1.0 + flash);

    // Tape wobble and the rolling tracking band.
    float band = fract(t * 0.11);
    float inBand = 1.0 - smoothstep(0.0, 0.03, abs(uv.y - band));
    shift += vhs * (0.0015 * sin(uv.y * 240.0 + t * 11.0) + 0.012 * inBand * (hash2(vec2(uv.y * 300.0, t)) - 0.5));

    vec2 suv = vec2(uv.x + clamp(shift, -0.5, 0.5), uv.y);
    vec2 split = vec2(0.0015 * vhs + 0.006 * flash, 0.0);
    vec3 base = vec3(texture(inputtex, suv + split).r,
                     texture(inputtex, suv).g,
                     texture(inputtex, suv - split).b);

    // The trails: with "foobar" 1 a six-fold kaleidoscope of them about the
    // centre, otherwise the state as it lies. Only the place of the one read
    // depends on the mode (a GPU that runs both sides of the test, as
    // llvmpipe does, would otherwise pay for two reads).
    bool kaleidoscope = foobar == 1;
    vec2 at = suv;
    if (kaleidoscope) {
        float aspect = size.x / size.y;
        vec2 p = (suv - 0.5) * vec2(aspect, 1.0);
        float r = length(p);
        float segment = 1.04719755;
        float a = r > 1e-5 ? atan(p.y, p.x) + t * 0.1 : 0.0;
        a = abs(mod(a, segment) - 0.5 * segment);
        vec2 k = vec2(cos(a), sin(a)) * r / vec2(aspect, 1.0) + 0.5;
        at = clamp(k, 0.0, 1.0);
    }
    vec3 trails = texture(statetex, at).rgb;
    vec3 col = kaleidoscope ? max(base, trails * 0.9) : mix(base, trails, 0.5);

    // Flash: a lift in the hue of the bin, strongest towards the middle.
    vec2 d = uv - 0.5;
    float vignette = 1.0 - 1.1 * dot(d, d);
    col *= 1.0 + 0.35 * flash;
    col += flash * 0.22 * hue(0.02 + clamp(fftCoef, 0.0, 511.0) / 96.0) * vignette;

    // Tape: bleed, scanlines, grain.
    float luma = dot(col, vec3(0.299, 0.587, 0.114));
    col = mix(col, vec3(luma) * vec3(1.08, 0.98, 0.86), 0.25 * vhs);
    col *= 1.0 - 0.2 * vhs * (0.5 + 0.5 * sin(gl_FragCoord.y * 3.14159265));
    col += (hash2(gl_FragCoord.xy + fract(t) * 113.0) - 0.5) * 0.07 * vhs;
    col += inBand * 0.06 * vhs;

    // Calm: cooler, softer.
    col = mix(col, vec3(luma) * vec3(0.85, 0.95, 1.1), 0.3 * calm);

    col *= max(vignette, 0.0) * max(brightness, 0.0);
    col = clamp(col, 0.0, 1.0);
    if (any(isnan(col))) col = vec3(0.0);
    fragColor = vec4(col, 1.0);
}
