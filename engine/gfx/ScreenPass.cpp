#include "gfx/ScreenPass.hpp"

#include "core/VertexArray.hpp"

namespace Tarnvel {

namespace {

// Two counter-clockwise triangles covering clip space, sharing the diagonal
// from (1, -1) to (-1, 1).
const GLfloat quad[6 * 3] = {
    -1.0f, -1.0f, 0.0f,
     1.0f, -1.0f, 0.0f,
    -1.0f,  1.0f, 0.0f,
    -1.0f,  1.0f, 0.0f,
     1.0f, -1.0f, 0.0f,
     1.0f,  1.0f, 0.0f,
};

} // namespace

ScreenPass::ScreenPass(const std::string& fragmentPath, const DataRoot& dataRoot)
    : passProgram(fragmentPath, dataRoot.path(vertexShader), ShaderSource::File)
    , quadBuffer(GL_ARRAY_BUFFER)
{
    quadBuffer.bind(GL_ARRAY_BUFFER);
    quadBuffer.setData(sizeof quad, quad, GL_STATIC_DRAW);
}

void ScreenPass::draw()
{
    // Without its program the pass is left out: drawing would run whatever
    // program is current, the previous pass's, into this pass's target.
    if (!passProgram.linked()) {
        return;
    }
    passProgram.use();
    VertexArray& vertexArray = VertexArray::instance();
    vertexArray.enableAttribute(0);
    quadBuffer.bind(GL_ARRAY_BUFFER);
    vertexArray.attributePointer(0, 3, GL_FLOAT, false, 0, 0);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    vertexArray.disableAttribute(0);
}

} // namespace Tarnvel
