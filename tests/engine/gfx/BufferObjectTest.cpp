/*
 * Checks the buffer wrapper and the shared vertex array against live GL state. Each test acts
 * through the wrappers, then reads binding points, buffer contents and attribute parameters back
 * with raw GL queries. SetUp calls ensureGlContext, so every query runs with a current context.
 * The vertex array comes from VertexArray::instance(), so attribute state set in one case stays
 * for later cases unless it is reset.
 */
#include "core/VertexArray.hpp"
#include "gfx/BufferObject.hpp"
#include "support/GlCallCounter.hpp"
#include "support/GlContext.hpp"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

using Tarnvel::BufferObject;
using Tarnvel::VertexArray;
using TestSupport::GlCallCounter;

namespace {

// GL reports names as signed integers, so the cast lets results compare directly with id().
GLuint bound(GLenum binding)
{
    GLint value = 0;
    glGetIntegerv(binding, &value);
    return static_cast<GLuint>(value);
}

GLint attribute(GLuint index, GLenum name)
{
    // Starts at -1, so a query that writes nothing cannot pass as a valid 0 or GL_FALSE.
    GLint value = -1;
    glGetVertexAttribiv(index, name, &value);
    return value;
}

class BufferObjectTest : public testing::Test {
protected:
    void SetUp() override { TestSupport::ensureGlContext(); }
};

} // namespace

TEST_F(BufferObjectTest, ConstructorBindsOnlyWhenGivenATarget)
{
    // Bound first, so the check below can tell that constructing with target 0 leaves the existing
    // GL_ARRAY_BUFFER binding untouched.
    BufferObject before(GL_ARRAY_BUFFER);

    BufferObject unbound(0);
    EXPECT_NE(unbound.id(), 0u);
    EXPECT_EQ(unbound.target(), 0u);
    EXPECT_EQ(bound(GL_ARRAY_BUFFER_BINDING), before.id());

    BufferObject array(GL_ARRAY_BUFFER);
    EXPECT_EQ(array.target(), static_cast<GLenum>(GL_ARRAY_BUFFER));
    EXPECT_EQ(bound(GL_ARRAY_BUFFER_BINDING), array.id());
}

// Uploads follow the last bind, not the constructor's target, and every bind
// reaches GL.
TEST_F(BufferObjectTest, UploadsGoToTheLastBoundTarget)
{
    BufferObject buffer(GL_ARRAY_BUFFER);
    BufferObject other(GL_ARRAY_BUFFER);
    // Counting starts after both constructors, so the two binds below are the only calls counted;
    // a wrapper that skipped a repeated bind would give 1.
    GlCallCounter<__glewBindBuffer> bindBuffer;
    buffer.bind(GL_ELEMENT_ARRAY_BUFFER);
    buffer.bind(GL_ELEMENT_ARRAY_BUFFER);
    EXPECT_EQ(bindBuffer.count(), 2);
    EXPECT_EQ(buffer.target(), static_cast<GLenum>(GL_ELEMENT_ARRAY_BUFFER));

    const std::array<unsigned, 4> data = {1, 2, 3, 4};
    buffer.setData(sizeof data, data.data(), GL_STATIC_DRAW);
    const unsigned patch = 9;
    // The offset 2 * sizeof(unsigned) = 8 bytes lands on the third element: {1, 2, 3, 4} becomes
    // {1, 2, 9, 4}.
    buffer.setSubData(2 * sizeof(unsigned), sizeof patch, &patch);

    std::array<unsigned, 4> stored = {};
    // Read by name, without binding, so this check does not disturb the bindings checked below.
    glGetNamedBufferSubData(buffer.id(), 0, sizeof stored, stored.data());
    EXPECT_EQ(stored, (std::array<unsigned, 4>{1, 2, 9, 4}));
    GLint otherSize = -1;
    glGetNamedBufferParameteriv(other.id(), GL_BUFFER_SIZE, &otherSize);
    EXPECT_EQ(otherSize, 0);
    // GL_ARRAY_BUFFER still holds other, the last buffer bound there, because buffer moved to the
    // element target; other's zero size shows the uploads did not land in it.
    EXPECT_EQ(bound(GL_ARRAY_BUFFER_BINDING), other.id());
}

namespace {

struct AttributeCase {
    GLuint index;
    GLint size;
    GLenum type;
    bool normalized;
    GLsizei stride;
    std::size_t offset;
    GLuint divisor;
};

} // namespace

TEST_F(BufferObjectTest, AttributeOperationsLandInTheOneVertexArray)
{
    VertexArray& vertexArray = VertexArray::instance();
    BufferObject buffer(GL_ARRAY_BUFFER);
    // 256 bytes with no data, since attributes only record offsets; the largest case, offset 8
    // with stride 12, fits well inside.
    buffer.setData(256, nullptr, GL_STATIC_DRAW);

    const std::vector<AttributeCase> cases = {
        {0, 3, GL_FLOAT, false, 0, 0, 0},
        {1, 4, GL_FLOAT, false, 12, 8, 1},
        {2, 4, GL_UNSIGNED_BYTE, true, 16, 4, 3},
    };
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE("attribute " + std::to_string(c.index));
        vertexArray.enableAttribute(c.index);
        vertexArray.attributePointer(c.index, c.size, c.type, c.normalized, c.stride, c.offset);
        vertexArray.attributeDivisor(c.index, c.divisor);

        EXPECT_EQ(bound(GL_VERTEX_ARRAY_BINDING), vertexArray.name());
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_SIZE), c.size);
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_TYPE), static_cast<GLint>(c.type));
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), c.normalized ? 1 : 0);
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_STRIDE), c.stride);
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_DIVISOR), static_cast<GLint>(c.divisor));
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING),
                  static_cast<GLint>(buffer.id()));
        void* pointer = nullptr;
        glGetVertexAttribPointerv(c.index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        EXPECT_EQ(reinterpret_cast<std::size_t>(pointer), c.offset);

        // Disabling stops the reads but keeps the recorded pointer.
        vertexArray.disableAttribute(c.index);
        // The divisor goes back to 0, so later users of the single vertex array do not read these
        // indices per instance.
        vertexArray.attributeDivisor(c.index, 0);
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_FALSE);
        EXPECT_EQ(attribute(c.index, GL_VERTEX_ATTRIB_ARRAY_SIZE), c.size);
    }
}
