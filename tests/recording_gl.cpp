// The recording stand-in for GL and GLU.  Floats are written with 9
// significant digits and doubles with 17, so a line identifies the bits.
#include "tests/recording_gl.h"

#include <cstdarg>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glu.h>

std::vector<std::string> recorded_calls;
recorded_state gl_state;
std::vector<recorded_state> states_before;
bool quadric_fails;

static GLUquadric *the_quadric = reinterpret_cast<GLUquadric *>(&gl_state);

void reset_recording()
{
    recorded_calls.clear();
    states_before.clear();
    gl_state = recorded_state();
    gl_state.matrix_mode = GL_MODELVIEW;
    gl_state.blend_source = GL_ONE;
    gl_state.blend_destination = GL_ZERO;
    gl_state.colour[0] = gl_state.colour[1] = gl_state.colour[2] = gl_state.colour[3] = 1;
    gl_state.next_texture_name = 1;
    quadric_fails = false;
}

std::string format(const char *pattern, ...)
{
    char line[512];
    va_list args;
    va_start(args, pattern);
    vsnprintf(line, sizeof line, pattern, args);
    va_end(args);
    return line;
}

static void record(const std::string &line)
{
    recorded_calls.push_back(line);
    states_before.push_back(gl_state);
}

static void multiply(const std::string &op)
{
    if (gl_state.matrix_mode == GL_MODELVIEW)
        gl_state.modelview.push_back(op);
}

void APIENTRY glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
    record(format("glClearColor(%.9g, %.9g, %.9g, %.9g)", r, g, b, a));
}

void APIENTRY glGenTextures(GLsizei n, GLuint *names)
{
    record(format("glGenTextures(%d)", n));
    for (GLsizei i = 0; i < n; i++)
        names[i] = gl_state.next_texture_name++;
}

void APIENTRY glBindTexture(GLenum target, GLuint name)
{
    record(format("glBindTexture(0x%x, %u)", target, name));
    gl_state.bound_texture = name;
}

static bool *capability(GLenum cap)
{
    if (cap == GL_DEPTH_TEST)
        return &gl_state.depth_test;
    if (cap == GL_BLEND)
        return &gl_state.blend;
    if (cap == GL_TEXTURE_2D)
        return &gl_state.texture_2d;
    return nullptr;
}

void APIENTRY glEnable(GLenum cap)
{
    record(format("glEnable(0x%x)", cap));
    if (bool *on = capability(cap))
        *on = true;
}

void APIENTRY glDisable(GLenum cap)
{
    record(format("glDisable(0x%x)", cap));
    if (bool *on = capability(cap))
        *on = false;
}

void APIENTRY glClear(GLbitfield mask)
{
    record(format("glClear(0x%x)", mask));
}

void APIENTRY glMatrixMode(GLenum mode)
{
    record(format("glMatrixMode(0x%x)", mode));
    gl_state.matrix_mode = mode;
}

void APIENTRY glLoadIdentity()
{
    record("glLoadIdentity()");
    if (gl_state.matrix_mode == GL_MODELVIEW)
        gl_state.modelview.clear();
}

void APIENTRY glFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    record(format("glFrustum(%.17g, %.17g, %.17g, %.17g, %.17g, %.17g)", l, r, b, t, n, f));
}

void APIENTRY glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    std::string line = format("glScalef(%.9g, %.9g, %.9g)", x, y, z);
    record(line);
    multiply(line);
}

void APIENTRY glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    std::string line = format("glRotatef(%.9g, %.9g, %.9g, %.9g)", angle, x, y, z);
    record(line);
    multiply(line);
}

void APIENTRY glPushMatrix()
{
    record("glPushMatrix()");
    gl_state.saved.push_back(gl_state.modelview);
}

void APIENTRY glPopMatrix()
{
    record("glPopMatrix()");
    if (!gl_state.saved.empty()) {
        gl_state.modelview = gl_state.saved.back();
        gl_state.saved.pop_back();
    }
}

void APIENTRY glBlendFunc(GLenum source, GLenum destination)
{
    record(format("glBlendFunc(0x%x, 0x%x)", source, destination));
    gl_state.blend_source = source;
    gl_state.blend_destination = destination;
}

void APIENTRY glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    record(format("glColor4f(%.9g, %.9g, %.9g, %.9g)", r, g, b, a));
    gl_state.colour[0] = r;
    gl_state.colour[1] = g;
    gl_state.colour[2] = b;
    gl_state.colour[3] = a;
}

void APIENTRY glBegin(GLenum mode)
{
    record(format("glBegin(0x%x)", mode));
}

void APIENTRY glEnd()
{
    record("glEnd()");
}

void APIENTRY glTexCoord2fv(const GLfloat *v)
{
    record(format("glTexCoord2fv(%.9g, %.9g)", v[0], v[1]));
}

void APIENTRY glVertex3fv(const GLfloat *v)
{
    record(format("glVertex3fv(%.9g, %.9g, %.9g)", v[0], v[1], v[2]));
}

GLUquadric *APIENTRY gluNewQuadric()
{
    record("gluNewQuadric()");
    return quadric_fails ? nullptr : the_quadric;
}

void APIENTRY gluQuadricOrientation(GLUquadric *quadric, GLenum orientation)
{
    record(
        format("gluQuadricOrientation(%s, %u)", quadric == the_quadric ? "q" : "?", orientation));
}

void APIENTRY gluQuadricTexture(GLUquadric *quadric, GLboolean texture)
{
    record(format("gluQuadricTexture(%s, %u)", quadric == the_quadric ? "q" : "?", texture));
}

void APIENTRY gluSphere(GLUquadric *quadric, GLdouble radius, GLint slices, GLint stacks)
{
    record(format("gluSphere(%s, %.17g, %d, %d)", quadric == the_quadric ? "q" : "?", radius,
                  slices, stacks));
}

void APIENTRY gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy,
                        GLdouble cz, GLdouble ux, GLdouble uy, GLdouble uz)
{
    std::string line =
        format("gluLookAt(%.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g)", ex, ey,
               ez, cx, cy, cz, ux, uy, uz);
    record(line);
    multiply(line);
}

GLint APIENTRY gluBuild2DMipmaps(GLenum target, GLint components, GLsizei width, GLsizei height,
                                 GLenum format_, GLenum type, const void *data)
{
    // The first texel shows which buffer was handed over and that it was rewritten.
    const unsigned char *p = static_cast<const unsigned char *>(data);
    record(format("gluBuild2DMipmaps(0x%x, %d, %d, %d, 0x%x, 0x%x, %02x%02x%02x%02x)", target,
                  components, width, height, format_, type, p[0], p[1], p[2], p[3]));
    return 0;
}
