#include "ParticleContainer.hpp"

#include "core/Logger.hpp"
#include "core/VertexArray.hpp"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

namespace Demo {

namespace {

// A unit square centred on the origin in the z = 0 plane, as a triangle strip.
const GLfloat quad[4 * 3] = {
    -0.5f, -0.5f, 0.0f,
     0.5f, -0.5f, 0.0f,
    -0.5f,  0.5f, 0.0f,
     0.5f,  0.5f, 0.0f,
};

static_assert(sizeof quad == 48);

} // namespace

ParticleContainer::ParticleContainer(Tarnvel::Texture* sprite, const Tarnvel::DataRoot& dataRoot)
    : texture(sprite)
    , quadBuffer(GL_ARRAY_BUFFER)
    , instanceBuffer(GL_ARRAY_BUFFER)
    , program(dataRoot.path(fragmentShader), dataRoot.path(vertexShader),
              Tarnvel::ShaderSource::File)
{
    quadBuffer.bind(GL_ARRAY_BUFFER);
    quadBuffer.setData(sizeof quad, quad, GL_STATIC_DRAW);
}

void ParticleContainer::draw()
{
    // A program that did not link is never current: drawing would splat
    // with whichever program is.
    if (!program.linked()) {
        return;
    }
    program.use();
    Tarnvel::VertexArray& vertexArray = Tarnvel::VertexArray::instance();
    vertexArray.enableAttribute(0);
    quadBuffer.bind(GL_ARRAY_BUFFER);
    vertexArray.attributePointer(0, 3, GL_FLOAT, false, 0, 0);
    vertexArray.enableAttribute(1);
    instanceBuffer.bind(GL_ARRAY_BUFFER);
    vertexArray.attributePointer(1, 3, GL_FLOAT, false, 0, 0);
    vertexArray.attributeDivisor(0, 0);
    vertexArray.attributeDivisor(1, 1);

    program.setUniformMatrix4fv("M", 1, false, glm::value_ptr(model));
    program.setUniformMatrix4fv("V", 1, false, glm::value_ptr(view));
    program.setUniformMatrix4fv("P", 1, false, glm::value_ptr(projection));

    // Particles added since the last stream() are not in the buffer yet;
    // reading past its end would be undefined, so they wait for the next one.
    const std::size_t instances = std::min(particles.size(), streamedCount);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(instances));

    // Other drawables share the one vertex array and expect no instancing.
    vertexArray.attributeDivisor(0, 0);
    vertexArray.attributeDivisor(1, 0);
    vertexArray.disableAttribute(0);
    vertexArray.disableAttribute(1);
}

void ParticleContainer::addParticle(const Particle& particle)
{
    particles.push_back(particle);
}

void ParticleContainer::setModel(const glm::mat4& matrix)
{
    model = matrix;
}

void ParticleContainer::setView(const glm::mat4& matrix)
{
    view = matrix;
}

void ParticleContainer::setProjection(const glm::mat4& matrix)
{
    projection = matrix;
}

void ParticleContainer::stream()
{
    Tarnvel::Logger::instance().debug("Streaming..");
    instanceBuffer.bind(GL_ARRAY_BUFFER);
    instanceBuffer.setData(static_cast<GLsizeiptr>(particles.size() * sizeof(Particle)),
                           particles.data(), GL_STREAM_DRAW);
    streamedCount = particles.size();
}

void ParticleContainer::update(double dt)
{
    time += dt;
    program.use();
    program.setUniform1f("iGlobalTime", static_cast<float>(time));
    program.setUniform1i("particleTex", 1);
    program.setUniformMatrix4fv("V", 1, false, glm::value_ptr(view));
}

} // namespace Demo
