/*
 * Finds places in a map's gazetteer and marks them on the worksheet. Typing runs SearchGazetteer
 * over the host's places; the indexes it returns fill mShown, which maps each list row back to an
 * entry of mHost.places. Add marks the current row with the mark kind chosen by the radio buttons,
 * while Label All marks each country, or each feature of one physical group, that the layout
 * helpers find room for. Marks go through AddPlaces, which makes them within one named canvas edit
 * scope and records any growth of the place names list as an undo and redo pair; fills go through
 * FillPlace. The host supplies the worksheet, places, fill, style and help and is told of each
 * change, and every action reports its outcome in the status label.
 */
#include "shell/add_place_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "layout/place_names.h"
#include "util/error_reporting.h"
#include "worksheet/area_fill.h"
#include "worksheet/drawing_tools.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {
// The module name given to each ErrorScope in this dialog.
const QString kModule = QStringLiteral("frmAddPlace");
// At most this many search results are listed.
constexpr int kShownPlaces = 50;

QString KindText(GazetteerPlace::Kind kind)
{
    return KindName(kind);
}

// "Countries" first, then the physical groups, in the combo's data.
constexpr int kCountriesEntry = -1;

QString SymbolName(int i)
{
    QString key = QString::fromLatin1(QuickSymbols()[size_t(i)].key);
    key[0] = key[0].toUpper();
    return key;
}
} // namespace

// Marks each entry of places named by chosen, skipping indexes out of range, and returns the marks
// in order; *listChanged is set only when the place names list grew.
std::vector<PlaceMark> AddPlaces(Worksheet &ws, const std::vector<GazetteerPlace> &places,
                                 const std::vector<int> &chosen, PlaceMarkKind kind,
                                 const PlaceMarkStyle &style, bool addToList, const QString &stepName,
                                 bool *listChanged)
{
    canvas::Canvas &md = ws.mdMap;
    std::vector<PlaceMark> marks;
    if (listChanged)
        *listChanged = false;
    if (chosen.empty())
        return marks;
    // The list before any change, kept for undo and for the final comparison.
    const QStringList listBefore = ws.lstPlaceNames;
    QStringList list = listBefore;
    {
        // Every mark of this call is made while one edit scope named stepName is open.
        const canvas::Canvas::EditScope step(md, stepName);
        for (int i : chosen) {
            if (i < 0 || i >= int(places.size()))
                continue;
            // The list test runs after each mark, so with 3 names a mark numbered 4 joins as name
            // 4 and a following 5 joins as name 5, while a mark numbered 6 on that first list
            // would not join.
            marks.push_back(MarkPlace(ws, places[size_t(i)], kind, style));
            // Number n stands beside entry n of the list only when the list
            // reaches just up to it; otherwise the list is left alone.
            if (kind == PlaceMarkKind::AutoNumber && addToList && list.size() == marks.back().number - 1 &&
                list.size() < kMaxPlaceNames)
                list << places[size_t(i)].name;
        }
        // The list only ever grows by appends here, so inequality means names were added.
        if (list != listBefore) {
            Worksheet *w = &ws;
            // The lambda holds a pointer to the worksheet, so the worksheet must outlive the
            // recorded step.
            const auto put = [w](const QStringList &names) {
                w->lstPlaceNames = names;
                EnterWords(*w);
            };
            put(list);
            // The change is applied now through put; the recorded undo puts back the old list and
            // redo the new one.
            md.RecordStep([put, listBefore] { put(listBefore); }, [put, list] { put(list); });
            if (listChanged)
                *listChanged = true;
        }
    }
    return marks;
}

// Returns the message to show; *filled is set from FillArea's result only when an area was found
// and did not already hold this fill.
QString FillPlace(Worksheet &ws, const GazetteerPlace &place, const FillChoice &fill, bool *filled)
{
    if (filled)
        *filled = false;
    // Capitals, cities and physical features are refused before any area is searched for.
    if (place.kind == GazetteerPlace::Kind::Capital || place.kind == GazetteerPlace::Kind::City ||
        IsPhysical(place.kind))
        return QStringLiteral("%1 is a %2: only a country or a state can be filled.")
            .arg(place.name, KindText(place.kind));
    canvas::Canvas &md = ws.mdMap;
    const bool country = place.kind == GazetteerPlace::Kind::Country;
    const canvas::Handle area = FindArea(md.picture(), place.name, place.country, country);
    if (area == canvas::kNoHandle)
        return QStringLiteral("%1 has no area on this map to fill.").arg(place.name);
    // A place already holding this fill returns a message and changes nothing, leaving *filled
    // false.
    if (HasFill(md.picture().at(area), fill))
        return QStringLiteral("%1 is filled with %2 already.").arg(place.name, fill.name);
    const bool done = FillArea(md, area, fill, QStringLiteral("Fill %1").arg(place.name));
    if (filled)
        *filled = done;
    return QStringLiteral("%1 is filled with %2.").arg(place.name, fill.name);
}

// Empty when the number would join the list: not full, and number equal to the list's size + 1, or
// number below 1.
QString NotAddedToListReason(const QStringList &list, int number)
{
    const int names = int(list.size());
    if (names >= kMaxPlaceNames)
        return QStringLiteral(" It is not added to the place names list: the list is full (%1 names).")
            .arg(kMaxPlaceNames);
    // With 3 names and number 2, the name shown is list[1].
    if (number >= 1 && names >= number)
        return QStringLiteral(" It is not added to the place names list: name %1 there is already \"%2\".")
            .arg(number)
            .arg(list[number - 1]);
    // With 2 names and number 5 the message says "the list has 2 names", "name 5" and "names 3 to
    // 4"; with number 4 it says "name 3".
    if (number > names + 1) {
        const QString has = names == 1 ? QStringLiteral("1 name") : QStringLiteral("%1 names").arg(names);
        const QString missing = number - 1 == names + 1
                                    ? QStringLiteral("name %1").arg(names + 1)
                                    : QStringLiteral("names %1 to %2").arg(names + 1).arg(number - 1);
        return QStringLiteral(" It is not added to the place names list: the list has %1, so name %2 would "
                              "leave a gap. Enter %3 on the Place Names List tab first.")
            .arg(has)
            .arg(number)
            .arg(missing);
    }
    return QString();
}

QString PlaceCaption(const GazetteerPlace &place, const std::vector<GazetteerPlace> &places)
{
    // Countries, peaks with a positive population value, shown as metres, and other physical
    // features take short captions.
    if (place.kind == GazetteerPlace::Kind::Country)
        return QStringLiteral("%1 (country)").arg(place.name);
    if (place.kind == GazetteerPlace::Kind::Peak && place.population > 0)
        return QStringLiteral("%1 (peak, %2 m)")
            .arg(place.name, QLocale(QLocale::English).toString(place.population));
    if (IsPhysical(place.kind))
        return QStringLiteral("%1 (%2)").arg(place.name, KindName(place.kind));
    QString country = place.country;
    // The first country entry whose country value matches supplies the name; with none, the
    // place's own country value is shown.
    for (const GazetteerPlace &p : places)
        if (p.kind == GazetteerPlace::Kind::Country && p.country == place.country) {
            country = p.name;
            break;
        }
    return country.isEmpty() ? QStringLiteral("%1 (%2)").arg(place.name, KindText(place.kind))
                             : QStringLiteral("%1 (%2, %3)").arg(place.name, KindText(place.kind), country);
}

// Builds the search box, results list, mark options, status line and buttons, connects them, and
// sets the status to a count of the places the map knows.
frmAddPlace::frmAddPlace(AddPlaceHost host, QWidget *parent) : QDialog(parent), mHost(std::move(host))
{
    setObjectName(QStringLiteral("frmAddPlace"));
    setWindowTitle(QStringLiteral("Add Place"));
    auto *v = new QVBoxLayout(this);

    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setPlaceholderText(QStringLiteral("Type a place name, e.g. Paris or Nile"));
    txtFind->setClearButtonEnabled(true);
    txtFind->setToolTip(QStringLiteral("The first letters of a country, city, sea, river, lake, mountain, "
                                       "desert or island on this map. Accents need not be typed."));
    auto *find = new QLabel(QStringLiteral("&Find:"), this);
    find->setBuddy(txtFind);
    auto *findRow = new QHBoxLayout;
    findRow->addWidget(find);
    findRow->addWidget(txtFind, 1);
    v->addLayout(findRow);

    lstPlaces = new QListWidget(this);
    lstPlaces->setObjectName(QStringLiteral("lstPlaces"));
    lstPlaces->setMinimumHeight(180);
    v->addWidget(lstPlaces, 1);

    auto *markBox = new QGroupBox(QStringLiteral("Mark with"), this);
    auto *g = new QGridLayout(markBox);
    optMark = new QButtonGroup(this);
    // Each radio button's id is its PlaceMarkKind value, so checkedId maps straight back to a
    // kind.
    const struct {
        const char *text;
        const char *tip;
        PlaceMarkKind kind;
    } kinds[] = {
        {"&Text label", "The place's name, hidden on the students' worksheet when text labels are.",
         PlaceMarkKind::TextLabel},
        {"Auto &number", "The next auto number.", PlaceMarkKind::AutoNumber},
        {"&Symbol and label", "A quick symbol on the place with its name beside it.",
         PlaceMarkKind::SymbolAndLabel},
        {"F&ill", "Fill the country or state with the fill chosen on the Tools tab.", PlaceMarkKind::Fill},
        {"T&race",
         "Draw the river's course in a thick line: an answer, on the key, and hidden on the students' "
         "worksheet when text labels are.",
         PlaceMarkKind::Trace},
    };
    int row = 0;
    for (const auto &k : kinds) {
        auto *b = new QRadioButton(QString::fromLatin1(k.text), markBox);
        b->setToolTip(QString::fromLatin1(k.tip));
        optMark->addButton(b, int(k.kind));
        g->addWidget(b, row++, 0);
    }
    optMark->button(int(PlaceMarkKind::TextLabel))->setChecked(true);
    // Without a fill callback the Fill option cannot be chosen.
    if (!mHost.fill) {
        QAbstractButton *fill = optMark->button(int(PlaceMarkKind::Fill));
        fill->setEnabled(false);
        fill->setToolTip(QStringLiteral("This map has no countries or states to fill."));
    }
    chkAddToList = new QCheckBox(QStringLiteral("Add to the place names &list"), markBox);
    chkAddToList->setObjectName(QStringLiteral("chkAddToList"));
    chkAddToList->setToolTip(QStringLiteral("Number n joins the place names list as name n, so the numbered "
                                            "list answers the numbers on the map."));
    chkAddToList->setChecked(true);
    g->addWidget(chkAddToList, 1, 1);
    cboSymbol = new QComboBox(markBox);
    cboSymbol->setObjectName(QStringLiteral("cboSymbol"));
    cboSymbol->setToolTip(QStringLiteral("The quick symbol to put on the place."));
    // The first entry carries -1; the others carry their index in QuickSymbols, which currentStyle
    // copies into the style.
    cboSymbol->addItem(QStringLiteral("Town, city or capital by the place"), -1);
    for (int i = 0; i < int(QuickSymbols().size()); ++i)
        cboSymbol->addItem(QIcon(QuickSymbolResource(i)), SymbolName(i), i);
    g->addWidget(cboSymbol, 2, 1);
    v->addWidget(markBox);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setMinimumHeight(lblStatus->fontMetrics().lineSpacing() * 2);
    v->addWidget(lblStatus);

    auto *buttons = new QDialogButtonBox(this);
    cmdAdd = buttons->addButton(QStringLiteral("&Add"), QDialogButtonBox::ActionRole);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setToolTip(QStringLiteral("Mark the chosen place on the map (Enter)."));
    cmdAdd->setDefault(true);
    // What "Label All" marks: countries, or one kind of the physical features this map names.
    cboLabelAll = new QComboBox(this);
    cboLabelAll->setObjectName(QStringLiteral("cboLabelAll"));
    cboLabelAll->setToolTip(QStringLiteral("What \"Label All\" marks."));
    cboLabelAll->addItem(QStringLiteral("Countries"), kCountriesEntry);
    // A physical group is offered only when at least one place of that group exists; its data is
    // the group number, and Countries carries -1.
    for (int g = 0; g < kPhysicalGroups; ++g)
        if (std::any_of(mHost.places.begin(), mHost.places.end(), [g](const GazetteerPlace &p) {
                return IsPhysical(p.kind) && int(GroupOf(p.kind)) == g;
            }))
            cboLabelAll->addItem(GroupName(PhysicalGroup(g)), g);
    auto *labelAllRow = new QHBoxLayout;
    auto *labelAllLabel = new QLabel(QStringLiteral("Label all &of:"), this);
    labelAllLabel->setBuddy(cboLabelAll);
    labelAllRow->addWidget(labelAllLabel);
    labelAllRow->addWidget(cboLabelAll, 1);
    // Inserted before the last layout item, the status label, so the row sits between the mark box
    // and the status line.
    v->insertLayout(v->count() - 1, labelAllRow);
    cmdLabelAllCountries =
        buttons->addButton(QStringLiteral("Label &All Countries"), QDialogButtonBox::ActionRole);
    cmdLabelAllCountries->setObjectName(QStringLiteral("cmdLabelAllCountries"));
    cmdLabelAllCountries->setToolTip(
        QStringLiteral("Mark every country the map frame shows, where there is room."));
    cmdClose = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdHelp = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setEnabled(bool(mHost.showHelp));
    v->addWidget(buttons);

    connect(txtFind, &QLineEdit::textChanged, this, [this] { txtFind_Change(); });
    // Enter, in the box or the list, presses "&Add", the default button.
    connect(lstPlaces, &QListWidget::itemDoubleClicked, this, [this] { cmdAdd_Click(); });
    connect(lstPlaces, &QListWidget::currentRowChanged, this,
            [this](int r) { cmdAdd->setEnabled(r >= 0 && r < int(mShown.size())); });
    connect(optMark, &QButtonGroup::idClicked, this, [this](int) { kindChanged(); });
    connect(cboLabelAll, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdLabelAllCountries, &QPushButton::clicked, this, [this] { cmdLabelAllCountries_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        if (mHost.showHelp)
            mHost.showHelp();
    });
    // The filter sends arrow and page keys in the search box to the results list.
    txtFind->installEventFilter(this);
    cmdAdd->setEnabled(false);
    kindChanged();
    const int countries =
        int(std::count_if(mHost.places.begin(), mHost.places.end(),
                          [](const GazetteerPlace &p) { return p.kind == GazetteerPlace::Kind::Country; }));
    const int physical = int(std::count_if(mHost.places.begin(), mHost.places.end(),
                                           [](const GazetteerPlace &p) { return IsPhysical(p.kind); }));
    const qsizetype known = qsizetype(mHost.places.size());
    QString knows =
        known == 1
            ? (countries == 1 ? QStringLiteral("This map knows 1 place, a country.")
                              : QStringLiteral("This map knows 1 place."))
            : QStringLiteral("This map knows %1 places, %2 of them countries.").arg(known).arg(countries);
    // The final "." is chopped before the natural features are appended: "This map knows 120
    // places, 40 of them countries, 30 seas, rivers, ...".
    if (physical > 0)
        knows.chop(1),
            knows += QStringLiteral(", %1 seas, rivers, mountains and other natural features.").arg(physical);
    lblStatus->setText(knows);
    resize(480, 520);
}

void frmAddPlace::setKind(PlaceMarkKind kind)
{
    // A disabled button, such as Fill with no fill source, is not checked; the dependent controls
    // still refresh.
    if (QAbstractButton *b = optMark->button(int(kind)); b && b->isEnabled())
        b->setChecked(true);
    kindChanged();
}

PlaceMarkKind frmAddPlace::kind() const
{
    // With no button checked, checkedId is -1 and the kind with value 0 is returned.
    return PlaceMarkKind(std::max(0, optMark->checkedId()));
}

void frmAddPlace::kindChanged()
{
    // Each control follows the current kind, and the Label All caption follows the chosen group.
    chkAddToList->setEnabled(kind() == PlaceMarkKind::AutoNumber);
    cboSymbol->setEnabled(kind() == PlaceMarkKind::SymbolAndLabel);
    const int group = cboLabelAll->currentData().toInt();
    cmdLabelAllCountries->setText(group == kCountriesEntry
                                      ? QStringLiteral("Label &All Countries")
                                      : QStringLiteral("Label &All %1").arg(GroupName(PhysicalGroup(group))));
    // Label All does not apply to fills or traces.
    cmdLabelAllCountries->setEnabled(kind() != PlaceMarkKind::Fill && kind() != PlaceMarkKind::Trace);
    cmdAdd->setToolTip(
        kind() == PlaceMarkKind::Fill    ? QStringLiteral("Fill the chosen country or state (Enter).")
        : kind() == PlaceMarkKind::Trace ? QStringLiteral("Trace the chosen river's course (Enter).")
                                         : QStringLiteral("Mark the chosen place on the map (Enter)."));
}

PlaceMarkStyle frmAddPlace::currentStyle() const
{
    // The host's style, or a default one, with the quick symbol taken from the combo.
    PlaceMarkStyle style = mHost.style ? mHost.style() : PlaceMarkStyle{};
    style.quickSymbol = cboSymbol->currentData().toInt();
    return style;
}

void frmAddPlace::txtFind_Change()
{
    lstPlaces->clear();
    // The list is rebuilt on every change of the text, and the first result is made current.
    mShown = SearchGazetteer(mHost.places, txtFind->text(), kShownPlaces);
    for (int i : mShown)
        lstPlaces->addItem(PlaceCaption(mHost.places[size_t(i)], mHost.places));
    if (!mShown.empty())
        lstPlaces->setCurrentRow(0);
    cmdAdd->setEnabled(!mShown.empty());
    // A message appears only when text was typed and nothing matches.
    if (txtFind->text().trimmed().isEmpty())
        lblStatus->clear();
    else if (mShown.empty())
        lblStatus->setText(
            QStringLiteral("No place on this map begins with \"%1\".").arg(txtFind->text().trimmed()));
    else
        lblStatus->clear();
}

void frmAddPlace::cmdAdd_Click()
{
    const int r = lstPlaces->currentRow();
    // Nothing happens with no worksheet or no valid current row.
    if (!mHost.ws || r < 0 || r >= int(mShown.size()))
        return;
    ErrorScope es(kModule, QStringLiteral("cmdAdd_Click"));
    const int index = mShown[size_t(r)];
    const GazetteerPlace &place = mHost.places[size_t(index)];
    if (kind() == PlaceMarkKind::Fill) {
        QString said;
        bool filled = false;
        // A step that fails ends the click before anything is reported.
        if (!es.step(2, [&] { said = FillPlace(*mHost.ws, place, mHost.fill(), &filled); }))
            return;
        // A fill never touches the place names list, hence false.
        if (filled && mHost.changed)
            mHost.changed(false);
        lblStatus->setText(said);
        txtFind->selectAll();
        txtFind->setFocus();
        return;
    }
    // Only a river with a course shape can be traced.
    if (kind() == PlaceMarkKind::Trace &&
        (place.kind != GazetteerPlace::Kind::River || place.shape.empty())) {
        lblStatus->setText(
            QStringLiteral("%1 is no river with a course on this map: only a river can be traced.")
                .arg(place.name));
        return;
    }
    std::vector<PlaceMark> marks;
    bool listChanged = false;
    if (!es.step(1, [&] {
            marks = AddPlaces(*mHost.ws, mHost.places, {index}, kind(), currentStyle(),
                              chkAddToList->isChecked(), QStringLiteral("Add Place"), &listChanged);
        }))
        return;
    if (mHost.changed)
        mHost.changed(listChanged);
    // A mark with number 0, or no mark at all, gets the plain "marked" message.
    QString said =
        kind() == PlaceMarkKind::Trace
            ? QStringLiteral("The course of the %1 is traced: it shows on the answer key.").arg(place.name)
        : marks.empty() || !marks.front().number
            ? QStringLiteral("%1 is marked on the map.").arg(place.name)
            : QStringLiteral("%1 is marked with number %2.").arg(place.name).arg(marks.front().number);
    if (listChanged)
        said += QStringLiteral(" It is name %1 of the place names list.").arg(mHost.ws->lstPlaceNames.size());
    else if (kind() == PlaceMarkKind::AutoNumber && chkAddToList->isChecked() && !marks.empty())
        said += NotAddedToListReason(mHost.ws->lstPlaceNames, marks.front().number);
    // The position is tested against the part of the map the frame shows now.
    if (!mHost.ws->mdMap.visiblePictureRect().contains(place.position))
        said += QStringLiteral(" It lies outside the part of the map the frame shows now.");
    lblStatus->setText(said);
    // Ready for the next name.
    txtFind->selectAll();
    txtFind->setFocus();
}

void frmAddPlace::cmdLabelAllCountries_Click()
{
    // Nothing happens with no worksheet.
    if (!mHost.ws)
        return;
    ErrorScope es(kModule, QStringLiteral("cmdLabelAllCountries_Click"));
    QStringList crowded;
    std::vector<GazetteerPlace> chosen;
    std::vector<int> all;
    std::vector<PlaceMark> marks;
    bool listChanged = false;
    PlaceMarkStyle style = currentStyle();
    const int group = cboLabelAll->currentData().toInt();
    const QString what =
        group == kCountriesEntry ? QStringLiteral("countries") : GroupName(PhysicalGroup(group)).toLower();
    // The chosen spot is where the mark's text is centred.
    style.centred = true;
    // Each label copies its place and moves it to the chosen spot; all holds 0 to n-1, so every
    // copy in chosen is marked.
    if (!es.step(1, [&] {
            const std::vector<CountryLabel> labels =
                group == kCountriesEntry
                    ? CountriesToLabel(*mHost.ws, mHost.places, kind(), style, &crowded)
                    : FeaturesToLabel(*mHost.ws, mHost.places, PhysicalGroup(group), kind(), style, &crowded);
            for (const CountryLabel &c : labels) {
                chosen.push_back(mHost.places[size_t(c.index)]);
                chosen.back().position = c.at;
                all.push_back(int(all.size()));
            }
        }))
        return;
    // A failed step ends the click before any change is reported.
    if (!es.step(2, [&] {
            marks = AddPlaces(*mHost.ws, chosen, all, kind(), style, chkAddToList->isChecked(),
                              group == kCountriesEntry
                                  ? QStringLiteral("Label All Countries")
                                  : QStringLiteral("Label All %1").arg(GroupName(PhysicalGroup(group))),
                              &listChanged);
        }))
        return;
    // The host is told only when something was marked.
    if (!marks.empty() && mHost.changed)
        mHost.changed(listChanged);
    QString said =
        group != kCountriesEntry
            ? (marks.empty() ? QStringLiteral("Nothing was marked: all %1 in the frame are labelled "
                                              "already or have no room.")
                                   .arg(what)
                             : QStringLiteral("%1 marked: %2.").arg(marks.size()).arg(what))
        : marks.empty()     ? QStringLiteral("No country was marked: every country in the frame is "
                                                 "labelled already or has no room.")
        : marks.size() == 1 ? QStringLiteral("1 country marked.")
                            : QStringLiteral("%1 countries marked.").arg(marks.size());
    if (!crowded.isEmpty()) {
        // A long list would push the dialog's controls away: the first few tell enough.
        constexpr int kNamed = 8;
        // Sorted before cutting, so with 11 crowded names the first 8 in alphabetical order are
        // named, followed by "and 3 more".
        crowded.sort(Qt::CaseInsensitive);
        const int more = int(crowded.size()) - kNamed;
        QString names = crowded.mid(0, kNamed).join(QStringLiteral(", "));
        if (more > 0)
            names += QStringLiteral(" and %1 more").arg(more);
        said += QStringLiteral(" No room for %1. A smaller font size on the Tools tab, or zooming in, "
                               "makes room.")
                    .arg(names);
    }
    lblStatus->setText(said);
}

bool frmAddPlace::eventFilter(QObject *watched, QEvent *event)
{
    // Up and down in the search box move through the places found.
    if (watched == txtFind && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up || key->key() == Qt::Key_PageDown ||
            key->key() == Qt::Key_PageUp) {
            if (lstPlaces->count() > 0) {
                // PageDown and PageUp move 10 rows; the result is clamped to the list.
                const int step = key->key() == Qt::Key_Down       ? 1
                                 : key->key() == Qt::Key_Up       ? -1
                                 : key->key() == Qt::Key_PageDown ? 10
                                                                  : -10;
                lstPlaces->setCurrentRow(
                    std::clamp(lstPlaces->currentRow() + step, 0, lstPlaces->count() - 1));
            }
            // These keys are consumed even when the list is empty, so the search box never
            // receives them.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kartavel
