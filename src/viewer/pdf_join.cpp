#include "viewer/pdf_join.h"

// qpdf's own smart pointers are std::shared_ptr throughout, without its transition warnings.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <vector>

namespace handbook {

namespace {
std::unique_ptr<QPDF> readPdf(const QByteArray &document)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    // The bytes are read in place: `document` outlives the QPDF.
    pdf->processMemoryFile("document", document.constData(), static_cast<size_t>(document.size()));
    return pdf;
}
} // namespace

QByteArray joinPdfs(const QList<QByteArray> &documents, bool twoSided, const QPageRanges &pages)
{
    try {
        QPDF joined;
        joined.emptyPDF();
        joined.setSuppressWarnings(true);
        QPDFPageDocumentHelper joinedPages(joined);
        // Each source stays open until the joined document is written: its pages' objects are
        // copied from it then.
        std::vector<std::unique_ptr<QPDF>> sources;
        int number = 0;
        const auto add = [&](const QPDFPageObjectHelper &page) {
            ++number;
            if (pages.isEmpty() || pages.contains(number))
                joinedPages.addPage(page, false);
        };
        for (qsizetype i = 0; i < documents.size(); ++i) {
            sources.push_back(readPdf(documents.at(i)));
            std::vector<QPDFPageObjectHelper> sourcePages
                = QPDFPageDocumentHelper(*sources.back()).getAllPages();
            for (QPDFPageObjectHelper &page : sourcePages)
                add(page);
            if (twoSided && sourcePages.size() % 2 == 1 && i + 1 < documents.size()) {
                // A blank page of the same size as the last one.
                QPDFObjectHandle blank = joined.makeIndirectObject(QPDFObjectHandle::newDictionary());
                blank.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
                blank.replaceKey("/MediaBox",
                    QPDFObjectHandle::newArray(sourcePages.back().getMediaBox().getArrayAsRectangle()));
                blank.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
                blank.replaceKey("/Contents", QPDFObjectHandle::newStream(&joined, std::string()));
                add(QPDFPageObjectHelper(blank));
            }
        }
        if (joinedPages.getAllPages().empty())
            return {};
        QPDFWriter writer(joined);
        writer.setOutputMemory();
        writer.write();
        const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        return QByteArray(
            reinterpret_cast<const char *>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace handbook
