#pragma once
// "Add Place": finds a place in the map's gazetteer as the teacher types
// (accents and case ignored) and marks it on the map at its true position
// with a text label, the next auto number, or a symbol and a label; "Label All
// Countries" marks every country the frame shows. Each command is one undo
// step of the map.
#include <QDialog>

#include <functional>
#include <vector>

#include "worksheet/fill_palette.h"
#include "worksheet/gazetteer.h"
#include "worksheet/place_marking.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kartavel {

class Worksheet;

// What "Add Place" needs from its worksheet window.
struct AddPlaceHost {
    Worksheet *ws = nullptr;
    std::vector<GazetteerPlace> places;
    // The "Tools" tab's font, size, colour and transparency as they are now.
    std::function<PlaceMarkStyle()> style;
    // The map (and, when `listChanged`, the place names list) changed.
    std::function<void(bool listChanged)> changed;
    // Empty when there is no help to show.
    std::function<void()> showHelp;
    // The "Tools" tab's fill as it is now; empty when the map has no areas to fill.
    std::function<FillChoice()> fill;
};

// Fills the area of `place` on the worksheet's map with `fill` as one undo
// step: a country by its code, a state by its name within its country. Answers
// what happened, for the status line; `filled` tells whether the map changed.
QString FillPlace(Worksheet &ws, const GazetteerPlace &place, const FillChoice &fill, bool *filled = nullptr);

// Marks `chosen` places as one undo step named `stepName`. With auto numbers
// and `addToList`, each name joins the place names list as the entry of its
// number when the list reaches just up to it (so number n stands beside name
// n); undo takes the names out again. Answers the marks made and sets
// `listChanged` when the list grew.
std::vector<PlaceMark> AddPlaces(Worksheet &ws, const std::vector<GazetteerPlace> &places,
                                 const std::vector<int> &chosen, PlaceMarkKind kind,
                                 const PlaceMarkStyle &style, bool addToList, const QString &stepName,
                                 bool *listChanged = nullptr);

// Why auto number `number` did not join the place names list `list` (with a
// leading blank, for the status line); empty when nothing stood in its way.
QString NotAddedToListReason(const QStringList &list, int number);

// How a place is listed: "Paris (capital, France)".
QString PlaceCaption(const GazetteerPlace &place, const std::vector<GazetteerPlace> &places);

class frmAddPlace : public QDialog {
    Q_OBJECT
public:
    explicit frmAddPlace(AddPlaceHost host, QWidget *parent = nullptr);

    // The mark the next command makes (the armed tool preselects it).
    void setKind(PlaceMarkKind kind);
    PlaceMarkKind kind() const;

    void txtFind_Change();
    void cmdAdd_Click();
    void cmdLabelAllCountries_Click();

    QLineEdit *txtFind = nullptr;
    QListWidget *lstPlaces = nullptr;
    QButtonGroup *optMark = nullptr;
    QComboBox *cboSymbol = nullptr;
    QCheckBox *chkAddToList = nullptr;
    QPushButton *cmdAdd = nullptr;
    QComboBox *cboLabelAll = nullptr; // countries, or a group of physical features
    QPushButton *cmdLabelAllCountries = nullptr;
    QPushButton *cmdClose = nullptr;
    QPushButton *cmdHelp = nullptr;
    QLabel *lblStatus = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PlaceMarkStyle currentStyle() const;
    void kindChanged();

    AddPlaceHost mHost;
    std::vector<int> mShown; // gazetteer indexes of the list's rows
};

} // namespace kartavel
