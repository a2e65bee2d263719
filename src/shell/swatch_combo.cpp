/*
 * Draws combo entries as pictures instead of text: a filled rectangle for each colour, a stroked
 * line for each pen style. Each entry's key is stored as its user data, tooltip and accessible
 * text. The constructor's handler copies the selected key into the box's own name and tooltip
 * whenever the selection changes.
 */
#include "shell/swatch_combo.h"

#include <QPainter>

#include "worksheet/map_layers.h"

namespace kartavel {
namespace {
constexpr QSize kSwatch(64, 14);

QColor FromRef(canvas::ColorRef c)
{
    // ColorRef keeps red in the low byte, then green, then blue: 0x0000FF gives pure red and
    // 0xFF0000 pure blue.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QIcon ColorSwatch(canvas::ColorRef c)
{
    QPixmap pm(kSwatch);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(FromRef(c));
    // Inset on every side so the grey outline lies inside the 64 x 14 pixmap.
    p.drawRect(QRect(QPoint(1, 1), kSwatch - QSize(3, 3)));
    return QIcon(pm);
}

QIcon StyleSwatch(int style)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    QPixmap pm(kSwatch);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 2, styles[style]));
    p.drawLine(QPoint(2, kSwatch.height() / 2), QPoint(kSwatch.width() - 3, kSwatch.height() / 2));
    return QIcon(pm);
}
} // namespace

SwatchCombo::SwatchCombo(QWidget *parent) : QComboBox(parent)
{
    setIconSize(kSwatch);
    // The swatch shows no text: its key names it to the keyboard, screen
    // readers and the pointer.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        // The first change stores whatever tooltip was set from outside as the base. Later changes
        // then add the key to that base rather than to an earlier key.
        if (!property("baseToolTip").isValid())
            setProperty("baseToolTip", toolTip());
        const QString base = property("baseToolTip").toString();
        const QString name = key(entry());
        setAccessibleName(name);
        setToolTip(base.isEmpty() ? name : name.isEmpty() ? base : QStringLiteral("%1 (%2)").arg(base, name));
    });
}

void SwatchCombo::fillColors()
{
    clear();
    for (const ColorEntry &e : ColorEntries()) {
        addItem(ColorSwatch(e.value), QString(), e.key);
        setItemData(count() - 1, e.key, Qt::ToolTipRole);
        setItemData(count() - 1, e.key, Qt::AccessibleTextRole);
    }
    setEntry(1);
}

void SwatchCombo::fillLineStyles()
{
    clear();
    for (int i = 0; i < LineStyleKeys().size(); ++i) {
        addItem(StyleSwatch(i), QString(), LineStyleKeys()[i]);
        setItemData(count() - 1, LineStyleKeys()[i], Qt::ToolTipRole);
        setItemData(count() - 1, LineStyleKeys()[i], Qt::AccessibleTextRole);
    }
    setEntry(1);
}

QString SwatchCombo::key(int entry) const
{
    // Entry 0 (nothing selected) asks for index -1. itemData gives an invalid variant for it, and
    // so an empty key.
    return itemData(entry - 1).toString();
}

} // namespace kartavel
