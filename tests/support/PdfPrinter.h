#pragma once
// A printer writing a PDF: a Letter sheet whose printable area starts 18 pt (360 twips) in from
// every edge.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <memory>

inline std::unique_ptr<QPrinter> pdfPrinter(const QString &path)
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(path);
    p->setPageSize(QPageSize(QPageSize::Letter));
    p->setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Point);
    return p;
}
