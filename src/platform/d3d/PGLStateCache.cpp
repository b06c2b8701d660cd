#include "platform/d3d/PGLStateCache.h"

#include "platform/d3d/PDevice9.h"

#include <cstring>

namespace {

const GLenum kCapNames[CPGLStateCache::kCapCount] = {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST};
const GLenum kSamplerNames[4] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_MIN_FILTER};

int SamplerSlot(GLenum name)
{
    for (int i = 0; i < 4; ++i)
        if (kSamplerNames[i] == name)
            return i;
    return -1;
}

} // namespace

void CPGLUniformShadow::Forget()
{
    for (auto& value : m_values)
        value.clear();
}

CPGLStateCache::CPGLStateCache() { Invalidate(); }

void CPGLStateCache::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    Invalidate();
}

void CPGLStateCache::Invalidate()
{
    for (int& cap : m_caps)
        cap = -1;
    m_depthFunc = m_blendSource = m_blendDest = m_blendEquation = m_frontFace = m_polygonMode = kUnknown;
    m_depthMask = -1;
    m_colorMask = kUnknown;
    for (GLint& v : m_viewport)
        v = -1;
    m_unpackRowLength = -1;
    m_drawFramebuffer = m_readFramebuffer = m_program = m_vertexArray = kUnknown;
    m_arrayBuffer = m_elementBuffer = m_copyBuffer = kUnknown;
    m_activeUnit = -1;
    for (int unit = 0; unit < kUnits; ++unit) {
        m_textures[unit] = m_samplers[unit] = kUnknown;
        for (GLint& value : m_samplerValues[unit])
            value = -1;
    }
    for (SPAttribute& attribute : m_attributes)
        attribute = SPAttribute();
}

void CPGLStateCache::Note(const char* name, std::initializer_list<double> args)
{
    ++m_stats.calls;
    if (m_log)
        m_log->push_back(CPDevice9::FormatCall(name, args));
}

// ---- fixed-function states ------------------------------------------------------------------

void CPGLStateCache::Enable(EPCap cap, bool on)
{
    if (Skip(m_caps[cap] == int(on)))
        return;
    m_caps[cap] = int(on);
    if (on)
        glEnable(kCapNames[cap]);
    else
        glDisable(kCapNames[cap]);
    Note(on ? "glEnable" : "glDisable", {double(kCapNames[cap])});
}

void CPGLStateCache::DepthFunc(GLenum func)
{
    if (Skip(m_depthFunc == func))
        return;
    m_depthFunc = func;
    glDepthFunc(func);
    Note("glDepthFunc", {double(func)});
}

void CPGLStateCache::DepthMask(bool write)
{
    if (Skip(m_depthMask == int(write)))
        return;
    m_depthMask = int(write);
    glDepthMask(write ? GL_TRUE : GL_FALSE);
    Note("glDepthMask", {double(write)});
}

void CPGLStateCache::BlendFunc(GLenum source, GLenum dest)
{
    if (Skip(m_blendSource == source && m_blendDest == dest))
        return;
    m_blendSource = source;
    m_blendDest = dest;
    glBlendFunc(source, dest);
    Note("glBlendFunc", {double(source), double(dest)});
}

void CPGLStateCache::BlendEquation(GLenum equation)
{
    if (Skip(m_blendEquation == equation))
        return;
    m_blendEquation = equation;
    glBlendEquation(equation);
    Note("glBlendEquation", {double(equation)});
}

void CPGLStateCache::FrontFace(GLenum face)
{
    if (Skip(m_frontFace == face))
        return;
    m_frontFace = face;
    glFrontFace(face);
    Note("glFrontFace", {double(face)});
}

void CPGLStateCache::ColorMask(unsigned mask)
{
    if (Skip(m_colorMask == mask))
        return;
    m_colorMask = mask;
    glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                mask & 8 ? GL_TRUE : GL_FALSE);
    Note("glColorMask", {double(mask)});
}

void CPGLStateCache::PolygonMode(GLenum mode)
{
    if (Skip(m_polygonMode == mode))
        return;
    m_polygonMode = mode;
    glPolygonMode(GL_FRONT_AND_BACK, mode);
    Note("glPolygonMode", {double(mode)});
}

void CPGLStateCache::Viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (Skip(m_viewport[0] == x && m_viewport[1] == y && m_viewport[2] == width && m_viewport[3] == height))
        return;
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
    glViewport(x, y, width, height);
    Note("glViewport", {double(x), double(y), double(width), double(height)});
}

void CPGLStateCache::UnpackRowLength(GLint pixels)
{
    if (Skip(m_unpackRowLength == pixels))
        return;
    m_unpackRowLength = pixels;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels);
    Note("glPixelStorei", {double(GL_UNPACK_ROW_LENGTH), double(pixels)});
}

// ---- bindings -------------------------------------------------------------------------------

void CPGLStateCache::BindFramebuffer(GLenum target, GLuint framebuffer)
{
    const bool draw = target != GL_READ_FRAMEBUFFER;
    const bool read = target != GL_DRAW_FRAMEBUFFER;
    if (Skip((!draw || m_drawFramebuffer == framebuffer) && (!read || m_readFramebuffer == framebuffer)))
        return;
    if (draw)
        m_drawFramebuffer = framebuffer;
    if (read)
        m_readFramebuffer = framebuffer;
    glBindFramebuffer(target, framebuffer);
    Note("glBindFramebuffer", {double(target), double(framebuffer)});
}

void CPGLStateCache::UseProgram(GLuint program)
{
    if (Skip(m_program == program))
        return;
    m_program = program;
    glUseProgram(program);
    Note("glUseProgram", {double(program)});
}

void CPGLStateCache::BindVertexArray(GLuint vertexArray)
{
    if (Skip(m_vertexArray == vertexArray))
        return;
    m_vertexArray = vertexArray;
    m_elementBuffer = kUnknown;                  // the element binding belongs to the array
    for (SPAttribute& attribute : m_attributes)
        attribute = SPAttribute();
    glBindVertexArray(vertexArray);
    Note("glBindVertexArray", {double(vertexArray)});
}

void CPGLStateCache::BindBuffer(GLenum target, GLuint buffer)
{
    GLuint* slot = target == GL_ARRAY_BUFFER           ? &m_arrayBuffer
                   : target == GL_ELEMENT_ARRAY_BUFFER ? &m_elementBuffer
                                                       : &m_copyBuffer;
    if (Skip(*slot == buffer))
        return;
    *slot = buffer;
    glBindBuffer(target, buffer);
    Note("glBindBuffer", {double(target), double(buffer)});
}

void CPGLStateCache::ActiveTexture(int unit)
{
    if (Skip(m_activeUnit == unit))
        return;
    m_activeUnit = unit;
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    Note("glActiveTexture", {double(unit)});
}

void CPGLStateCache::BindTexture(int unit, GLuint texture)
{
    if (Skip(m_textures[unit] == texture))
        return;
    ActiveTexture(unit);
    m_textures[unit] = texture;
    glBindTexture(GL_TEXTURE_2D, texture);
    Note("glBindTexture", {double(unit), double(texture)});
}

void CPGLStateCache::BindSampler(int unit, GLuint sampler)
{
    if (Skip(m_samplers[unit] == sampler))
        return;
    m_samplers[unit] = sampler;
    glBindSampler(GLuint(unit), sampler);
    Note("glBindSampler", {double(unit), double(sampler)});
}

void CPGLStateCache::SamplerParameter(int unit, GLuint sampler, GLenum name, GLint value)
{
    const int slot = SamplerSlot(name);
    if (slot < 0 || Skip(m_samplerValues[unit][slot] == value))
        return;
    m_samplerValues[unit][slot] = value;
    glSamplerParameteri(sampler, name, value);
    Note("glSamplerParameteri", {double(unit), double(name), double(value)});
}

void CPGLStateCache::AttributePointer(GLuint index, GLint size, GLenum type, bool normalized, GLsizei stride,
                                      uintptr_t offset)
{
    SPAttribute& a = m_attributes[index];
    if (!Skip(a.enabled == 1)) {
        a.enabled = 1;
        a.constantKnown = false;
        glEnableVertexAttribArray(index);
        Note("glEnableVertexAttribArray", {double(index)});
    }
    if (Skip(m_arrayBuffer != kUnknown && a.buffer == m_arrayBuffer && a.size == size && a.type == type && a.normalized == normalized &&
             a.stride == stride && a.offset == offset))
        return;
    a.buffer = m_arrayBuffer;
    a.size = size;
    a.type = type;
    a.normalized = normalized;
    a.stride = stride;
    a.offset = offset;
    glVertexAttribPointer(index, size, type, normalized ? GL_TRUE : GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
    Note("glVertexAttribPointer", {double(index), double(size), double(stride), double(offset)});
}

void CPGLStateCache::AttributeConstant(GLuint index, float x, float y, float z, float w)
{
    SPAttribute& a = m_attributes[index];
    if (!Skip(a.enabled == 0)) {
        a.enabled = 0;
        glDisableVertexAttribArray(index);
        Note("glDisableVertexAttribArray", {double(index)});
    }
    const float value[4] = {x, y, z, w};
    if (Skip(a.constantKnown && std::memcmp(a.constant, value, sizeof(value)) == 0))
        return;
    std::memcpy(a.constant, value, sizeof(value));
    a.constantKnown = true;
    glVertexAttrib4f(index, x, y, z, w);
    Note("glVertexAttrib4f", {double(index)});
}

bool CPGLStateCache::SendUniform(CPGLUniformShadow& shadow, size_t slot, GLint location, const void* data,
                                 size_t size)
{
    if (location < 0)
        return false;
    std::vector<uint8_t>& held = shadow.m_values[slot];
    if (Skip(held.size() == size && std::memcmp(held.data(), data, size) == 0))
        return false;
    held.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    Note("glUniform", {double(location)});
    return true;
}

// ---- uploads and draws ----------------------------------------------------------------------

void CPGLStateCache::BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    glBufferData(target, size, data, usage);
    if (data)
        m_stats.uploadedBytes += uint64_t(size);
    Note("glBufferData", {double(target), double(size), data ? 1.0 : 0.0});
}

void CPGLStateCache::BufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    glBufferSubData(target, offset, size, data);
    m_stats.uploadedBytes += uint64_t(size);
    Note("glBufferSubData", {double(target), double(offset), double(size)});
}

void CPGLStateCache::OrphanBuffer(GLenum target, GLsizeiptr size)
{
    if (glMapBufferRange(target, 0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT))
        glUnmapBuffer(target);
    Note("glMapBufferRange+glUnmapBuffer", {double(target), double(size)});
}

void CPGLStateCache::TexImage2D(GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLenum layout,
                                GLenum type, const void* data, size_t bytes)
{
    glTexImage2D(GL_TEXTURE_2D, level, internalFormat, width, height, 0, layout, type, data);
    if (data)
        m_stats.uploadedBytes += bytes;
    Note("glTexImage2D", {double(level), double(width), double(height), data ? 1.0 : 0.0});
}

void CPGLStateCache::TexSubImage2D(GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum layout,
                                   GLenum type, const void* data, size_t bytes)
{
    glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, layout, type, data);
    m_stats.uploadedBytes += bytes;
    Note("glTexSubImage2D", {double(level), double(x), double(y), double(width), double(height)});
}

void CPGLStateCache::DrawArrays(GLenum mode, GLint first, GLsizei count)
{
    glDrawArrays(mode, first, count);
    ++m_stats.draws;
    Note("glDrawArrays", {double(mode), double(first), double(count)});
}

void CPGLStateCache::DrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, uintptr_t offset,
                                            GLint baseVertex, GLuint largestIndex)
{
    glDrawRangeElementsBaseVertex(mode, 0, largestIndex, count, type, reinterpret_cast<const void*>(offset),
                                  baseVertex);
    ++m_stats.draws;
    Note("glDrawElementsBaseVertex", {double(mode), double(count), double(offset), double(baseVertex)});
}

// ---- deleted names --------------------------------------------------------------------------

void CPGLStateCache::ForgetBuffer(GLuint buffer)
{
    for (GLuint* slot : {&m_arrayBuffer, &m_elementBuffer, &m_copyBuffer})
        if (*slot == buffer)
            *slot = kUnknown;
    for (SPAttribute& attribute : m_attributes)
        if (attribute.buffer == buffer)
            attribute.buffer = kUnknown;
}

void CPGLStateCache::ForgetTexture(GLuint texture)
{
    for (GLuint& slot : m_textures)
        if (slot == texture)
            slot = kUnknown;
}

void CPGLStateCache::ForgetProgram(GLuint program)
{
    if (m_program == program)
        m_program = kUnknown;
}

void CPGLStateCache::ForgetFramebuffer(GLuint framebuffer)
{
    if (m_drawFramebuffer == framebuffer)
        m_drawFramebuffer = kUnknown;
    if (m_readFramebuffer == framebuffer)
        m_readFramebuffer = kUnknown;
}
