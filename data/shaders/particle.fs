#version 330

// A particle sprite: the sprite image (bound to the unit "particleTex" names)
// tinted by "colormask", which the scene sets per cloud.
in vec2 spriteUv;

uniform sampler2D particleTex;
uniform vec4 colormask;

out vec4 fragColor;

void main()
{
    fragColor = texture(particleTex, spriteUv) * colormask;
}
