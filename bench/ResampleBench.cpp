// How long the resampler takes to bring a 12-megapixel photo to 1024 x 768 with the bicubic
// filter, next to how long libjpeg-turbo takes to decode that photo. Prints the ratio.
//
//   bench/resample_bench [photo.jpg]     (a synthetic 4000 x 3000 photo when none is given)
#include "imaging/proc/Resample.h"

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <jpeglib.h>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QByteArray encodeSyntheticPhoto(int width, int height)
{
    // Smooth gradients with fine noise: compresses and decodes like a real photograph.
    std::vector<unsigned char> rgb(std::size_t(width) * height * 3);
    // A fixed seed gives the same photo on every run, so timings from different runs describe the
    // same picture.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char *p = &rgb[(std::size_t(y) * width + x) * 3];
            // Red ramps across the width and green down the height, each with its own noise draw
            // in -12..12; at x = 2000 of 4000, red is 2000 * 255 / 4000 = 127 before noise.
            p[0] = std::clamp(x * 255 / width + noise(random), 0, 255);
            p[1] = std::clamp(y * 255 / height + noise(random), 0, 255);
            // Blue alternates in 97 x 61 pixel blocks between 128 + 100 - 50 = 178 and 128 - 50 =
            // 78, giving hard edges the encoder must keep.
            p[2] = std::clamp(128 + int(100 * ((x / 97 + y / 61) % 2)) - 50 + noise(random), 0, 255);
        }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // The library allocates the output buffer and fills in out and size when compression finishes,
    // so the caller frees it after copying.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Defaults must be set after in_color_space, since libjpeg chooses them from it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &rgb[std::size_t(cinfo.next_scanline) * width * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    jpeg_destroy_compress(&cinfo);
    free(out);
    return bytes;
}

QImage decode(const QByteArray &jpeg)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(jpeg.constData()), (unsigned long)jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    // The libjpeg-turbo BGRX order matches the bytes of Format_RGB32 on little-endian machines, so
    // rows decode straight into the image without conversion.
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    QImage image(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

// Takes the middle of the sorted times, so one slow run from a cold cache or a scheduler pause
// does not move the figure; runs must be at least 1.
template <typename F>
double medianSeconds(int runs, F &&work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QByteArray jpeg;
    if (argc > 1) {
        FILE *file = std::fopen(argv[1], "rb");
        if (!file) {
            std::fprintf(stderr, "cannot open %s\n", argv[1]);
            return 2;
        }
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            jpeg.append(buffer, qsizetype(n));
        std::fclose(file);
    } else {
        jpeg = encodeSyntheticPhoto(4000, 3000);
    }
    QImage photo;
    // Decoding runs first because its last result in photo is the input the resample is timed on.
    const double decodeTime = medianSeconds(7, [&] { photo = decode(jpeg); });
    const double resampleTime = medianSeconds(7, [&] {
        const QImage out = ResampleImageTo(photo, 1024, 768, ResampleFilter::Bicubic);
        // A wrong width stops the bench instead of printing a figure for a failed resample.
        if (out.width() != 1024)
            std::abort();
    });
    std::printf("photo %d x %d\n", photo.width(), photo.height());
    std::printf("libjpeg-turbo decode   %8.1f ms (median of 7)\n", decodeTime * 1000);
    std::printf("bicubic to 1024 x 768  %8.1f ms (median of 7)\n", resampleTime * 1000);
    // Above 1 the resample is slower than the decode; 120 ms against 80 ms prints 1.50.
    std::printf("ratio resample / decode: %.2f\n", resampleTime / decodeTime);
    return 0;
}
