// The GL calls libGLU makes are defined here and exported from the test
// program, so they win over libGL's for libGLU's calls.
#include "tests/webgl/glu_recorder.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

namespace
{

std::vector<float> strip;  // the current primitive's corners
std::vector<float> *triangles;
std::vector<unsigned> *primitive_modes;
GLenum mode;
float normal[3], texcoord[2];

std::vector<glu_level> *levels;
GLsizei proxy_width, proxy_height;

void corner(std::vector<float> &out, size_t i)
{
    out.insert(out.end(), strip.begin() + i * 8, strip.begin() + i * 8 + 8);
}

// Triangles as OpenGL forms them from each kind of primitive.  A quad
// strip's quad (a, b, d, c) from strip corners a b c d is drawn as
// (a, b, d) and (c, a, d), as Mesa rasterises it (test_webgl_mesa).
void end_primitive()
{
    size_t n = strip.size() / 8;
    std::vector<float> &out = *triangles;
    if (mode == GL_TRIANGLES) {
        for (size_t i = 0; i + 2 < n; i += 3)
            for (size_t k = 0; k < 3; k++)
                corner(out, i + k);
    } else if (mode == GL_TRIANGLE_FAN) {
        for (size_t i = 1; i + 1 < n; i++) {
            corner(out, 0);
            corner(out, i);
            corner(out, i + 1);
        }
    } else if (mode == GL_TRIANGLE_STRIP) {
        for (size_t i = 0; i + 2 < n; i++) {
            corner(out, i);
            corner(out, i % 2 ? i + 2 : i + 1);
            corner(out, i % 2 ? i + 1 : i + 2);
        }
    } else if (mode == GL_QUAD_STRIP) {
        for (size_t i = 0; i + 3 < n; i += 2) {
            size_t a = i, b = i + 1, c = i + 2, d = i + 3;
            for (size_t k : {a, b, d, c, a, d})
                corner(out, k);
        }
    }
}

}  // namespace

extern "C" {

void glBegin(GLenum m)
{
    mode = m;
    strip.clear();
    if (primitive_modes)
        primitive_modes->push_back(m);
}

void glEnd()
{
    if (triangles)
        end_primitive();
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    normal[0] = x;
    normal[1] = y;
    normal[2] = z;
}

void glNormal3fv(const GLfloat *v)
{
    glNormal3f(v[0], v[1], v[2]);
}

void glTexCoord2f(GLfloat s, GLfloat t)
{
    texcoord[0] = s;
    texcoord[1] = t;
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    float v[8] = {x, y, z, normal[0], normal[1], normal[2], texcoord[0], texcoord[1]};
    strip.insert(strip.end(), v, v + 8);
}

void glVertex3fv(const GLfloat *v)
{
    glVertex3f(v[0], v[1], v[2]);
}

// What libGLU asks of the context while it builds mipmaps: a large maximum
// size, the initial pixel store, and proxy textures that always fit.
void glGetIntegerv(GLenum name, GLint *value)
{
    if (name == GL_MAX_TEXTURE_SIZE)
        *value = 4096;
    else if (name == GL_UNPACK_ALIGNMENT || name == GL_PACK_ALIGNMENT)
        *value = 4;
    else
        *value = 0;
}

const GLubyte *glGetString(GLenum name)
{
    return (const GLubyte *)(name == GL_VERSION ? "1.1" : "");
}

void glPixelStorei(GLenum, GLint) {}

void glGetTexLevelParameteriv(GLenum, GLint, GLenum name, GLint *value)
{
    *value = name == GL_TEXTURE_WIDTH ? proxy_width : name == GL_TEXTURE_HEIGHT ? proxy_height : 0;
}

void glTexImage2D(GLenum target, GLint level, GLint, GLsizei width, GLsizei height, GLint, GLenum,
                  GLenum, const void *pixels)
{
    if (target == GL_PROXY_TEXTURE_2D) {
        proxy_width = width;
        proxy_height = height;
        return;
    }
    if (levels && pixels) {
        const unsigned char *p = (const unsigned char *)pixels;
        levels->push_back(
            {level, width, height, std::vector<unsigned char>(p, p + (size_t)width * height * 4)});
    }
}

}  // extern "C"

std::vector<float> glu_sphere_triangles(double radius, int slices, int stacks, bool inside,
                                        bool textured, std::vector<unsigned> &modes)
{
    std::vector<float> out;
    triangles = &out;
    primitive_modes = &modes;
    normal[0] = normal[1] = normal[2] = 0;
    texcoord[0] = texcoord[1] = 0;
    GLUquadric *q = gluNewQuadric();
    gluQuadricOrientation(q, inside ? GLU_INSIDE : GLU_OUTSIDE);
    gluQuadricTexture(q, textured ? GL_TRUE : GL_FALSE);
    gluSphere(q, radius, slices, stacks);
    gluDeleteQuadric(q);
    triangles = nullptr;
    primitive_modes = nullptr;
    return out;
}

std::vector<glu_level> glu_mipmaps(int width, int height, const unsigned char *rgba)
{
    std::vector<glu_level> out;
    levels = &out;
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    levels = nullptr;
    return out;
}
