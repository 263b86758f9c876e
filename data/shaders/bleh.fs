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

const int TAPS = 12;
const float GOLDEN_ANGLE = 2.39996323;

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
    vec3 glow = vec3(0.0);
    float total = 0.0;
    for (int i = 0; i < TAPS; ++i) {
        float r = sqrt((float(i) + 0.5) / float(TAPS));
        float a = float(i) * GOLDEN_ANGLE + turn;
        float w = exp(-2.5 * r * r);
        glow += w * texture(tex, uv + vec2(cos(a), sin(a)) * r * scale).rgb;
        total += w;
    }
    glow /= total;

    // A slow two-colour haze, darker towards the corners.
    float drift = 0.5 + 0.5 * sin(p.x * 3.1 + p.y * 2.3 + iGlobalTime * 0.21);
    vec3 haze = mix(vec3(0.05, 0.02, 0.12), vec3(0.01, 0.07, 0.14), drift);
    haze *= 1.0 - 1.4 * dot(p, p);

    float wander = 0.5 + 0.5 * sin(iGlobalTime * 0.13 + p.x * 1.7 - p.y * 0.9);
    vec3 tint = mix(vec3(1.0, 0.5, 0.78), vec3(0.45, 0.75, 1.0), wander);

    vec3 col = sharp * 0.8 + glow * 1.2 * tint + max(addconst, 0.0) * haze;
    fragColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}
