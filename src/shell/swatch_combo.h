#pragma once
// Image combo boxes of the control panel: entries shown as swatches (a colour
// or a line style) without text. Entries count from 1 as the lists do; each
// carries its key.
#include <QComboBox>

#include "canvas/picture.h"

namespace kartavel {

class SwatchCombo : public QComboBox {
    Q_OBJECT
public:
    explicit SwatchCombo(QWidget *parent = nullptr);

    // The eight colours of ColorEntries().
    void fillColors();
    // The five pen styles of LineStyleKeys().
    void fillLineStyles();

    // The selected entry, 1 first; 0 when none.
    int entry() const { return currentIndex() + 1; }
    void setEntry(int entry) { setCurrentIndex(entry - 1); }
    QString key(int entry) const;
};

} // namespace kartavel
