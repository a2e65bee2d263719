#include "printing/pdf_export.h"

#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QPrinter>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "printing/print_rendering.h"
#include "worksheet/worksheet.h"

namespace kartavel {

void ConfigurePdfPrinter(QPrinter &printer, const QString &path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    printer.setCreator(QStringLiteral("Kartavel 2"));
}

Error ExportWorksheetPdf(Worksheet &ws, const QString &path, PdfPages pages, const AppSettingsData &s)
{
    const QFileInfo target(path);
    if (target.fileName().isEmpty())
        return Error{err::kBadFileName, QStringLiteral("No file name was given for the PDF.")};
    if (target.isDir())
        return Error{err::kPathFileAccess, QStringLiteral("%1 is a folder.").arg(path)};
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        return Error{err::kPathNotFound, QStringLiteral("The folder %1 does not exist.").arg(folder.path())};

    // A temporary file beside the target, so the rename cannot cross file systems.
    QTemporaryFile temp(folder.filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temp.open()) {
        const Error e = FromFileError(temp.error(), path);
        return Error{e.number ? e.number : err::kPathFileAccess,
                     QStringLiteral("The PDF cannot be written to %1: %2").arg(path, temp.errorString())};
    }
    temp.close();

    QPrinter printer(QPrinter::HighResolution);
    ConfigurePdfPrinter(printer, temp.fileName());
    printer.setDocName(target.completeBaseName());
    const int w = pages == PdfPages::AnswerKey ? 0 : 1;
    const int a = pages == PdfPages::Worksheet ? 0 : 1;
    const Error e = PrintData(ws, printer, w, a, s);
    if (e.number)
        return e;
    const QByteArray from = QFile::encodeName(temp.fileName()),
                     to = QFile::encodeName(target.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0) {
        const int code = errno;
        return Error{code == EACCES || code == EPERM ? err::kPermissionDenied : err::kPathFileAccess,
                     QStringLiteral("The PDF cannot be written to %1: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(code)))};
    }
    temp.setAutoRemove(false);
    return {};
}

} // namespace kartavel
