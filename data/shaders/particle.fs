#version 330

// A particle sprite: the sprite image (bound to the unit "particleTex" names)
// tinted by "colormask", which the scene sets per cloud. The triangle that
// carries it reaches past the sprite (see particle.vs).
in vec2 spriteUv;

uniform sampler2D particleTex;
uniform vec4 colormask;

out vec4 fragColor;

void main()
{
    // Outside the visible disc the sprite is transparent: leaving before
    // the texture read and the blend saves both for most of the triangle.
    vec2 fromCentre = spriteUv - 0.5;
    if (dot(fromCentre, fromCentre) > 0.2601) discard;
    fragColor = texture(particleTex, spriteUv) * colormask;
}
