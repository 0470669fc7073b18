// Frame composition: four additively blended sphere shells around the
// viewer, then three translucent deformed copies of the mesh under a camera
// that drifts along a sine path.  Every frame follows from the clock alone.
#include "src/common/shellwave.h"
#include "src/common/rounding.h"

struct shell_turn {
    double rate, offset;
    float axis_x, axis_y, axis_z;
    double radius;
};

// Shell angle in degrees: rate * t + offset.
static const shell_turn shells[4] = {
    {0.5, 0.0, 1, 0, 0, 200},
    {0.7, 90.0, 0, 1, 0, 240},
    {0.7, 54.0, 0, 0, 1, 280},
    {1.0, 0.0, 1, 0, 0, 320},
};

static void draw_shells(double t)
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1, 1, 1, 0.3f);
    glBindTexture(GL_TEXTURE_2D, texture_names[0]);
    for (const shell_turn &s : shells) {
        glPushMatrix();
        glRotatef((float)(s.rate * t + s.offset), s.axis_x, s.axis_y, s.axis_z);
        gluSphere(sphere_quadric, s.radius, 20, 20);
        glPopMatrix();
    }
}

static void place_camera(double t)
{
    // The eye is single precision, then widened for gluLookAt.
    float ex = round_to_float(130.0 * fsin((float)(t / 100.0)));
    float ey = round_to_float(130.0 * fsin((float)(t / 120.0)));
    float ez = round_to_float(50.0 * fcos((float)(t / 120.0)));
    gluLookAt(ex, ey, ez, 0, 20, -12, 1, 0, 0);
}

float copy_deform_amount(int copy)
{
    double t = frame_clock;
    if (copy == 2)
        return round_to_float(t / 110.0);
    if (copy == 3)
        return round_to_float(t / 180.0);
    return 3.0f;
}

void render_frame()
{
    double t = frame_clock;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 1500);
    glScalef(1, 1.33f, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    draw_shells(t);
    place_camera(t);

    glColor4f(1, 1, 1, 0.8f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    deform_mesh(copy_deform_amount(1));

    // Each copy's deformation is computed after the previous copy is drawn.
    glPushMatrix();
    glRotatef((float)(t - 20.0), 1, 0, 0);
    draw_mesh();
    deform_mesh(copy_deform_amount(2));
    glPopMatrix();

    glPushMatrix();
    glRotatef((float)(t + 30.0), 0, 1, 0);
    draw_mesh();
    deform_mesh(copy_deform_amount(3));
    glPopMatrix();

    // Copy 3's rotation stays on the matrix until the next frame's identity.
    glRotatef((float)(t - 28.0), 0, 0, 1);
    draw_mesh();
}
