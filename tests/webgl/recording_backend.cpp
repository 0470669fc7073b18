#include "tests/webgl/recording_backend.h"

#include <cstdio>
#include <stdexcept>

#include "src/display/webgl/backend.h"

backend_record backend_log;

// The layer's backend, in the layer's namespace.
namespace webgl
{

static void note(const char *format, unsigned a = 0, unsigned b = 0)
{
    char line[64];
    std::snprintf(line, sizeof line, format, a, b);
    backend_log.calls.push_back(line);
}

void backend_start(int width, int height)
{
    note("start %ux%u", (unsigned)width, (unsigned)height);
    backend_log.bound = 0;
}

void backend_viewport(int width, int height)
{
    note("viewport %ux%u", (unsigned)width, (unsigned)height);
}

void backend_clear_colour(float red, float green, float blue, float alpha)
{
    char line[96];
    std::snprintf(line, sizeof line, "clear colour %g %g %g %g", red, green, blue, alpha);
    backend_log.calls.push_back(line);
}

void backend_clear(unsigned mask)
{
    note("clear 0x%x", mask);
}

void backend_switch(unsigned capability, bool on)
{
    note(on ? "switch 0x%x on" : "switch 0x%x off", capability);
}

void backend_blend(unsigned source, unsigned destination)
{
    note("blend 0x%x 0x%x", source, destination);
}

unsigned backend_new_texture()
{
    backend_log.bound = backend_log.next_object++;
    note("new texture %u", backend_log.bound);
    return backend_log.bound;
}

void backend_bind_texture(unsigned object)
{
    backend_log.bound = object;
    note("bind %u", object);
}

void backend_texture_level(int level, int width, int height, const unsigned char *rgba)
{
    backend_log.levels.push_back({backend_log.bound, level, width, height,
                                  std::vector<unsigned char>(rgba, rgba + width * height * 4)});
    note("level %u of %u", (unsigned)level, backend_log.bound);
}

// The draw as the shader sees it: each vertex's point and its colour, from
// the colour array or the one colour.
static void record_draw(const float *points, const float *colours, const float *colour, int count,
                        const float *clip_matrix, bool textured, bool uploaded)
{
    backend_draw_call d;
    for (int i = 0; i < count; i++) {
        const float *p = points + i * LAYER_POINT_FLOATS;
        const float *c = colours ? colours + i * LAYER_COLOUR_FLOATS : colour;
        d.vertices.insert(d.vertices.end(), p, p + LAYER_POINT_FLOATS);
        d.vertices.insert(d.vertices.end(), c, c + LAYER_COLOUR_FLOATS);
    }
    d.uploaded = uploaded;
    d.colour_array = colours != nullptr;
    d.clip.assign(clip_matrix, clip_matrix + 16);
    d.textured = textured;
    d.texture = backend_log.bound;
    backend_log.draws.push_back(d);
    note("draw %u", (unsigned)count);
}

void backend_draw(const float *points, const float *colours, const float *colour, int count,
                  const float *clip_matrix, bool textured)
{
    record_draw(points, colours, colour, count, clip_matrix, textured, true);
}

unsigned backend_new_buffer(const float *points, int count)
{
    backend_log.buffers.emplace_back(points, points + count * LAYER_POINT_FLOATS);
    note("new buffer %u of %u", (unsigned)backend_log.buffers.size(), (unsigned)count);
    return (unsigned)backend_log.buffers.size();
}

void backend_draw_buffer(unsigned buffer, int count, const float *colour, const float *clip_matrix,
                         bool textured)
{
    const std::vector<float> &points = backend_log.buffers.at(buffer - 1);
    if ((size_t)count * LAYER_POINT_FLOATS > points.size())
        throw std::out_of_range("draw beyond a kept buffer");
    record_draw(points.data(), nullptr, colour, count, clip_matrix, textured, false);
}

}  // namespace webgl
