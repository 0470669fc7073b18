// The backend over OpenGL ES 2.0, which is also WebGL 1: one shader pair
// that multiplies the texel by the vertex colour (OpenGL's GL_MODULATE), one
// stream buffer allocated once and filled again for each draw, buffers kept
// for the layer's unchanging streams, and the few switches the layer needs.
// State is set only when it changes: the bound buffer, the attribute
// pointers, whether colours come from the buffer, the texturing uniform.
// The same file serves the web build (Emscripten's WebGL bindings) and the
// native tests (Mesa's GLES2).
#include <GLES2/gl2.h>
#include <stddef.h>

#include "src/display/webgl/backend.h"

namespace webgl
{

static GLuint program;
static GLuint stream_buffer;
static GLint clip_location, textured_location, sampler_location;

// What the context has now, so that a draw changes only what differs.
// Attribute pointers are set for one buffer and one colour layout at a time.
static GLuint pointers_buffer;
static int pointers_colour_offset;  // bytes; 0 for one colour (no array)
static bool colour_array_on;
static int textured_value;  // -1 until first set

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

    // The stream buffer holds the largest draw with a colour per vertex.
    glGenBuffers(1, &stream_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, stream_buffer);
    glBufferData(GL_ARRAY_BUFFER,
                 LAYER_MAX_DRAW_VERTICES * (LAYER_POINT_FLOATS + LAYER_COLOUR_FLOATS) *
                     sizeof(float),
                 0, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    pointers_buffer = 0;
    pointers_colour_offset = 0;
    colour_array_on = false;
    textured_value = -1;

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

// Points (position, texture coordinate) from the start of buffer, colours
// from colour_offset bytes on, or one colour for every vertex when
// colour_offset is 0.
static void use_layout(GLuint buffer, int colour_offset, const float *colour)
{
    const GLsizei stride = LAYER_POINT_FLOATS * sizeof(float);
    if (buffer != pointers_buffer || colour_offset != pointers_colour_offset) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (const void *)0);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (const void *)(3 * sizeof(float)));
        if (colour_offset)
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, LAYER_COLOUR_FLOATS * sizeof(float),
                                  (const void *)(size_t)colour_offset);
        pointers_buffer = buffer;
        pointers_colour_offset = colour_offset;
    }
    bool array = colour_offset != 0;
    if (array != colour_array_on) {
        if (array)
            glEnableVertexAttribArray(2);
        else
            glDisableVertexAttribArray(2);
        colour_array_on = array;
    }
    // With its array off the attribute is the same value for every vertex.
    if (!array)
        glVertexAttrib4fv(2, colour);
}

static void draw(int count, const float *clip_matrix, bool textured)
{
    glUniformMatrix4fv(clip_location, 1, GL_FALSE, clip_matrix);
    if (textured_value != (int)textured) {
        glUniform1i(textured_location, textured ? 1 : 0);
        textured_value = textured;
    }
    glDrawArrays(GL_TRIANGLES, 0, count);
}

void backend_draw(const float *points, const float *colours, const float *colour, int count,
                  const float *clip_matrix, bool textured)
{
    const int point_bytes = count * LAYER_POINT_FLOATS * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, stream_buffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, point_bytes, points);
    if (colours)
        glBufferSubData(GL_ARRAY_BUFFER, point_bytes, count * LAYER_COLOUR_FLOATS * sizeof(float),
                        colours);
    // A colour array's place depends on the draw's size.
    use_layout(stream_buffer, colours ? point_bytes : 0, colour);
    draw(count, clip_matrix, textured);
}

unsigned backend_new_buffer(const float *points, int count)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, count * LAYER_POINT_FLOATS * sizeof(float), points,
                 GL_STATIC_DRAW);
    return buffer;
}

void backend_draw_buffer(unsigned buffer, int count, const float *colour, const float *clip_matrix,
                         bool textured)
{
    use_layout(buffer, 0, colour);
    draw(count, clip_matrix, textured);
}

}  // namespace webgl
