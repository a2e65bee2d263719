#pragma once
// Reads a PDF form back with qpdf: the fields' names, rectangles and fonts.
// (Filling it in is left to real readers: printing/clients/fill_form.mjs.)
#include <QByteArray>
#include <QRegularExpression>
#include <QString>

// qpdf's headers without the old PointerHolder shims (std::shared_ptr throughout).
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>

#include <vector>

namespace kartavel::test {

struct PdfFormField {
    QString name;
    QString tooltip;
    QString fieldType; // "/Tx" for text
    // Points from the page's lower-left corner, y up: left, bottom, right, top.
    double llx = 0, lly = 0, urx = 0, ury = 0;
    QString font; // of the default appearance: "/LiberationSans"
    double fontSize = 0;
    int flags = 0;              // /Ff
    bool hasAppearance = false; // a normal appearance stream
    bool onFirstPage = false;   // listed in the first page's /Annots
};

struct PdfForm {
    std::vector<PdfFormField> fields;
    bool needAppearances = false;
    // The form's default resources: the first font's resource name ("/LiberationSans"),
    // its /BaseFont and /Subtype, and whether it carries a font file.
    QString defaultResourceName;
    QString defaultResourceFont;
    QString defaultResourceSubtype;
    bool defaultResourceEmbedded = false;
};

inline PdfForm ReadPdfForm(const QString &pdf)
{
    PdfForm form;
    // qpdf keeps the name while it reads.
    const QByteArray name = pdf.toLocal8Bit();
    QPDF q;
    q.processFile(name.constData());
    QPDFAcroFormDocumentHelper acro(q);
    QPDFObjectHandle root = q.getRoot().getKey("/AcroForm");
    if (!root.isDictionary())
        return form;
    QPDFObjectHandle need = root.getKey("/NeedAppearances");
    form.needAppearances = need.isBool() && need.getBoolValue();
    QPDFObjectHandle fonts = root.getKey("/DR").getKey("/Font");
    if (fonts.isDictionary() && !fonts.getKeys().empty()) {
        const std::string key = *fonts.getKeys().begin();
        QPDFObjectHandle font = fonts.getKey(key);
        form.defaultResourceName = QString::fromStdString(key);
        form.defaultResourceFont = QString::fromStdString(font.getKey("/BaseFont").getName());
        form.defaultResourceSubtype = QString::fromStdString(font.getKey("/Subtype").getName());
        QPDFObjectHandle descendant = font.getKey("/DescendantFonts").isArray()
                                          ? font.getKey("/DescendantFonts").getArrayItem(0)
                                          : font;
        form.defaultResourceEmbedded = descendant.getKey("/FontDescriptor").getKey("/FontFile2").isStream();
    }
    QPDFObjectHandle page = q.getAllPages().at(0);
    QPDFObjectHandle annots = page.getKey("/Annots");
    for (QPDFFormFieldObjectHelper &f : acro.getFormFields()) {
        PdfFormField r;
        QPDFObjectHandle o = f.getObjectHandle();
        r.name = QString::fromStdString(f.getFullyQualifiedName());
        r.tooltip = QString::fromStdString(f.getAlternativeName());
        r.fieldType = QString::fromStdString(f.getFieldType());
        const QPDFObjectHandle::Rectangle box = o.getKey("/Rect").getArrayAsRectangle();
        r.llx = box.llx;
        r.lly = box.lly;
        r.urx = box.urx;
        r.ury = box.ury;
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(/\\w+)\\s+([\\d.]+)\\s+Tf"))
                                              .match(QString::fromStdString(f.getDefaultAppearance()));
        if (m.hasMatch()) {
            r.font = m.captured(1);
            r.fontSize = m.captured(2).toDouble();
        }
        r.flags = f.getFlags();
        r.hasAppearance = o.getKey("/AP").getKey("/N").isStream();
        if (annots.isArray())
            for (int i = 0; i < annots.getArrayNItems(); ++i)
                if (annots.getArrayItem(i).getObjGen() == o.getObjGen())
                    r.onFirstPage = true;
        form.fields.push_back(r);
    }
    return form;
}

inline std::vector<PdfFormField> ReadPdfFormFields(const QString &pdf)
{
    return ReadPdfForm(pdf).fields;
}

} // namespace kartavel::test
