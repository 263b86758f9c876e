#version 330

// Mixes the new picture ("iChannel0") with the previous feedback state
// ("iChannel1") by up to "wmax": 0 shows the new picture alone, near 1
// freezes the old one and lets the new one seep in. "wmax" is the share kept
// over 1/30 s; the time since the previous frame comes from the state's
// alpha, where the dynamics pass stamps the fraction of a second of
// "iGlobalTime", so a held mix fades as fast at any frame rate. Where the new
// picture is clearly brighter it breaks through sooner, so bright new things
// lead a transition. A one-level dither stops 8-bit steps from settling into
// bands when the mix holds for long.

uniform sampler2D iChannel0;
uniform sampler2D iChannel1;
uniform float wmax;
uniform float iGlobalTime;

out vec4 fragColor;

const float STEP = 1.0 / 30.0;

float luma(vec3 c)
{
    return dot(c, vec3(0.299, 0.587, 0.114));
}

void main()
{
    vec2 size = max(vec2(textureSize(iChannel0, 0)), vec2(1.0));
    vec2 uv = gl_FragCoord.xy / size;
    vec3 fresh = texture(iChannel0, uv).rgb;
    vec4 old = texture(iChannel1, uv);

    float stamp = texelFetch(iChannel1, ivec2(0), 0).a;
    float steps = clamp(fract(iGlobalTime - stamp), 0.004, 0.2) / STEP;
    float w = pow(clamp(wmax, 0.0, 0.985), steps);
    w *= 1.0 - 0.6 * smoothstep(0.05, 0.5, luma(fresh) - luma(old.rgb));

    float n = fract(sin(dot(gl_FragCoord.xy + fract(iGlobalTime * 7.13) * 97.0, vec2(12.9898, 78.233))) * 43758.5453);
    vec3 col = mix(fresh, old.rgb, w) + (n - 0.5) / 255.0 * w;
    fragColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}
