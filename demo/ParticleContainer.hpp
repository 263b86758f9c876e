// Demo::ParticleContainer: a cloud of particles drawn as camera-facing sprites
// with one instanced draw call, under its own model, view and projection and
// its own clock. The scene owns one per point cloud by value: built with the
// GL context current, filled and streamed once, then updated and drawn every
// frame; destroyed through its own type (Renderable has no virtual destructor).
#pragma once

#include "Particle.hpp"
#include "core/DataRoot.hpp"
#include "core/Renderable.hpp"
#include "gfx/BufferObject.hpp"
#include "gfx/ShaderProgram.hpp"
#include "gfx/Texture.hpp"

#include <glm/mat4x4.hpp>

#include <cstddef>
#include <vector>

namespace Demo {

class ParticleContainer : public Tarnvel::Renderable {
public:
    // The sprite texture is the scene's; it is kept, not owned, and the scene
    // binds it to unit 1 itself before drawing.
    // The particle shaders, read below dataRoot.
    static constexpr const char* fragmentShader = "shaders/particle.fs";
    static constexpr const char* vertexShader = "shaders/particle.vs";

    explicit ParticleContainer(Tarnvel::Texture* sprite,
                               const Tarnvel::DataRoot& dataRoot = Tarnvel::DataRoot());
    ~ParticleContainer() = default;

    // Draws min(particles, particles last streamed) sprites: the instance
    // buffer never holds more than the last stream() put there.
    void draw() override;
    // Appends to the list; the GPU copy is stale until the next stream().
    virtual void addParticle(const Particle& particle);
    // Empties the list (the studio's reload of a cloud); stream() again after
    // filling it anew.
    void clearParticles() { particles.clear(); }
    std::size_t particleCount() const { return particles.size(); }
    virtual void setModel(const glm::mat4& matrix);
    virtual void setView(const glm::mat4& matrix);
    virtual void setProjection(const glm::mat4& matrix);
    // Uploads the whole list into fresh GL_STREAM_DRAW storage.
    virtual void stream();
    // Advances the clock by dt seconds and sets "iGlobalTime", "particleTex"
    // (unit 1) and "V" on the program.
    virtual void update(double dt);
    // Sets the clock to this many seconds; the next update() sends it on.
    void placeClock(double seconds) { time = seconds; }

    // For the uniforms the scene sets itself before draw().
    Tarnvel::ShaderProgram& shader() { return program; }

    ParticleContainer(const ParticleContainer&) = delete;
    ParticleContainer& operator=(const ParticleContainer&) = delete;

private:
    std::vector<Particle> particles;
    Tarnvel::Texture* texture;
    glm::mat4 model{1.0f};
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    double time = 0.0;
    Tarnvel::BufferObject quadBuffer;
    Tarnvel::BufferObject instanceBuffer;
    Tarnvel::ShaderProgram program;
    std::size_t streamedCount = 0;
};

} // namespace Demo
