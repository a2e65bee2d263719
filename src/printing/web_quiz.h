#pragma once
// The students' sheet as a web quiz that marks itself: one HTML file with
// the page drawn as inline SVG (as the printer draws it), an input on every
// writing space that has an answer (the list's answer lines, the hidden map
// labels and numbers) and on the header's name, date, class and teacher,
// and, where the answers are areas (filled areas, auto numbers standing on
// countries, states or counties), "Find it on the map". Styles and script
// are inside the file: it asks the network for nothing, so it works opened
// from disk, a USB stick or a class platform. Optionally packed as a SCORM
// 1.2 package that reports the score to the platform.
//
// The answers are stored only as salted hashes (quiz_answers.h); the names
// "Find it" asks for are shown, but which area is which is hashed as well.
#include <QByteArray>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "settings/app_settings.h"
#include "util/error.h"

namespace kartavel {

class Worksheet;

struct WebQuizOptions {
    bool showAnswers = false; // students may press "Show answers"
    bool scorm = false;       // a SCORM 1.2 package (zip) rather than the page
};

// One input of the page, in CSS pixels of the page (96 per inch).
struct QuizField {
    QString name;   // "answer-1", "label-2", "number-3", "name", ...
    QString label;  // what a screen reader says: "Answer 1"
    QString answer; // empty for the header's fields (not marked)
    QRectF rect;
    double fontSize = 0;
};

// One area "Find it on the map" may ask for, in CSS pixels of the page.
struct QuizArea {
    QString name; // as the gazetteer names it
    QPainterPath outline;
    bool asked = false; // an answer of the sheet (filled, or numbered)
};

// The students' sheet, ready to become a page.
struct QuizSheet {
    QString title;
    QSizeF size;  // of the paper, CSS pixels
    QRectF frame; // the map frame's view, CSS pixels: areas answer clicks only there
    QByteArray svg;
    std::vector<QuizField> fields;
    std::vector<QuizArea> areas;
    int answerCount() const;
    int askedAreaCount() const;
};

// Draws the students' sheet (the worksheet view, whatever view shows now;
// the view is put back) and finds its answers.
Error DrawQuizSheet(Worksheet &ws, const AppSettingsData &settings, QuizSheet &sheet);

// The self-contained page of `sheet`, its answers hashed with `salt`.
QByteArray QuizPageHtml(const QuizSheet &sheet, const WebQuizOptions &options, const QString &salt);

// The page as a SCORM 1.2 package: imsmanifest.xml and index.html, zipped.
QByteArray ScormPackage(const QByteArray &page, const QString &title);

// What a sheet with nothing to type and no area to find says.
QString NoQuizAnswersWarning();
using NoQuizAnswersCheck = std::function<bool()>;

// Writes the quiz (the page, or with options.scorm the package) to `path`
// through a temporary file; never over the worksheet's files or `inputs`.
// `noAnswers` decides whether a sheet without answers is written; a
// declined one answers err::kDialogCancelled.
Error ExportWebQuiz(Worksheet &ws, const QString &path, const WebQuizOptions &options,
                    const AppSettingsData &settings, const QStringList &inputs = {},
                    const NoQuizAnswersCheck &noAnswers = {});

} // namespace kartavel
