#version 330

// Pass-through for fullscreen passes: the quad is already in clip space.
layout(location = 0) in vec3 position;

void main()
{
    gl_Position = vec4(position, 1.0);
}
