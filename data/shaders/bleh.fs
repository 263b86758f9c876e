#version 330

// Bloom of the particle layer: a round blur of radius "sigma" (texture units
// across the width; the height is scaled so the blur stays round) laid over
// the sharp image, plus a dim drifting haze of strength "addconst" so a frame
// with few particles still has a sky. The particles are white; the glow takes
// a colour that wanders slowly between rose, violet and ice blue with
// "iGlobalTime", so the white cores sit in coloured halos.

uniform sampler2D tex;
uniform float sigma;
uniform float addconst;
uniform float iGlobalTime;

out vec4 fragColor;

// Vogel disc of 12 taps: tap i sits at radius sqrt((i + 0.5) / 12) and angle
// i times the golden angle, weighted exp(-2.5 r^2). Worked out here once, so a
// pixel turns the whole disc with one sine and cosine instead of 12 of each.
const int TAPS = 12;
const vec2 DISC[TAPS] = vec2[](
    vec2(0.20412415, 0.00000000),
    vec2(-0.26069927, 0.23882188),
    vec2(0.03990420, -0.45468779),
    vec2(0.32859454, 0.42859339),
    vec2(-0.60301140, -0.10666423),
    vec2(0.57122504, -0.36336661),
    vec2(-0.19106360, 0.71074705),
    vec2(-0.36437900, -0.70158959),
    vec2(0.79055667, 0.28871003),
    vec2(-0.82244249, 0.33949230),
    vec2(0.39647163, -0.84723683),
    vec2(0.29298244, 0.93407421));
const float WEIGHT[TAPS] = float[](
    0.90107511,
    0.73161563,
    0.59402532,
    0.48231075,
    0.39160563,
    0.31795884,
    0.25816234,
    0.20961139,
    0.17019110,
    0.13818434,
    0.11219689,
    0.09109673);
const float TOTAL = 4.39803407;

void main()
{
    vec2 size = max(vec2(textureSize(tex, 0)), vec2(1.0));
    vec2 uv = gl_FragCoord.xy / size;
    vec2 p = uv - 0.5;
    vec3 sharp = texture(tex, uv).rgb;

    // Vogel disc, turned per pixel and per frame: banding becomes fine grain
    // that the directional blur after this pass smooths out.
    float radius = clamp(sigma, 0.0, 0.2);
    vec2 scale = vec2(radius, radius * size.x / size.y);
    float turn = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))))
                 * 6.2831853 + iGlobalTime * 1.7;
    mat2 spin = mat2(cos(turn), sin(turn), -sin(turn), cos(turn));
    vec3 glow = vec3(0.0);
    for (int i = 0; i < TAPS; ++i) {
        glow += WEIGHT[i] * texture(tex, uv + spin * DISC[i] * scale).rgb;
    }
    glow /= TOTAL;

    // A slow two-colour haze, darker towards the corners.
    float drift = 0.5 + 0.5 * sin(p.x * 3.1 + p.y * 2.3 + iGlobalTime * 0.21);
    vec3 haze = mix(vec3(0.05, 0.02, 0.12), vec3(0.01, 0.07, 0.14), drift);
    haze *= 1.0 - 1.4 * dot(p, p);

    float wander = 0.5 + 0.5 * sin(iGlobalTime * 0.13 + p.x * 1.7 - p.y * 0.9);
    vec3 tint = mix(vec3(1.0, 0.5, 0.78), vec3(0.45, 0.75, 1.0), wander);

    vec3 col = sharp * 0.8 + glow * 1.2 * tint + max(addconst, 0.0) * haze;
    fragColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}
