#version 330

// One feedback step: the previous state ("iChannel1") is turned by
// "rotHiha" degrees and zoomed by "scalHiha" percent about the centre, fades
// and shifts hue, and the new picture ("iChannel0") is laid over it by
// maximum, so moving things leave trails that spin and stream outwards. The
// turn grows towards the middle and breathes with "iGlobalTime", which bends
// straight trails into swirls. 0 and 0 leave plain fading trails.
//
// Turn, zoom and fade are rates per 1/30 s, scaled by the time since the
// previous step, so trails last as long at 5 frames a second as at 60. That
// time comes from the state itself: every step writes the fraction of a
// second of "iGlobalTime" into alpha, and the next step reads it back.

uniform sampler2D iChannel0;
uniform sampler2D iChannel1;
uniform float iGlobalTime;
uniform vec2 iResolution;
uniform float rotHiha;
uniform float scalHiha;

out vec4 fragColor;

const float STEP = 1.0 / 30.0;
// What is left of a trail after one step of STEP: about 2 % after a second.
const float KEEP = 0.88;

// The state textures filter by nearest texel; a rotated lookup needs real
// interpolation or the trails turn into staircases.
vec3 bilinear(sampler2D s, vec2 uv, vec2 size)
{
    vec2 inside = step(vec2(0.0), uv) * step(uv, vec2(1.0));
    vec2 p = uv * size - 0.5;
    vec2 f = fract(p);
    ivec2 i = ivec2(floor(p));
    ivec2 hi = ivec2(size) - 1;
    vec3 c00 = texelFetch(s, clamp(i, ivec2(0), hi), 0).rgb;
    vec3 c10 = texelFetch(s, clamp(i + ivec2(1, 0), ivec2(0), hi), 0).rgb;
    vec3 c01 = texelFetch(s, clamp(i + ivec2(0, 1), ivec2(0), hi), 0).rgb;
    vec3 c11 = texelFetch(s, clamp(i + ivec2(1, 1), ivec2(0), hi), 0).rgb;
    return mix(mix(c00, c10, f.x), mix(c01, c11, f.x), f.y) * inside.x * inside.y;
}

void main()
{
    vec2 size = max(iResolution, vec2(1.0));
    vec2 uv = gl_FragCoord.xy / size;
    float aspect = size.x / size.y;

    float stamp = texelFetch(iChannel1, ivec2(0), 0).a;
    float steps = clamp(fract(iGlobalTime - stamp), 0.004, 0.2) / STEP;

    vec2 p = (uv - 0.5) * vec2(aspect, 1.0);
    float r = length(p);
    float swirl = 1.0 + 0.8 * exp(-r * r * 6.0) * (0.75 + 0.25 * sin(iGlobalTime * 0.9));
    float angle = radians(clamp(rotHiha, -45.0, 45.0)) * swirl * steps;
    float zoom = pow(max(1.0 + clamp(scalHiha, -50.0, 50.0) * 0.01, 0.2), steps);
    mat2 back = mat2(cos(angle), -sin(angle), sin(angle), cos(angle));
    vec2 q = back * p / zoom;
    vec3 old = bilinear(iChannel1, q / vec2(aspect, 1.0) + 0.5, size);

    // Age: a small hue turn (red to green to blue) and a fade with a floor
    // subtracted, so 8-bit remainders die instead of lingering forever.
    old = mix(old, old.brg, clamp(0.035 * steps, 0.0, 0.5));
    old = max(old * pow(KEEP, steps) - vec3(1.5 / 255.0) * steps, vec3(0.0));

    vec3 fresh = texture(iChannel0, uv).rgb;
    fragColor = vec4(clamp(max(fresh, old), 0.0, 1.0), fract(iGlobalTime));
}
