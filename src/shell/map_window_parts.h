/*
 * Everything here is inline, so each file that includes it shares one kModule object and the same
 * constants and builders without needing a source file of its own.
 */
#pragma once
// Pieces the worksheet window's files share: constants of the control panel
// and the small builders every tab uses.
#include <QComboBox>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "canvas/canvas.h"
#include "util/fonts.h"

namespace kartavel::mapwindow {

inline const QString kModule = QStringLiteral("frmMap");
inline constexpr canvas::Handle kSearchStart = 5;
inline constexpr int kStatusHidden = 2;
inline constexpr int kStatusShown = 3;
// Item data role that holds the check mark last acted on; it is set beside each check state and
// compared in lstMapLayers_ItemCheck.
inline constexpr int kCheckedRole = Qt::UserRole + 1;

inline QWidget *Frame(QWidget *parent, const QString &name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    return w;
}

inline QComboBox *Combo(QWidget *parent, const QString &name, const QString &tip)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setToolTip(tip);
    return c;
}

inline QLabel *Caption(const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

inline void FillWidths(QComboBox *c)
{
    c->clear();
    for (int i = 1; i <= 20; ++i)
        c->addItem(QString::number(i));
    // Entries "1" to "20" sit at index entry - 1, so index 3 is "4".
    c->setCurrentIndex(3); // "4"
}

inline void ShowFontList(QComboBox *c)
{
    c->clear();
    QComboBox &fonts = FontList();
    for (int i = 0; i < fonts.count(); ++i)
        c->addItem(fonts.itemText(i));
    // findText gives -1 when the current font is not listed, which leaves nothing selected.
    const int at = c->findText(fonts.currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    c->setCurrentIndex(at);
}

} // namespace kartavel::mapwindow
