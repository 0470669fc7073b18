// The backend over OpenGL ES 2.0, which is also WebGL 1: one shader pair
// that multiplies the texel by the vertex colour (OpenGL's GL_MODULATE), one
// vertex buffer filled once per draw, and the few switches the layer needs.
// The same file serves the web build (Emscripten's WebGL bindings) and the
// native tests (Mesa's GLES2).
#include <GLES2/gl2.h>

#include "src/display/webgl/backend.h"

static GLuint program;
static GLuint vertex_buffer;
static GLint clip_location, textured_location, sampler_location;

// The colour goes to 8 bits a channel by truncation, as Mesa's OpenGL takes
// the current colour; with it the layer's frames over Mesa's GLES2 are those
// of the desktop OpenGL build (rounding instead brightens the additive shells
// by most of a level).
static const char *vertex_source =
    "attribute vec3 position;\n"
    "attribute vec2 texcoord;\n"
    "attribute vec4 colour;\n"
    "uniform mat4 clip;\n"
    "varying vec2 v_texcoord;\n"
    "varying vec4 v_colour;\n"
    "void main() {\n"
    "    v_texcoord = texcoord;\n"
    "    v_colour = floor(clamp(colour, 0.0, 1.0) * 255.0) / 255.0;\n"
    "    gl_Position = clip * vec4(position, 1.0);\n"
    "}\n";

static const char *fragment_source =
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
    "precision highp float;\n"
    "#else\n"
    "precision mediump float;\n"
    "#endif\n"
    "uniform sampler2D image;\n"
    "uniform bool textured;\n"
    "varying vec2 v_texcoord;\n"
    "varying vec4 v_colour;\n"
    "void main() {\n"
    "    gl_FragColor = textured ? texture2D(image, v_texcoord) * v_colour : v_colour;\n"
    "}\n";

static GLuint compile(GLenum kind, const char *source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, 0);
    glCompileShader(shader);
    return shader;
}

void backend_start(int width, int height)
{
    program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertex_source));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragment_source));
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "texcoord");
    glBindAttribLocation(program, 2, "colour");
    glLinkProgram(program);
    glUseProgram(program);
    clip_location = glGetUniformLocation(program, "clip");
    textured_location = glGetUniformLocation(program, "textured");
    sampler_location = glGetUniformLocation(program, "image");
    glUniform1i(sampler_location, 0);

    glGenBuffers(1, &vertex_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
    for (GLuint i = 0; i < 3; i++)
        glEnableVertexAttribArray(i);

    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDepthFunc(GL_LESS);
    glClearDepthf(1.0f);
    backend_viewport(width, height);
}

void backend_viewport(int width, int height)
{
    glViewport(0, 0, width, height);
}

void backend_clear_colour(float red, float green, float blue, float alpha)
{
    glClearColor(red, green, blue, alpha);
}

void backend_clear(unsigned mask)
{
    glClear(mask);
}

void backend_switch(unsigned capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

void backend_blend(unsigned source, unsigned destination)
{
    glBlendFunc(source, destination);
}

unsigned backend_new_texture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture;
}

void backend_bind_texture(unsigned object)
{
    glBindTexture(GL_TEXTURE_2D, object);
}

void backend_texture_level(int level, int width, int height, const unsigned char *rgba)
{
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void backend_draw(const float *vertices, int count, const float *clip_matrix, bool textured)
{
    const GLsizei stride = LAYER_VERTEX_FLOATS * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, count * stride, vertices, GL_STREAM_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (const void *)0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (const void *)(3 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (const void *)(5 * sizeof(float)));
    glUniformMatrix4fv(clip_location, 1, GL_FALSE, clip_matrix);
    glUniform1i(textured_location, textured ? 1 : 0);
    glDrawArrays(GL_TRIANGLES, 0, count);
}
