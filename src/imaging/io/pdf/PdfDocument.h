#pragma once

#include "imaging/io/ImageCodec.h"

#include <QList>

// A PDF 1.4 document of one picture a page, written as the pages arrive: each page's image,
// content stream and page object go out at once, and finish() adds the page tree, catalog,
// information dictionary and cross-reference table. A document finished without a page gets
// one blank page of the paper size, so that it is still a valid file.
class PdfDocument final : public DocumentWriter {
public:
    PdfDocument(ByteSink &sink, const IOParams &params);

    IOResult addPage(const WorkImage &image, IOContext &context) override;
    IOResult finish(IOContext &context) override;

private:
    enum ReservedObject { catalogObject = 1, pagesObject = 2, infoObject = 3, firstFreeObject = 4 };

    bool start();
    int newObject() { offsets_.append(0); return int(offsets_.size()) - 1; }
    bool beginObject(int number);
    bool writeObject(int number, const QByteArray &body);
    bool writeStream(int number, const QByteArray &dictionary, const QByteArray &data);
    bool put(const QByteArray &bytes);
    bool writePage(int content, const QByteArray &resources);
    QByteArray infoDictionary() const;
    IOResult writeError() const;

    ByteSink &sink_;
    PdfWriteParams params_;
    QList<qint64> offsets_; // by object number; entry 0 is the free list's head
    QList<int> pages_;
    bool started_ = false;
};
