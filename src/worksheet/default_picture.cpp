/*
 * Turns metafiles into page pictures that replay the metafile into the target rectangle, sized at
 * its stated inches in twips. It also loads the built-in clip art from a resource once.
 */
#include "worksheet/default_picture.h"

#include <QFile>
#include <optional>

#include "canvas/wmf_reader.h"
#include "worksheet/page_text.h"

// The resources live in the static library: register them before first use.
static void InitWorksheetResources()
{
    Q_INIT_RESOURCE(worksheet);
}

namespace kartavel {

std::shared_ptr<const PagePicture> PictureFromMetafile(const canvas::WmfPicture &wmf)
{
    const QSizeF inches = wmf.sizeInches();
    // The lambda keeps its own copy of wmf, so the picture outlives the argument.
    return PagePicture::fromDrawing(inches * kTwipsPerInch, [wmf](QPainter &painter, const QRectF &target) {
        wmf.play(painter, target);
    });
}

std::shared_ptr<const PagePicture> BuiltInHeaderPicture()
{
    // Built on the first call. A missing resource or an unreadable metafile gives null, and that
    // null is kept for later calls too.
    static const std::shared_ptr<const PagePicture> picture = []() -> std::shared_ptr<const PagePicture> {
        InitWorksheetResources();
        QFile file(QString::fromLatin1(kBuiltInPictureResource));
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        const std::optional<canvas::WmfPicture> wmf = canvas::WmfPicture::load(file.readAll(), nullptr);
        return wmf ? PictureFromMetafile(*wmf) : nullptr;
    }();
    return picture;
}

} // namespace kartavel
