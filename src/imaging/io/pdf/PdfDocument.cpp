/*
 * Streams a PDF to a ByteSink in one pass. start() writes the header once. Each addPage() encodes
 * its picture before anything goes out, then writes the image XObject, the content stream and the
 * page object. finish() writes the reserved objects 1 to 3 (page tree, catalog, information
 * dictionary) and then the cross-reference table. The reserved objects are numbered up front but
 * written last, because the page tree must list every page; newObject() hands out numbers from 4
 * on. offsets_ keeps each object's byte position as beginObject() opens it, so every number handed
 * out must be written before finish() builds the table from it.
 */
#include "imaging/io/pdf/PdfDocument.h"

#include "imaging/io/pdf/PdfImage.h"
#include "imaging/io/pdf/PdfText.h"

#include <QDateTime>

#include <algorithm>

// params.Pdf is copied into params_, so the paper fallback below changes only this document's
// settings.
PdfDocument::PdfDocument(ByteSink &sink, const IOParams &params) : sink_(sink), params_(params.Pdf)
{
    // An unusable paper size falls back to A4.
    if (params_.PaperWidth <= 0 || params_.PaperHeight <= 0) {
        // The sizes are in PDF units of 1/72 inch.
        params_.PaperWidth = 595;
        params_.PaperHeight = 842;
    }
    // Entries 0 to 3 cover the free-list head and the reserved objects, so the first newObject()
    // returns 4.
    offsets_.resize(firstFreeObject, 0);
}

bool PdfDocument::put(const QByteArray &bytes)
{
    return sink_.write(bytes);
}

bool PdfDocument::start()
{
    // Both addPage() and finish() call this, and only the first call writes the header; a document
    // finished without pages still gets it from finish().
    if (started_)
        return true;
    started_ = true;
    // The second line's bytes above 127 mark the file as binary for transfer programs.
    return put("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
}

bool PdfDocument::beginObject(int number)
{
    // The position is taken before the object header is written, so the xref entry points at the
    // object number itself. number must already have a slot in offsets_, from the constructor or
    // from newObject().
    offsets_[number] = sink_.position();
    return put(QByteArray::number(number) + " 0 obj\n");
}

bool PdfDocument::writeObject(int number, const QByteArray &body)
{
    return beginObject(number) && put(body + "\nendobj\n");
}

bool PdfDocument::writeStream(int number, const QByteArray &dictionary, const QByteArray &data)
{
    // /Length counts exactly the bytes of data, which is already encoded; the newlines after
    // "stream" and before "endstream" are outside it.
    return beginObject(number)
        && put("<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n") && put(data)
        && put("\nendstream\nendobj\n");
}

bool PdfDocument::writePage(int content, const QByteArray &resources)
{
    // The page number goes into pages_ so that finish() can list it in /Kids. /Parent refers
    // forward to the page tree, which finish() writes later.
    const int page = newObject();
    pages_.append(page);
    QByteArray body = "<< /Type /Page /Parent " + QByteArray::number(pagesObject) + " 0 R /MediaBox [0 0 "
        + QByteArray::number(params_.PaperWidth) + ' ' + QByteArray::number(params_.PaperHeight) + "] /Resources << "
        + resources + " >>";
    // A content of 0 leaves out /Contents and gives a blank page; finish() relies on this when no
    // page was added.
    if (content > 0)
        body += " /Contents " + QByteArray::number(content) + " 0 R";
    return writeObject(page, body + " >>");
}

IOResult PdfDocument::writeError() const
{
    return IOResult::failed(QStringLiteral("Cannot write the PDF file"));
}

IOResult PdfDocument::addPage(const WorkImage &image, IOContext &context)
{
    const QImage &bitmap = image.Bitmap;
    if (bitmap.isNull())
        return IOResult::failed(QStringLiteral("No image to write"));
    PdfImageStream stream;
    // Encoding runs before start() and before any write, so an encoding failure or an abort leaves
    // nothing of this page in the sink.
    if (IOResult encoded = EncodePdfImage(bitmap, params_, context, stream); !encoded.ok())
        return encoded;
    if (!start())
        return writeError();

    // The picture fills the page as far as its aspect ratio allows, centred.
    const double paperWidth = params_.PaperWidth, paperHeight = params_.PaperHeight;
    // Example: A4 (595 by 842) with a 1000 by 500 bitmap gives scale = min(0.595, 1.684) = 0.595,
    // so the picture is 595 by 297.5 points, offset 0 across and (842 - 297.5) / 2 = 272.25 up.
    const double scale = std::min(paperWidth / bitmap.width(), paperHeight / bitmap.height());
    const double width = bitmap.width() * scale, height = bitmap.height() * scale;
    // The cm matrix stretches the image's unit square to width by height and moves it to the
    // centring offset; q and Q keep that transform to this drawing.
    const QByteArray drawing = "q " + PdfNumber(width) + " 0 0 " + PdfNumber(height) + ' '
        + PdfNumber((paperWidth - width) / 2) + ' ' + PdfNumber((paperHeight - height) / 2) + " cm /Im0 Do Q";

    const int imageObject = newObject();
    const int contentObject = newObject();
    // The image is written first, then the content stream that names it /Im0, then the page whose
    // resources map /Im0 to the image. If a write fails partway, the objects already written stay
    // in the sink and only the error is returned.
    if (!writeStream(imageObject, stream.dictionary, stream.data) || !writeStream(contentObject, QByteArray(), drawing)
        || !writePage(contentObject, "/XObject << /Im0 " + QByteArray::number(imageObject) + " 0 R >>"))
        return writeError();
    return IOResult::success();
}

QByteArray PdfDocument::infoDictionary() const
{
    QByteArray info = "<<";
    const std::pair<const char *, const QString *> entries[] = {
        {"Title", &params_.Title},       {"Author", &params_.Author},   {"Subject", &params_.Subject},
        {"Keywords", &params_.Keywords}, {"Creator", &params_.Creator}, {"Producer", &params_.Producer},
    };
    // Empty fields are left out, so a document without metadata carries only /CreationDate, taken
    // from the local clock when finish() runs.
    for (const auto &[key, value] : entries)
        if (!value->isEmpty())
            info += " /" + QByteArray(key) + ' ' + PdfTextString(*value);
    return info + " /CreationDate " + PdfDateString(QDateTime::currentDateTime()) + " >>";
}

IOResult PdfDocument::finish(IOContext &)
{
    if (!start())
        return writeError();
    // If pages_ is empty, a blank page is added here, so the page tree below always has at least
    // one kid.
    if (pages_.isEmpty() && !writePage(0, QByteArray()))
        return writeError();
    QByteArray kids;
    for (int page : pages_)
        kids += QByteArray::number(page) + " 0 R ";
    // Drops the space after the last reference.
    kids.chop(1);
    if (!writeObject(pagesObject, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages_.size()) + " >>")
        || !writeObject(catalogObject, "<< /Type /Catalog /Pages " + QByteArray::number(pagesObject) + " 0 R >>")
        || !writeObject(infoObject, infoDictionary()))
        return writeError();

    // startxref must give the byte position of the "xref" keyword, so the position is read before
    // the table is written.
    const qint64 xref = sink_.position();
    // One subsection covers objects 0 to offsets_.size() - 1, and object 0 is the free-list head
    // with generation 65535. Each entry is exactly 20 bytes: for example, offset 15 becomes
    // "0000000015 00000 n " followed by a newline.
    QByteArray table = "xref\n0 " + QByteArray::number(offsets_.size()) + "\n0000000000 65535 f \n";
    for (qsizetype i = 1; i < offsets_.size(); ++i)
        table += QByteArray::number(offsets_[i]).rightJustified(10, '0') + " 00000 n \n";
    // /Size counts every entry, including object 0.
    table += "trailer\n<< /Size " + QByteArray::number(offsets_.size()) + " /Root " + QByteArray::number(catalogObject)
        + " 0 R /Info " + QByteArray::number(infoObject) + " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return put(table) ? IOResult::success() : writeError();
}
