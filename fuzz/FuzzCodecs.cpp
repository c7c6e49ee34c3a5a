// libFuzzer target: every reader of the codec table, chosen by the first byte, and the format
// detector. Inputs come whole, as the facade hands files to the readers.
#include "imaging/io/CodecRegistry.h"
#include "imaging/io/Codecs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const ImageCodec *const readers[] = {&BmpCodec(), &TgaCodec(), &PcxCodec(), &IcoCodec(), &PsdCodec(),
                                                &GifCodec(), &PnmCodec(), &PngCodec(), &JpegCodec(), &TiffCodec()};
    const ImageCodec &codec = *readers[data[0] % (sizeof readers / sizeof readers[0])];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    (void)DetectImageFileType(bytes);
    int count = 0;
    (void)codec.imageCount(bytes, count);
    ReadOptions options;
    options.ImageIndex = count > 1 ? int(data[0] >> 4) % count : 0;
    WorkImage image;
    IOContext context;
    (void)codec.read(bytes, options, image, context);
    return 0;
}
