#include "viewer/pdf_join.h"

#include <QFile>

// qpdf's own smart pointers are std::shared_ptr throughout, without its transition warnings.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <vector>

namespace handbook {

namespace {
std::unique_ptr<QPDF> readPdf(const QString &document)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processFile(QFile::encodeName(document).constData());
    return pdf;
}
} // namespace

bool joinPdfs(const QStringList &documents, const QString &output, bool twoSided, const QPageRanges &pages)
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
            return false;
        // The writer keeps the name, not a copy, until it has written.
        const QByteArray outputName = QFile::encodeName(output);
        QPDFWriter writer(joined, outputName.constData());
        writer.write();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace handbook
