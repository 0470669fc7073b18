// The OpenGL 1.1 state the program uses, kept here and drawn through the
// backend: matrix stacks, immediate mode with a current colour and texture
// coordinate, texture names and their levels, the switches, blending and
// clearing, and the draw of a kept buffer under the current state.
//
// Matrices are single precision, as OpenGL keeps them; each product is
// formed in double precision and rounded once per element.  The vertices
// between glBegin and glEnd go into one static array with the current
// colour and texture coordinate of each, and the whole array goes to the
// backend in one upload at glEnd.
#include <math.h>
#include <string.h>

#include "src/display/webgl/layer.h"

namespace webgl
{

// ---- Switches, clear colour, viewport ----

static int viewport_width, viewport_height;
// Held already clamped to 0..1 by glClearColor, so layer_restore can hand it to a new context as
// it stands.
static float clear_colour[4];
// The blend and depth switches mirror what the backend was last told; texture_2d_on stays in this
// layer and is read when a draw chooses between textured and plain.
static bool blend_on, depth_test_on, texture_2d_on;
static unsigned blend_source = GL_ONE, blend_destination = GL_ZERO;

// ---- Matrices ----

const int MATRIX_STACK_DEPTH = 32;
static float modelview_stack[MATRIX_STACK_DEPTH][16];
static float projection_stack[MATRIX_STACK_DEPTH][16];
// Each depth is the index of its stack's top matrix, from 0 to MATRIX_STACK_DEPTH - 1, so a stack
// always holds at least one matrix.
static int modelview_depth, projection_depth;
static bool projection_current;

// ---- Textures ----

const int MAX_TEXTURE_NAMES = 64;
const int MAX_TEXTURE_STORES = 4;
static bool name_in_use[MAX_TEXTURE_NAMES];
// The backend's object for each name, 0 while none has been made; layer_restore also reads it to
// learn which names need a new object.
static unsigned texture_object[MAX_TEXTURE_NAMES];
static bool texture_complete[MAX_TEXTURE_NAMES];
static int texture_store[MAX_TEXTURE_NAMES];  // store index + 1, 0 for none
// An index into these tables, not the backend's object number.
static int bound_name;
// A store holds one texture's RGBA levels end to end, largest first with no gaps, so together they
// have to fit in MAX_LEVEL_BYTES.
static unsigned char store_levels[MAX_TEXTURE_STORES][MAX_LEVEL_BYTES];
static int store_width[MAX_TEXTURE_STORES], store_height[MAX_TEXTURE_STORES];
static int store_level_count[MAX_TEXTURE_STORES];
static int stores_used;

// ---- Immediate mode ----

const int MAX_BATCH_VERTICES = LAYER_MAX_DRAW_VERTICES - LAYER_MAX_DRAW_VERTICES % 3;
// The capacity is a multiple of three, so a flush of a full batch ends on a whole triangle and
// loses no vertex.
static float batch[MAX_BATCH_VERTICES][LAYER_POINT_FLOATS];
static float batch_colours[MAX_BATCH_VERTICES][LAYER_COLOUR_FLOATS];
static int batch_count;
static bool batch_colour_varies;  // a vertex's colour differs from the first's
static bool inside_begin;
// Between a glBegin of any other mode and its glEnd, vertices are ignored and nothing is drawn.
static bool begin_is_triangles;
static float current_texcoord[2];
static float current_colour[4] = {1, 1, 1, 1};

static void set_identity(float *m)
{
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix.
    for (int i = 0; i < 16; i++)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

static float *current_matrix()
{
    if (projection_current)
        return projection_stack[projection_depth];
    return modelview_stack[modelview_depth];
}

// Points at the live top of the stack, so what it shows changes with later matrix calls; any mode
// but GL_PROJECTION gives the modelview matrix.
const float *layer_matrix(GLenum mode)
{
    if (mode == GL_PROJECTION)
        return projection_stack[projection_depth];
    return modelview_stack[modelview_depth];
}

// OpenGL's initial state: identity matrices, everything off, no textures.
static void reset_state()
{
    for (int i = 0; i < MATRIX_STACK_DEPTH; i++) {
        set_identity(modelview_stack[i]);
        set_identity(projection_stack[i]);
    }
    modelview_depth = projection_depth = 0;
    projection_current = false;
    blend_on = depth_test_on = texture_2d_on = false;
    blend_source = GL_ONE;
    blend_destination = GL_ZERO;
    for (int i = 0; i < 4; i++) {
        clear_colour[i] = 0;
        current_colour[i] = 1;
    }
    current_texcoord[0] = current_texcoord[1] = 0;
    inside_begin = false;
    batch_count = 0;
    batch_colour_varies = false;
    for (int name = 0; name < MAX_TEXTURE_NAMES; name++) {
        name_in_use[name] = texture_complete[name] = false;
        texture_object[name] = 0;
        texture_store[name] = 0;
    }
    bound_name = 0;
    stores_used = 0;
}

// The backend contexts started so far (layer_context_count).
static unsigned contexts_started;

unsigned layer_context_count()
{
    return contexts_started;
}

void layer_init(int width, int height)
{
    reset_state();
    // Not cleared by reset_state: a count that differs from one noted earlier means the backend
    // has been started again since, and objects made before then belong to the earlier context.
    contexts_started++;
    viewport_width = width;
    viewport_height = height;
    backend_start(width, height);
}

void layer_viewport(int width, int height)
{
    viewport_width = width;
    viewport_height = height;
    backend_viewport(width, height);
}

// Relies on backend_new_texture leaving the new object bound, since the level uploads go to
// whichever texture is bound. A 4 x 2 texture is read as 32 bytes, then 8 for 2 x 1, then 4 for 1
// x 1; a side stops halving at 1.
static void upload_texture(int name)
{
    texture_object[name] = backend_new_texture();
    int store = texture_store[name] - 1;
    if (store < 0)
        return;
    const unsigned char *level = store_levels[store];
    int w = store_width[store], h = store_height[store];
    for (int i = 0; i < store_level_count[store]; i++) {
        backend_texture_level(i, w, h, level);
        level += w * h * 4;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
}

void layer_restore()
{
    // Comes first because the calls below need the new context's program and state in place; the
    // viewport is set here from the remembered size.
    backend_start(viewport_width, viewport_height);
    contexts_started++;
    backend_clear_colour(clear_colour[0], clear_colour[1], clear_colour[2], clear_colour[3]);
    backend_switch(GL_BLEND, blend_on);
    backend_switch(GL_DEPTH_TEST, depth_test_on);
    backend_blend(blend_source, blend_destination);
    for (int name = 0; name < MAX_TEXTURE_NAMES; name++) {
        // The old object number serves only as a flag here; upload_texture replaces it with one
        // from the new context.
        if (texture_object[name])
            upload_texture(name);
    }
    // Each upload above left its own texture bound, so the program's binding can only be put back
    // after the loop.
    backend_bind_texture(texture_object[bound_name]);
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
{
    float c[4] = {red, green, blue, alpha};
    for (int i = 0; i < 4; i++)
        clear_colour[i] = c[i] < 0 ? 0 : (c[i] > 1 ? 1 : c[i]);
    backend_clear_colour(clear_colour[0], clear_colour[1], clear_colour[2], clear_colour[3]);
}

void glClear(GLbitfield mask)
{
    // Like the other state calls here, ignored without an error between glBegin and glEnd, so the
    // state a batch is drawn under cannot shift while its vertices are collected.
    if (inside_begin)
        return;
    backend_clear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
}

static void switch_capability(GLenum capability, bool on)
{
    if (inside_begin)
        return;
    // OpenGL ES 2.0 has no such capability to enable; the choice reaches the backend as the
    // textured argument of each draw.
    if (capability == GL_TEXTURE_2D) {
        texture_2d_on = on;
    } else if (capability == GL_BLEND) {
        blend_on = on;
        backend_switch(capability, on);
    } else if (capability == GL_DEPTH_TEST) {
        depth_test_on = on;
        backend_switch(capability, on);
    }
}

void glEnable(GLenum capability)
{
    switch_capability(capability, true);
}

void glDisable(GLenum capability)
{
    switch_capability(capability, false);
}

void glBlendFunc(GLenum source, GLenum destination)
{
    if (inside_begin)
        return;
    blend_source = source;
    blend_destination = destination;
    backend_blend(source, destination);
}

// ---- Matrices ----

void glMatrixMode(GLenum mode)
{
    if (!inside_begin && (mode == GL_MODELVIEW || mode == GL_PROJECTION))
        projection_current = mode == GL_PROJECTION;
}

void glLoadIdentity()
{
    if (!inside_begin)
        set_identity(current_matrix());
}

void glPushMatrix()
{
    int *depth = projection_current ? &projection_depth : &modelview_depth;
    // At depth 31 the stack is full and the push is dropped, leaving the top as it was.
    if (inside_begin || *depth + 1 >= MATRIX_STACK_DEPTH)
        return;
    // Taken before the depth moves, as current_matrix() then returns the new slot that receives
    // the copy.
    float *top = current_matrix();
    *depth += 1;
    memcpy(current_matrix(), top, 16 * sizeof(float));
}

void glPopMatrix()
{
    int *depth = projection_current ? &projection_depth : &modelview_depth;
    if (!inside_begin && *depth > 0)
        *depth -= 1;
}

// Current = current * matrix, both column-major.
void layer_multiply(const double *matrix)
{
    if (inside_begin)
        return;
    float *m = current_matrix();
    // The result is built apart because every element needs a whole row of the old matrix; writing
    // into m directly would spoil later sums.
    float product[16];
    for (int col = 0; col < 4; col++) {
        for (int row = 0; row < 4; row++) {
            // Row of the current matrix times column of the new one, so the transform given last
            // is the first applied to a vertex.
            double sum = 0;
            for (int k = 0; k < 4; k++)
                sum += (double)m[k * 4 + row] * matrix[col * 4 + k];
            product[col * 4 + row] = (float)sum;
        }
    }
    memcpy(m, product, sizeof product);
}

void glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_plane,
               GLdouble far_plane)
{
    // These cases would divide by zero or give no valid perspective; the current matrix is left
    // unchanged.
    if (near_plane <= 0 || far_plane <= 0 || left == right || bottom == top ||
        near_plane == far_plane)
        return;
    double f[16] = {0};
    f[0] = 2 * near_plane / (right - left);
    f[5] = 2 * near_plane / (top - bottom);
    f[8] = (right + left) / (right - left);
    f[9] = (top + bottom) / (top - bottom);
    f[10] = -(far_plane + near_plane) / (far_plane - near_plane);
    // Puts -z into the clip w, which gives the perspective division. With near 1 and far 3, f[10]
    // is -2 and f[14] is -3: a point at z = -1 gets -1 / 1 = -1, and one at z = -3 gets 3 / 3 = 1,
    // the two ends of the depth range.
    f[11] = -1;
    f[14] = -2 * far_plane * near_plane / (far_plane - near_plane);
    layer_multiply(f);
}

// Rotation by angle degrees about the axis (x, y, z), normalised first; a
// zero axis leaves the matrix as it is.
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    double length = sqrt((double)x * x + (double)y * y + (double)z * z);
    if (length == 0)
        return;
    double ax = x / length, ay = y / length, az = z / length;
    // The angle in radians, its sine and cosine in single precision, as
    // Mesa's OpenGL forms them (its matrices then agree bit for bit).
    float radians = angle * (float)(3.14159265358979323846 / 180.0);
    double c = cosf(radians), s = sinf(radians), d = 1 - c;
    // Listed column by column. For 90 degrees about z, c is nearly 0 and s is 1, so the first
    // column is about (0, 1, 0): the x axis turns onto the y axis.
    double r[16] = {ax * ax * d + c,
                    ay * ax * d + az * s,
                    ax * az * d - ay * s,
                    0,
                    ax * ay * d - az * s,
                    ay * ay * d + c,
                    ay * az * d + ax * s,
                    0,
                    ax * az * d + ay * s,
                    ay * az * d - ax * s,
                    az * az * d + c,
                    0,
                    0,
                    0,
                    0,
                    1};
    layer_multiply(r);
}

void glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    double s[16] = {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
    layer_multiply(s);
}

// ---- Immediate mode ----

// The clip matrix, projection * modelview.
static void clip_matrix(float *clip)
{
    // Reads both stack tops directly, whichever matrix mode is selected.
    const float *p = projection_stack[projection_depth];
    const float *m = modelview_stack[modelview_depth];
    for (int col = 0; col < 4; col++) {
        for (int row = 0; row < 4; row++) {
            double sum = 0;
            for (int k = 0; k < 4; k++)
                sum += (double)p[k * 4 + row] * m[col * 4 + k];
            clip[col * 4 + row] = (float)sum;
        }
    }
}

static bool drawing_textured()
{
    // With texturing on but no levels stored for the bound name, the draw falls back to the plain
    // colour, as OpenGL does for an incomplete texture.
    return texture_2d_on && texture_complete[bound_name];
}

static void flush_batch()
{
    // Drops a trailing partial triangle: 8 vertices draw as 6.
    int count = batch_count - batch_count % 3;
    if (count > 0) {
        float clip[16];
        clip_matrix(clip);
        // A null colour array tells the backend to use the first vertex's colour for them all,
        // which saves uploading one per vertex.
        backend_draw(&batch[0][0], batch_colour_varies ? &batch_colours[0][0] : 0, batch_colours[0],
                     count, clip, drawing_textured());
    }
    // Emptied without touching inside_begin, so glVertex3fv can go on filling the same glBegin
    // after a flush in the middle.
    batch_count = 0;
    batch_colour_varies = false;
}

bool layer_inside_begin()
{
    return inside_begin;
}

void layer_draw_buffer(unsigned buffer, int count)
{
    if (inside_begin || count <= 0)
        return;
    float clip[16];
    clip_matrix(clip);
    // The buffer holds points without colours, so the current colour covers the whole draw.
    backend_draw_buffer(buffer, count, current_colour, clip, drawing_textured());
}

void glBegin(GLenum mode)
{
    if (inside_begin)
        return;
    inside_begin = true;
    begin_is_triangles = mode == GL_TRIANGLES;
    batch_count = 0;
    batch_colour_varies = false;
}

void glEnd()
{
    if (!inside_begin)
        return;
    inside_begin = false;
    flush_batch();
}

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    // Allowed inside and outside glBegin; vertices already in the batch keep the colour copied
    // with them.
    current_colour[0] = red;
    current_colour[1] = green;
    current_colour[2] = blue;
    current_colour[3] = alpha;
}

void glTexCoord2fv(const GLfloat *st)
{
    current_texcoord[0] = st[0];
    current_texcoord[1] = st[1];
}

void glVertex3fv(const GLfloat *xyz)
{
    if (!inside_begin || !begin_is_triangles)
        return;
    // Flushed only when another vertex arrives, so exactly 15000 vertices still go out as one draw
    // at glEnd, and the 15001st begins a second.
    if (batch_count == MAX_BATCH_VERTICES)
        flush_batch();
    float *v = batch[batch_count];
    v[0] = xyz[0];
    v[1] = xyz[1];
    v[2] = xyz[2];
    v[3] = current_texcoord[0];
    v[4] = current_texcoord[1];
    float *c = batch_colours[batch_count];
    memcpy(c, current_colour, sizeof current_colour);
    // Compared as bits: a vertex drawn with the first vertex's colour must
    // get exactly its own.
    if (batch_count > 0 && memcmp(c, batch_colours[0], sizeof current_colour) != 0)
        batch_colour_varies = true;
    batch_count++;
}

// ---- Textures ----

void glGenTextures(GLsizei count, GLuint *names)
{
    if (inside_begin)
        return;
    // Name 0 is OpenGL's default texture and is never handed out. The lowest free names are given:
    // with 1 and 3 in use, a request for two returns 2 and 4.
    int name = 1;
    for (int i = 0; i < count; i++) {
        while (name < MAX_TEXTURE_NAMES && name_in_use[name])
            name++;
        // When the names run out, the remaining entries of the caller's array are not written.
        if (name == MAX_TEXTURE_NAMES)
            return;
        name_in_use[name] = true;
        names[i] = (GLuint)name;
    }
}

// Binding a name first makes its texture object.
void glBindTexture(GLenum target, GLuint name)
{
    if (inside_begin || target != GL_TEXTURE_2D || name >= (GLuint)MAX_TEXTURE_NAMES)
        return;
    // A name may be bound without coming from glGenTextures; marking it here keeps it from being
    // handed out later.
    name_in_use[name] = true;
    bound_name = (int)name;
    // A new object comes back already bound, so only an existing one needs the bind call.
    if (!texture_object[name])
        texture_object[name] = backend_new_texture();
    else
        backend_bind_texture(texture_object[name]);
}

void layer_store_levels(int width, int height, int level_count, const unsigned char *levels)
{
    if (!texture_object[bound_name])
        texture_object[bound_name] = backend_new_texture();
    // A texture given levels again overwrites its own store instead of taking another.
    int store = texture_store[bound_name] - 1;
    if (store < 0 && stores_used < MAX_TEXTURE_STORES) {
        store = stores_used++;
        texture_store[bound_name] = store + 1;
    }
    // Ends as the total size of the levels: 4 x 4 with three levels gives 64 + 16 + 4 = 84, the
    // length copied into the store below.
    int bytes = 0;
    for (int i = 0, w = width, h = height; i < level_count; i++) {
        backend_texture_level(i, w, h, levels + bytes);
        bytes += w * h * 4;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    texture_complete[bound_name] = true;
    // With every store taken the texture is drawn but not kept, so a lost
    // context would bring it back empty.
    if (store >= 0) {
        memcpy(store_levels[store], levels, bytes);
        store_width[store] = width;
        store_height[store] = height;
        store_level_count[store] = level_count;
    }
}

}  // namespace webgl
