// Frames drawn by the layer over Mesa's OpenGL ES 2 against the same frames
// from shellwave-render over Mesa's desktop OpenGL, default data: per
// channel a mean difference of at most 1 level, and at most 0.5 % of the
// pixels off by more than 32 (two rasterisers differ at edges).  Both
// pictures are left in the test folder to look at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "src/common/shellwave.h"
#include "tests/webgl/gles2_context.h"
#include "tools/common/png_file.h"

namespace
{

const int W = 320, H = 240;

void set_up_once()
{
    static bool done = false;
    if (done)
        return;
    std::string error;
    ASSERT_TRUE(gles2_open(W, H, error)) << error;
    webgl::layer_init(W, H);
    glClearColor(0, 0, 0, 1);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(DEFAULT_DATA_DIR), 0);
    setup_scene();
    ASSERT_EQ(chdir(here), 0);
    done = true;
}

TEST(webgl_pixels, FramesMatchDesktopMesa)
{
    set_up_once();
    for (int frame : {0, 100, 1000, 3000}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        std::string reference = "desktop-" + std::to_string(frame) + ".png";
        std::string command = std::string(RENDER_TOOL) +
                              " --data " DEFAULT_DATA_DIR " --jobs 1 --frame " +
                              std::to_string(frame) + " --size 320x240 --out " + reference;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        int w = 0, h = 0;
        std::vector<uint8_t> desktop;
        std::string error;
        ASSERT_TRUE(read_png_file(reference, w, h, desktop, error)) << error;
        ASSERT_EQ(w, W);
        ASSERT_EQ(h, H);

        frame_clock = (float)frame;
        render_frame();
        std::vector<unsigned char> layer = gles2_read_rgb(W, H);
        ASSERT_TRUE(
            write_png_file("layer-" + std::to_string(frame) + ".png", W, H, 3, layer.data(), error))
            << error;

        double sum[3] = {0, 0, 0};
        int far_off = 0, differing = 0, lit = 0;
        for (int i = 0; i < W * H; i++) {
            bool off = false;
            for (int c = 0; c < 3; c++) {
                int d = std::abs((int)layer[i * 3 + c] - (int)desktop[i * 4 + c]);
                sum[c] += d;
                off = off || d > 32;
            }
            far_off += off;
            differing += layer[i * 3] != desktop[i * 4] || layer[i * 3 + 1] != desktop[i * 4 + 1] ||
                         layer[i * 3 + 2] != desktop[i * 4 + 2];
            lit += layer[i * 3] + layer[i * 3 + 1] + layer[i * 3 + 2] > 30;
        }
        std::printf(
            "frame %d: mean difference %.4f %.4f %.4f, %.3f %% of pixels off by more than 32, "
            "%d of %d pixels differ\n",
            frame, sum[0] / (W * H), sum[1] / (W * H), sum[2] / (W * H), 100.0 * far_off / (W * H),
            differing, W * H);
        for (int c = 0; c < 3; c++)
            EXPECT_LE(sum[c] / (W * H), 1.0) << "channel " << c;
        EXPECT_LE(far_off, W * H * 5 / 1000);
        EXPECT_GT(lit, W * H / 2) << "the layer's frame is mostly dark";
    }
}

}  // namespace
