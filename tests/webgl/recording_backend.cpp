#include "tests/webgl/recording_backend.h"

#include <cstdio>

#include "src/display/webgl/backend.h"

backend_record backend_log;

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

void backend_draw(const float *vertices, int count, const float *clip_matrix, bool textured)
{
    backend_log.draws.push_back(
        {std::vector<float>(vertices, vertices + count * LAYER_VERTEX_FLOATS),
         std::vector<float>(clip_matrix, clip_matrix + 16), textured, backend_log.bound});
    note("draw %u", (unsigned)count);
}
