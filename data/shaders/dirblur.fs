#version 330

// Streaks the bloomed particles along the direction away from the centre
// (five taps weighted "wa", "wb", "wc", "invx" x "invy" apart), then lays the
// pictures over them:
//   splashes  "logoSpecialFade" from 0 to 3 walks through them: A is full at
//             0.5, B at 1.5, C at 2.5, each fading out 0.3 either side; they
//             drift slightly with the value and the streaks lengthen while
//             one fades. From 3 to 4 the logo assembles from shifted slices,
//             whole at 4; above 4 the special fade is over.
//   logo      opacity "logoConst" (plus the slice assembly above)
//   title     opacity "titleConst", settling from a wide zoom as it fades in
//   credits   opacity "credConst", wiped in from the left
// "textOffx", "textOffy" move the logo, title and credits (screen units).
// The pictures are stored top row first, so v is flipped when sampling.

uniform sampler2D inputtex;
uniform sampler2D dirtexA;
uniform sampler2D dirtexB;
uniform sampler2D dirtexC;
uniform sampler2D zoLogo;
uniform sampler2D zoTitle;
uniform sampler2D zoCred;
uniform float invx;
uniform float invy;
uniform float wa;
uniform float wb;
uniform float wc;
uniform float logoConst;
uniform float titleConst;
uniform float credConst;
uniform float logoSpecialFade;
uniform float textOffx;
uniform float textOffy;

out vec4 fragColor;

// Screen position (0 at the bottom) to picture, transparent outside it.
vec4 picture(sampler2D image, vec2 uv)
{
    vec2 inside = step(vec2(0.0), uv) * step(uv, vec2(1.0));
    vec4 c = textureLod(image, vec2(clamp(uv.x, 0.0, 1.0), 1.0 - clamp(uv.y, 0.0, 1.0)), 0.0);
    return c * inside.x * inside.y;
}

float splashWeight(float v, float centre)
{
    return 1.0 - smoothstep(0.2, 0.5, abs(v - centre));
}

vec2 zoomAbout(vec2 uv, float amount)
{
    return (uv - 0.5) / max(amount, 0.01) + 0.5;
}

float hash11(float n)
{
    return fract(sin(n * 12.9898) * 43758.5453);
}

vec3 over(vec3 below, vec4 above, float opacity)
{
    return mix(below, above.rgb, clamp(above.a * opacity, 0.0, 1.0));
}

void main()
{
    vec2 size = max(vec2(textureSize(inputtex, 0)), vec2(1.0));
    vec2 uv = gl_FragCoord.xy / size;
    float v = logoSpecialFade;

    float wA = splashWeight(v, 0.5);
    float wB = splashWeight(v, 1.5);
    float wC = splashWeight(v, 2.5);
    // Peaks half-way through a splash's fade: the streaks stretch then.
    float fading = 4.0 * (wA * (1.0 - wA) + wB * (1.0 - wB) + wC * (1.0 - wC));

    vec2 fromCentre = (uv - 0.5) * vec2(size.x / size.y, 1.0);
    float len = length(fromCentre);
    vec2 dir = len > 1e-4 ? fromCentre / len : vec2(0.0);
    vec2 stepUv = dir * vec2(invx, invy) * (0.4 + 1.6 * len) * (1.0 + 6.0 * fading);

    vec3 s0 = texture(inputtex, uv).rgb;
    vec3 s1 = texture(inputtex, uv + stepUv).rgb + texture(inputtex, uv - stepUv).rgb;
    vec3 s2 = texture(inputtex, uv + 2.0 * stepUv).rgb + texture(inputtex, uv - 2.0 * stepUv).rgb;
    float wsum = max(wc + wb + wa, 1e-3);
    vec3 col = (wc * s0 + 0.5 * wb * s1 + 0.5 * wa * s2) / wsum;

    // Splashes light the layer rather than cover it: the particles stay
    // visible through the pictures' open parts and dim only under them. A
    // picture whose weight is 0 is not sampled at all (the tests on uniforms
    // are the same for every pixel, so this costs no divergence).
    if (wA > 0.0) {
        vec4 s = picture(dirtexA, zoomAbout(uv, 1.0 + 0.06 * (v - 0.5)));
        col = col * (1.0 - 0.55 * s.a * wA) + s.rgb * s.a * wA;
    }
    if (wB > 0.0) {
        vec4 s = picture(dirtexB, zoomAbout(uv, 1.0 + 0.06 * (v - 1.5)) + vec2(0.0, 0.03 * (v - 1.5)));
        col = col * (1.0 - 0.55 * s.a * wB) + s.rgb * s.a * wB;
    }
    if (wC > 0.0) {
        vec4 s = picture(dirtexC, zoomAbout(uv, 1.0 - 0.05 * (v - 2.5)) + vec2(0.04 * (v - 2.5), 0.0));
        col = col * (1.0 - 0.55 * s.a * wC) + s.rgb * s.a * wC;
    }

    vec2 offset = vec2(textOffx, textOffy);

    // The logo's special entrance: 24 horizontal slices slide in and meet.
    float special = (v > 3.0 && v <= 4.0) ? v - 3.0 : 0.0;
    float slice = floor((uv.y - offset.y) * 24.0);
    float slide = special > 0.0 ? (hash11(slice + 7.0) - 0.5) * 1.2 * (1.0 - special) * (1.0 - special) : 0.0;
    float logoAlpha = clamp(logoConst + smoothstep(0.0, 0.5, special), 0.0, 1.0);
    if (logoAlpha > 0.0) {
        col = over(col, picture(zoLogo, uv - offset - vec2(slide, 0.0)), logoAlpha);
    }

    float t = clamp(titleConst, 0.0, 1.0);
    if (t > 0.0) {
        col = over(col, picture(zoTitle, zoomAbout(uv - offset, mix(1.35, 1.0, sqrt(t)))), t);
    }

    float cr = clamp(credConst, 0.0, 1.0);
    if (cr > 0.0) {
        float wipe = smoothstep(uv.x - 0.15, uv.x, cr * 1.3 - 0.1);
        col = over(col, picture(zoCred, uv - offset), cr * wipe);
    }

    fragColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}
