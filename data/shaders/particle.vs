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
// Radius of the sprite's visible disc, in sprite widths.
const float VISIBLE = 0.51;

void main()
{
    vec4 centre = V * M * vec4(position, 1.0);
    // A slow shimmer, out of step from particle to particle, keeps a still
    // cloud alive; it changes the size only, never where a sprite sits.
    float phase = dot(position, vec3(12.9898, 78.233, 37.719));
    float size = spriteSize * (1.0 + 0.15 * sin(1.7 * iGlobalTime + phase));
    // One triangle per sprite instead of the quad's two: the fourth corner
    // is laid onto the second, so the strip's second triangle has no area
    // and the rasteriser drops it at once. The first grows into the right
    // triangle whose inscribed circle is the sprite's visible disc (the
    // sprite image is transparent beyond 0.51 of its width from the centre,
    // bilinear reach included); the corner lost past its long side is
    // transparent too. The texture coordinate keeps the quad's scale, so
    // every covered pixel samples the sprite exactly where the quad did.
    vec2 spread = corner.x > 0.0 && corner.y > 0.0 ? vec2(1.0, 0.0) : corner.xy + 0.5;
    vec2 local = vec2(-VISIBLE) + spread * (VISIBLE * 3.41421356);
    vec4 clip = P * (centre + vec4(local * size, 0.0, 0.0));

    // Push the picture outwards with the square of the distance from its
    // centre. The guard keeps vertices behind the eye finite; GL clips them.
    vec2 ndc = clip.xy / max(abs(clip.w), 1e-6);
    clip.xy *= 1.0 + fisheye * dot(ndc, ndc);

    gl_Position = clip;
    spriteUv = local + 0.5;
}
