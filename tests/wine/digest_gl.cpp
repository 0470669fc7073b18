// The GL and GLU stand-ins of the numbers digest (digest_gl.h).
//
// On Linux the functions take the library's names and the executable's own
// definitions are the ones the core's calls reach.  On Windows the core
// calls opengl32's functions through their import pointers
// (__imp__glRotatef@16 and so on): the stand-ins get names of their own and
// this file defines those import pointers, so the linker takes no member of
// opengl32's import library for them.  GLU's functions are called directly
// on both.
#include "tests/wine/digest_gl.h"

#include <cstring>
#include <initializer_list>

#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glu.h>

std::uint64_t gl_calls_hash;
int gl_call_count;
double look_at[9];
float rotation_angles[MAX_ROTATIONS];
int rotation_count;

void reset_gl_digest()
{
    gl_calls_hash = 0xcbf29ce484222325ull;
    gl_call_count = 0;
    std::memset(look_at, 0, sizeof look_at);
    rotation_count = 0;
}

static void add(const void *data, std::size_t n)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    for (std::size_t i = 0; i < n; ++i) {
        gl_calls_hash ^= p[i];
        gl_calls_hash *= 0x100000001b3ull;
    }
}

// The name with its terminating zero, so that calls cannot run together.
static void call(const char *name)
{
    add(name, std::strlen(name) + 1);
    ++gl_call_count;
}

static void add_float(GLfloat f)
{
    add(&f, sizeof f);
}
static void add_double(GLdouble d)
{
    add(&d, sizeof d);
}
static void add_int(GLint i)
{
    add(&i, sizeof i);
}

// In the web build the core calls the page's GL layer, whose functions lie
// in a namespace of their own (src/display/webgl/gl11.h): the stand-ins are
// defined there.
#ifdef __EMSCRIPTEN__
namespace webgl
{
#endif

#ifdef _WIN32
#define GL_STAND_IN(name) stand_in_##name
#else
#define GL_STAND_IN(name) name
#endif

void APIENTRY GL_STAND_IN(glClearColor)(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
    call("glClearColor");
    add_float(r);
    add_float(g);
    add_float(b);
    add_float(a);
}

void APIENTRY GL_STAND_IN(glGenTextures)(GLsizei n, GLuint *textures)
{
    call("glGenTextures");
    add_int(n);
    for (GLsizei i = 0; i < n; ++i)
        textures[i] = static_cast<GLuint>(i + 1);
}

void APIENTRY GL_STAND_IN(glBindTexture)(GLenum target, GLuint texture)
{
    call("glBindTexture");
    add_int(static_cast<GLint>(target));
    add_int(static_cast<GLint>(texture));
}

void APIENTRY GL_STAND_IN(glClear)(GLbitfield mask)
{
    call("glClear");
    add_int(static_cast<GLint>(mask));
}

void APIENTRY GL_STAND_IN(glMatrixMode)(GLenum mode)
{
    call("glMatrixMode");
    add_int(static_cast<GLint>(mode));
}

void APIENTRY GL_STAND_IN(glLoadIdentity)()
{
    call("glLoadIdentity");
}

void APIENTRY GL_STAND_IN(glFrustum)(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n,
                                     GLdouble f)
{
    call("glFrustum");
    for (GLdouble d : {l, r, b, t, n, f})
        add_double(d);
}

void APIENTRY GL_STAND_IN(glScalef)(GLfloat x, GLfloat y, GLfloat z)
{
    call("glScalef");
    add_float(x);
    add_float(y);
    add_float(z);
}

void APIENTRY GL_STAND_IN(glEnable)(GLenum cap)
{
    call("glEnable");
    add_int(static_cast<GLint>(cap));
}

void APIENTRY GL_STAND_IN(glDisable)(GLenum cap)
{
    call("glDisable");
    add_int(static_cast<GLint>(cap));
}

void APIENTRY GL_STAND_IN(glBlendFunc)(GLenum source, GLenum destination)
{
    call("glBlendFunc");
    add_int(static_cast<GLint>(source));
    add_int(static_cast<GLint>(destination));
}

void APIENTRY GL_STAND_IN(glColor4f)(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    call("glColor4f");
    add_float(r);
    add_float(g);
    add_float(b);
    add_float(a);
}

void APIENTRY GL_STAND_IN(glPushMatrix)()
{
    call("glPushMatrix");
}

void APIENTRY GL_STAND_IN(glPopMatrix)()
{
    call("glPopMatrix");
}

void APIENTRY GL_STAND_IN(glRotatef)(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    call("glRotatef");
    add_float(angle);
    add_float(x);
    add_float(y);
    add_float(z);
    if (rotation_count < MAX_ROTATIONS)
        rotation_angles[rotation_count++] = angle;
}

void APIENTRY GL_STAND_IN(glBegin)(GLenum mode)
{
    call("glBegin");
    add_int(static_cast<GLint>(mode));
}

void APIENTRY GL_STAND_IN(glEnd)()
{
    call("glEnd");
}

void APIENTRY GL_STAND_IN(glTexCoord2fv)(const GLfloat *v)
{
    call("glTexCoord2fv");
    add(v, 2 * sizeof *v);
}

void APIENTRY GL_STAND_IN(glVertex3fv)(const GLfloat *v)
{
    call("glVertex3fv");
    add(v, 3 * sizeof *v);
}

static int quadric_object;

GLUquadric *APIENTRY gluNewQuadric()
{
    call("gluNewQuadric");
    return reinterpret_cast<GLUquadric *>(&quadric_object);
}

void APIENTRY gluQuadricOrientation(GLUquadric *, GLenum orientation)
{
    call("gluQuadricOrientation");
    add_int(static_cast<GLint>(orientation));
}

void APIENTRY gluQuadricTexture(GLUquadric *, GLboolean texture)
{
    call("gluQuadricTexture");
    add_int(texture);
}

GLint APIENTRY gluBuild2DMipmaps(GLenum target, GLint components, GLint width, GLint height,
                                 GLenum format, GLenum type, const void *data)
{
    call("gluBuild2DMipmaps");
    for (GLint i : {static_cast<GLint>(target), components, width, height,
                    static_cast<GLint>(format), static_cast<GLint>(type)})
        add_int(i);
    add(data, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    return 0;
}

void APIENTRY gluSphere(GLUquadric *, GLdouble radius, GLint slices, GLint stacks)
{
    call("gluSphere");
    add_double(radius);
    add_int(slices);
    add_int(stacks);
}

void APIENTRY gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy,
                        GLdouble cz, GLdouble ux, GLdouble uy, GLdouble uz)
{
    call("gluLookAt");
    const GLdouble arguments[9] = {ex, ey, ez, cx, cy, cz, ux, uy, uz};
    for (int i = 0; i < 9; ++i) {
        add_double(arguments[i]);
        look_at[i] = arguments[i];
    }
}

#ifdef __EMSCRIPTEN__
}  // namespace webgl
#endif

#ifdef _WIN32
// The import pointers: name@bytes of arguments, as stdcall decorates it.
#define GL_IMPORT(name, bytes)                                                                     \
    extern "C" void *import_##name __asm__("__imp__" #name "@" #bytes);                            \
    void *import_##name = reinterpret_cast<void *>(&stand_in_##name);
GL_IMPORT(glClearColor, 16)
GL_IMPORT(glGenTextures, 8)
GL_IMPORT(glBindTexture, 8)
GL_IMPORT(glClear, 4)
GL_IMPORT(glMatrixMode, 4)
GL_IMPORT(glLoadIdentity, 0)
GL_IMPORT(glFrustum, 48)
GL_IMPORT(glScalef, 12)
GL_IMPORT(glEnable, 4)
GL_IMPORT(glDisable, 4)
GL_IMPORT(glBlendFunc, 8)
GL_IMPORT(glColor4f, 16)
GL_IMPORT(glPushMatrix, 0)
GL_IMPORT(glPopMatrix, 0)
GL_IMPORT(glRotatef, 16)
GL_IMPORT(glBegin, 4)
GL_IMPORT(glEnd, 0)
GL_IMPORT(glTexCoord2fv, 4)
GL_IMPORT(glVertex3fv, 4)
#endif
