#pragma once
// The program's help: a compiled help collection beside the program's data,
// shown in one help window with contents, index and full-text search.
#include <QString>
#include <QStringList>
#include <QUrl>

class QIcon;
class QWidget;

namespace kartavel::help {

// The topics the program opens by name, as the dialogs name them.
inline const QString kTopicQuickMap = QStringLiteral("html\\The Quick Map Overview.htm");
inline const QString kTopicPreferences = QStringLiteral("html\\Preferences.htm");
inline const QString kTopicPrinting = QStringLiteral("html\\Set Printing Options.htm");
inline const QString kTopicPlaceNames = QStringLiteral("html\\Place Names List Tab.htm");
inline const QString kTopicTools = QStringLiteral("html\\Tools Tab.htm");
inline const QString kTopicHeaderFooter = QStringLiteral("html\\Customize the Header and Footer.htm");
inline const QString kTopicWebQuiz = QStringLiteral("html\\Web Quizzes.htm");
// The picture chooser names its page without the folder; it lives in "html" too.
inline const QString kTopicChangePicture = QStringLiteral("Change the Picture.htm");
QStringList ProgramTopics();

// The help collection: <program data folder>/help/kartavel.qhc.
QString CollectionFile();
// Makes the help use another collection (tests use the build's).
void UseCollectionFile(const QString &path);
// Whether the collection is there to be shown (Help buttons are enabled by it).
bool HelpAvailable();

// A topic name ("html\Preferences.htm", "Change the Picture.htm") as the
// address of its page inside the collection.
QUrl TopicUrl(const QString &topic);

// The help window, opened (or raised) on the contents, the index, the search
// page, or a topic shown beside the contents.
void ShowContents();
void ShowIndex();
void ShowSearch();
void ShowTopic(const QString &topic);

// F1 in `dialog` opens `topic`.
void InstallHelpKey(QWidget *dialog, const QString &topic);

// The picture of every Help button: drawn here, so that it is the same on
// every desktop and never missing where the style or theme has none.
QIcon HelpIcon();

} // namespace kartavel::help
