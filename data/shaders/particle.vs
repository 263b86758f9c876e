#version 330

// One sprite per particle. Attribute 0 is a corner of the unit quad (one per
// vertex), attribute 1 the particle's position (one per instance). The corner
// is added in view space, so every sprite faces the camera.
layout(location = 0) in vec3 corner;
layout(location = 1) in vec3 position;

uniform mat4 M;
uniform mat4 V;
uniform mat4 P;
uniform float iGlobalTime;
// Barrel lens distortion; 0 leaves the picture as the projection made it.
uniform float fisheye;

out vec2 spriteUv;

// Edge of a sprite in world units: the clouds span some 50 units, so this is
// a few pixels across seen from 100 units and grows as the camera comes near.
const float spriteSize = 0.4;

void main()
{
    vec4 centre = V * M * vec4(position, 1.0);
    // A slow shimmer, out of step from particle to particle, keeps a still
    // cloud alive; it changes the size only, never where a sprite sits.
    float phase = dot(position, vec3(12.9898, 78.233, 37.719));
    float size = spriteSize * (1.0 + 0.15 * sin(1.7 * iGlobalTime + phase));
    vec4 clip = P * (centre + vec4(corner.xy * size, 0.0, 0.0));

    // Push the picture outwards with the square of the distance from its
    // centre. The guard keeps vertices behind the eye finite; GL clips them.
    vec2 ndc = clip.xy / max(abs(clip.w), 1e-6);
    clip.xy *= 1.0 + fisheye * dot(ndc, ndc);

    gl_Position = clip;
    spriteUv = corner.xy + 0.5;
}
