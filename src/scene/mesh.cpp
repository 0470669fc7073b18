// One copy of the mesh: the travelling-ripple deformation and the draw.
//
// Each axis is stretched by a factor of its own: a sine ripple along another
// coordinate, travelling with the clock, plus a term set by the amount.  The
// arithmetic is double precision throughout; values are rounded to single
// precision only at the sine arguments, inside fsin and at the stored
// coordinates, so every platform gets the same bits.
#include "src/common/shellwave.h"

void deform_mesh(float amount)
{
    if (vertex_count <= 0)
        return;
    // The amount terms are the same for every vertex of the call.
    double ax = 1.0 + amount;
    double ay = 0.31 * fsin((float)(amount * 6.4)) + 1.0;
    double az = 0.4 * fsin((float)(amount * 12.0)) + 1.0;
    // The travelling phases, formed per vertex as x / 20 + t / 21 and so on.
    double tx = frame_clock / 21.0;
    double ty = frame_clock / 20.0;
    double tz = frame_clock / 13.0;
    for (int i = 0; i < vertex_count; i++) {
        double x = mesh_positions[i][0];
        double y = mesh_positions[i][1];
        double z = mesh_positions[i][2];
        double sx = fsin((float)(x / 20.0 + tx));
        double sy = fsin((float)(z / 20.0 + ty));
        double sz = fsin((float)(y / 20.0 + tz));
        deformed_positions[i][0] = (float)((0.4 * sx + ax) * x);
        deformed_positions[i][1] = (float)((0.4 * sy + ay) * y);
        deformed_positions[i][2] = (float)((0.4 * sz + az) * z);
    }
}

// All triangles between one begin and one end, corners in stored order,
// with the mesh texture and depth testing for these triangles only.
void draw_mesh()
{
    glBindTexture(GL_TEXTURE_2D, texture_names[1]);
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_TRIANGLES);
    for (int j = 0; j < triangle_count; j++) {
        for (int c = 0; c < 3; c++) {
            int k = mesh_triangles[j][c];
            glTexCoord2fv(mesh_texcoords[k]);
            glVertex3fv(deformed_positions[k]);
        }
    }
    glEnd();
    glDisable(GL_DEPTH_TEST);
}
