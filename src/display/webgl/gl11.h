// The OpenGL 1.1 and GLU calls that shellwave makes, with their standard
// meaning, drawn through WebGL 1 (or any OpenGL ES 2.0 context).  Code that
// includes this header instead of <GL/gl.h> and <GL/glu.h> compiles
// unchanged: the same function names, types and constants.
//
// Everything the layer defines lies in the namespace webgl, so it is never
// the same entity as a C function of a real GL or GLES library (the backend
// calls those, and the native tests link Mesa's beside the layer).  The
// stand-in headers include/GL/gl.h and GL/glu.h bring the namespace in for
// code written against the system's headers; the constants are macros with
// the standard's values, token for token as Mesa's headers spell them, so
// both may be included in one file.
//
// The page's interface, three calls:
//
//   layer_init(width, height)
//       Once, with the WebGL context current and before any other call:
//       compiles the shader pair, makes the vertex buffer and sets the
//       viewport to the drawing buffer's width x height.
//   layer_viewport(width, height)
//       Whenever the drawing buffer changes size: the viewport covers it.
//   layer_restore()
//       After a lost context is restored (webglcontextrestored), with the new
//       context current: re-creates the program, the buffer and every texture
//       from the layer's own copies of its levels, and sets the clear colour,
//       blend and depth state, viewport and bound texture as they were.
//
// Only what the program calls is here.
#ifndef SHELLWAVE_WEBGL_GL11_H
#define SHELLWAVE_WEBGL_GL11_H

#define GL_FALSE 0
#define GL_TRUE 1

#define GL_TRIANGLES 0x0004
#define GL_DEPTH_BUFFER_BIT 0x00000100
#define GL_COLOR_BUFFER_BIT 0x00004000

#define GL_ZERO 0
#define GL_ONE 1
#define GL_SRC_ALPHA 0x0302
#define GL_ONE_MINUS_SRC_ALPHA 0x0303

#define GL_DEPTH_TEST 0x0B71
#define GL_BLEND 0x0BE2
#define GL_TEXTURE_2D 0x0DE1

#define GL_UNSIGNED_BYTE 0x1401
#define GL_RGBA 0x1908

#define GL_MODELVIEW 0x1700
#define GL_PROJECTION 0x1701

#define GLU_INVALID_ENUM 100900
#define GLU_INVALID_VALUE 100901
#define GLU_OUTSIDE 100020
#define GLU_INSIDE 100021

namespace webgl
{

typedef unsigned int GLenum;
typedef unsigned int GLbitfield;
typedef unsigned int GLuint;
typedef int GLint;
typedef int GLsizei;
typedef unsigned char GLboolean;
typedef unsigned char GLubyte;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef void GLvoid;

// The page's interface (see above).
void layer_init(int width, int height);
void layer_viewport(int width, int height);
void layer_restore();

// Frame buffer and state.
void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
void glClear(GLbitfield mask);
void glEnable(GLenum capability);
void glDisable(GLenum capability);
void glBlendFunc(GLenum source, GLenum destination);

// Matrices.
void glMatrixMode(GLenum mode);
void glLoadIdentity();
void glPushMatrix();
void glPopMatrix();
void glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_plane,
               GLdouble far_plane);
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void glScalef(GLfloat x, GLfloat y, GLfloat z);

// Immediate mode.
void glBegin(GLenum mode);
void glEnd();
void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void glTexCoord2fv(const GLfloat *st);
void glVertex3fv(const GLfloat *xyz);

// Textures.
void glGenTextures(GLsizei count, GLuint *names);
void glBindTexture(GLenum target, GLuint name);

// GLU.
struct GLUquadric;
GLUquadric *gluNewQuadric();
void gluQuadricOrientation(GLUquadric *quadric, GLenum orientation);
void gluQuadricTexture(GLUquadric *quadric, GLboolean textured);
void gluSphere(GLUquadric *quadric, GLdouble radius, GLint slices, GLint stacks);
void gluLookAt(GLdouble eye_x, GLdouble eye_y, GLdouble eye_z, GLdouble centre_x, GLdouble centre_y,
               GLdouble centre_z, GLdouble up_x, GLdouble up_y, GLdouble up_z);
GLint gluBuild2DMipmaps(GLenum target, GLint components, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void *pixels);

}  // namespace webgl

#endif
