// libFuzzer target: every codec of the codec table, chosen by the first byte, and the format
// detector. Inputs come whole, as the facade hands files to the readers.
#include "imaging/io/CodecRegistry.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const QList<const ImageCodec *> codecs = AllCodecs();
    const ImageCodec &codec = *codecs[data[0] % codecs.size()];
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
