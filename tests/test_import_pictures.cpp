// Tests of the picture decoding of `shellwave-assets import` and `texture`:
// JPEGs (CMYK and YCCK too) and 16-bit PNGs come out as the texture shows
// them; huge pictures and endless scans are refused from their header.
#include "tools/assets/assets.h"
#include "tools/assets/picture.h"
#include "tests/file_support.h"
#include "tests/import_helpers.h"

#include "src/assets/load_checks.h"
#include "src/common/shellwave.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <csetjmp>
#include <cstring>
#include <png.h>

namespace fs = std::filesystem;
namespace
{

using namespace import_tests;

// ---- Pictures ---------------------------------------------------------------
TEST(Pictures, JpegShowsInTheTextureAndAHugeOneIsRefusedFromItsHeader)
{
    // Four quadrants of colour, as a JPEG.
    const uint8_t colours[4][3] = {{200, 60, 120}, {30, 220, 90}, {90, 10, 250}, {250, 240, 5}};
    int w = 96, h = 64;
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(&rgb[3 * (y * w + x)], colours[(y >= h / 2) * 2 + (x >= w / 2)], 3);
    std::vector<uint8_t> jpeg = make_jpeg(w, h, rgb);
    ASSERT_FALSE(jpeg.empty());
    fs::path path = scratch() / "quadrants.jpg", raw = scratch() / "quadrants.raw";
    write_bytes(path, jpeg);
    ToolRun run = run_tool("texture " + quoted(path) + " " + quoted(raw) + " --for mesh");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("96x64 picture"), std::string::npos) << run.output;
    static unsigned char buffer[TEXTURE_BYTES];
    ASSERT_TRUE(try_load_raw_file(raw.string().c_str(), buffer, TEXTURE_BYTES)) << load_failure;
    rewrite_mesh_image(buffer);
    const int centres[4][2] = {{64, 64}, {192, 64}, {64, 192}, {192, 192}};
    for (int q = 0; q < 4; ++q) {
        const unsigned char *got = &buffer[4 * (centres[q][1] * 256 + centres[q][0])];
        EXPECT_NEAR(got[0], colours[q][0], 6) << "quadrant " << q;
        EXPECT_NEAR(got[1], colours[q][1], 6) << "quadrant " << q;
        EXPECT_EQ(got[2], 0);
    }
    // The same JPEG with its frame header saying 60000 x 60000.
    std::vector<uint8_t> huge = jpeg;
    bool patched = false;
    for (size_t i = 2; i + 9 < huge.size() && !patched; ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 7] = 60000 >> 8;
            huge[i + 6] = huge[i + 8] = 60000 & 0xFF;
            patched = true;
        }
    ASSERT_TRUE(patched);
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    std::string error;
    EXPECT_FALSE(
        assets::decode_picture(huge.data(), huge.size(), "huge.jpg", pixels, width, height, error));
    EXPECT_NE(error.find("huge.jpg: the picture declares 60000 x 60000 pixels"), std::string::npos)
        << error;
    EXPECT_TRUE(pixels.empty());
    // Budget edges: a side beyond 16384 alone, or the pixels beyond 8192^2.
    struct Size {
        long long w, h;
        bool ok;
    } sizes[] = {{8192, 8192, true},
                 {16384, 4096, true},
                 {16385, 1, false},
                 {8193, 8192, false},
                 {0, 5, false}};
    for (const Size &s : sizes)
        EXPECT_EQ(assets::picture_size_allowed(s.w, s.h, "p", error), s.ok) << s.w << " x " << s.h;
}

TEST(Pictures, WhatIsNoPictureIsRefused)
{
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    std::string error;
    const std::vector<uint8_t> inputs[] = {{},
                                           {'G', 'I', 'F', '8', '9', 'a'},
                                           {0xFF, 0xD8, 0xFF, 0xE0, 0, 3},
                                           {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}};
    for (const std::vector<uint8_t> &in : inputs) {
        EXPECT_FALSE(
            assets::decode_picture(in.data(), in.size(), "x.pic", pixels, width, height, error));
        EXPECT_EQ(error.rfind("x.pic: ", 0), 0u) << error;
    }
}

// A 16-bit grey PNG of 4 x 4 pixels, optionally declaring a gamma of 1.0.
std::vector<uint8_t> grey16_png(uint16_t value, bool linear)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        return {};
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto *bytes = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, 4, 4, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (linear)
        png_set_gAMA(png, info, 1.0);
    png_write_info(png, info);
    uint8_t row[8];
    for (int x = 0; x < 4; ++x)
        row[2 * x] = (uint8_t)(value >> 8), row[2 * x + 1] = (uint8_t)value;
    for (int y = 0; y < 4; ++y)
        png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A 16-bit PNG without colour chunks keeps its stored values (mid-grey
// 128 used to come out 186, as if it were linear); one that declares a
// gamma of 1.0 is converted.
TEST(Pictures, SixteenBitPngsKeepTheirStoredValues)
{
    struct Case {
        uint16_t stored;
        bool linear;
        int expected;
    } cases[] = {{128 * 257, false, 128},
                 {65535, false, 255},
                 {0, false, 0},
                 {257 * 40, false, 40},
                 {128 * 257, true, 186}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + (c.linear ? " linear" : ""));
        std::vector<uint8_t> png = grey16_png(c.stored, c.linear), pixels;
        ASSERT_FALSE(png.empty());
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(assets::decode_picture(png.data(), png.size(), "grey.png", pixels, width,
                                           height, error))
            << error;
        ASSERT_EQ(pixels.size(), 64u);
        EXPECT_NEAR(pixels[0], c.expected, 2);
        EXPECT_EQ(pixels[0], pixels[2]);
        EXPECT_EQ(pixels[3], 255);
    }
}

// A 16 x 16 JPEG of one CMYK colour; TurboJPEG writes it as YCCK when
// asked for subsampling, as plain CMYK otherwise, with Adobe's marker.
std::vector<uint8_t> make_cmyk_jpeg(const uint8_t cmyk[4], bool ycck)
{
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        std::memcpy(&pixels[i], cmyk, 4);
    return encode_jpeg(pixels, 16, 16, TJPF_CMYK, ycck ? TJSAMP_420 : TJSAMP_444);
}

// CMYK and YCCK JPEGs (as print workflows save them, with Adobe's inverted
// values) come out as RGB; a JPEG of thousands of scans is refused before
// any is decoded.
TEST(Pictures, CmykJpegsBecomeRgbAndEndlessScansAreRefused)
{
    // Inverted: 255 is no ink.  Red is full magenta and yellow.
    const uint8_t red[4] = {255, 0, 0, 255}, dark_teal[4] = {0, 255, 255, 127};
    struct Case {
        const uint8_t *cmyk;
        bool ycck;
        int rgb[3];
    } cases[] = {
        {red, false, {255, 0, 0}}, {red, true, {255, 0, 0}}, {dark_teal, false, {0, 127, 127}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ycck ? "YCCK" : "CMYK");
        std::vector<uint8_t> jpeg = make_cmyk_jpeg(c.cmyk, c.ycck), pixels;
        ASSERT_FALSE(jpeg.empty());
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(assets::decode_picture(jpeg.data(), jpeg.size(), "print.jpg", pixels, width,
                                           height, error))
            << error;
        ASSERT_EQ(width, 16);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(pixels[4 * 136 + k], c.rgb[k], 4) << "channel " << k;
        EXPECT_EQ(pixels[4 * 136 + 3], 255);
    }
    // A progressive JPEG with its last scan repeated 5000 times.
    std::vector<uint8_t> rgb(64 * 64 * 3, 99), jpeg;
    tjhandle handle = tjInitCompress();
    unsigned char *data = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(tjCompress2(handle, rgb.data(), 64, 0, 64, TJPF_RGB, &data, &size, TJSAMP_444, 90,
                          TJFLAG_PROGRESSIVE),
              0);
    jpeg.assign(data, data + size);
    tjFree(data);
    tjDestroy(handle);
    size_t last_scan = 0;
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            last_scan = i;
    ASSERT_GT(last_scan, 0u);
    std::vector<uint8_t> scan(jpeg.begin() + (long)last_scan, jpeg.end() - 2),
        endless(jpeg.begin(), jpeg.end() - 2);
    for (int i = 0; i < 5000; ++i)
        endless.insert(endless.end(), scan.begin(), scan.end());
    endless.insert(endless.end(), {0xFF, 0xD9});
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    std::string error;
    EXPECT_FALSE(assets::decode_picture(endless.data(), endless.size(), "scans.jpg", pixels, width,
                                        height, error));
    EXPECT_NE(error.find("scans.jpg: the JPEG has 50"), std::string::npos) << error;
    EXPECT_NE(error.find("scans; at most 100 are decoded"), std::string::npos) << error;
    EXPECT_TRUE(assets::decode_picture(jpeg.data(), jpeg.size(), "progressive.jpg", pixels, width,
                                       height, error))
        << error;
}

}  // namespace
