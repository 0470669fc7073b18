// Scene set-up: the quadric of the sphere shells and the two textures made
// from the image files, then the mesh.  Runs once, with a context current.
#include "src/common/data_location.h"
#include "src/common/shellwave.h"
#include "src/assets/load_checks.h"

GLUquadric *sphere_quadric;
GLuint texture_names[10];
unsigned char sphere_pixels[TEXTURE_BYTES];
unsigned char mesh_pixels[TEXTURE_BYTES];

void load_raw_file(const char *name, unsigned char *buffer, unsigned int byte_count)
{
    exit_unless_loaded(try_load_raw_file(name, buffer, byte_count));
}

// Texel (0, p2, p1, 255): the shells have no red.
void rewrite_sphere_image(unsigned char *pixels)
{
    for (int i = 0; i < TEXTURE_BYTES; i += 4) {
        unsigned char p1 = pixels[i + 1];
        pixels[i + 0] = 0;
        pixels[i + 1] = pixels[i + 2];
        pixels[i + 2] = p1;
        pixels[i + 3] = 255;
    }
}

// Texel (p1, p0, 0, 255): the mesh has no blue.
void rewrite_mesh_image(unsigned char *pixels)
{
    for (int i = 0; i < TEXTURE_BYTES; i += 4) {
        unsigned char p0 = pixels[i + 0];
        pixels[i + 0] = pixels[i + 1];
        pixels[i + 1] = p0;
        pixels[i + 2] = 0;
        pixels[i + 3] = 255;
    }
}

// The image in pixels, with its whole mipmap chain, into texture name.
static void upload_texture(GLuint name, const unsigned char *pixels)
{
    glBindTexture(GL_TEXTURE_2D, name);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, TEXTURE_SIZE, TEXTURE_SIZE, GL_RGBA, GL_UNSIGNED_BYTE,
                      pixels);
}

void setup_scene()
{
    exit_unless_loaded(try_new_quadric());
    gluQuadricOrientation(sphere_quadric, GLU_INSIDE);
    gluQuadricTexture(sphere_quadric, GL_TRUE);

    load_raw_file(SHELL_IMAGE_FILE, sphere_pixels, TEXTURE_BYTES);
    rewrite_sphere_image(sphere_pixels);
    glGenTextures(10, texture_names);
    upload_texture(texture_names[0], sphere_pixels);

    load_raw_file(MESH_IMAGE_FILE, mesh_pixels, TEXTURE_BYTES);
    rewrite_mesh_image(mesh_pixels);
    upload_texture(texture_names[1], mesh_pixels);

    load_mesh();
}

// After try_load_data_files() has read a new data folder into the image
// buffers and the mesh store, once the scene is set up: the two images take
// their rewrites and go into the set-up's own two textures, so that no name,
// texture or quadric is made anew.  Ends with texture_names[1] bound, as the
// set-up does.
void reload_scene_images()
{
    rewrite_sphere_image(sphere_pixels);
    upload_texture(texture_names[0], sphere_pixels);
    rewrite_mesh_image(mesh_pixels);
    upload_texture(texture_names[1], mesh_pixels);
}
