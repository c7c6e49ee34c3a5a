#pragma once

#include <QtGlobal>

#include <array>

// The page sizes offered for PDF documents, in the order of the window's list (and of
// velmoz-batch's --page-size index): the list's label and the page in points of 1/72 inch.
struct PdfPageSize {
    const char *label; // translated where it is shown
    qint32 width;
    qint32 height;
};

inline constexpr std::array<PdfPageSize, 13> pdfPageSizes = {{
    {QT_TRANSLATE_NOOP("FormatPanels", "A0 840 x 1189 mm"), 2380, 3360},
    {QT_TRANSLATE_NOOP("FormatPanels", "A1 594 x 840 mm"), 1684, 2380},
    {QT_TRANSLATE_NOOP("FormatPanels", "A2 420 x 594 mm"), 1190, 1684},
    {QT_TRANSLATE_NOOP("FormatPanels", "A3 279 x 420 mm"), 842, 1190},
    {QT_TRANSLATE_NOOP("FormatPanels", "A4 210 x 279 mm"), 595, 842},
    {QT_TRANSLATE_NOOP("FormatPanels", "A5 148 x 210 mm"), 421, 595},
    {QT_TRANSLATE_NOOP("FormatPanels", "A6 105 x 148 mm"), 297, 421},
    {QT_TRANSLATE_NOOP("FormatPanels", "B5 177 x 250 mm"), 501, 709},
    {QT_TRANSLATE_NOOP("FormatPanels", "letter 8.5 x 11 inch"), 612, 792},
    {QT_TRANSLATE_NOOP("FormatPanels", "Legal 8.5 x 14 inch"), 612, 1008},
    {QT_TRANSLATE_NOOP("FormatPanels", "ledger 17 x 11 inch"), 1224, 792},
    {QT_TRANSLATE_NOOP("FormatPanels", "Tabloid 11 x 17 inch"), 792, 1224},
    {QT_TRANSLATE_NOOP("FormatPanels", "Tabloid 17 x 22 inch"), 1224, 1728},
}};
