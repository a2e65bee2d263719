/*
 * Normalises typed answers, hashes them with a salt, and makes salts. AnswerHash normalises by
 * itself, so callers pass raw text, and the page's script must reach the same bytes.
 */
#include "printing/quiz_answers.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace kartavel {

QString NormaliseAnswer(const QString &typed)
{
    const QString decomposed = typed.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category k = c.category();
        // Accents go here because NFD has split them off: "ã" became "a" plus a nonspacing tilde.
        if (k != QChar::Mark_NonSpacing && k != QChar::Mark_SpacingCombining && k != QChar::Mark_Enclosing)
            bare += c;
    }
    // Script lower-cases a capital sigma at a word's end as the final form;
    // both sides use the one form.
    QString s = bare.toLower().replace(QChar(0x03C2), QChar(0x03C3)).simplified();
    // This runs after lower-casing and simplifying, so "THE  Hague" loses its article too.
    if (s.startsWith(QLatin1String("the ")))
        s.remove(0, 4);
    return s;
}

QString AnswerHash(const QString &salt, const QString &answer)
{
    const QByteArray bytes = (salt + u':' + NormaliseAnswer(answer)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString NewQuizSalt()
{
    quint32 words[4];
    // Four 32-bit words give 16 random bytes, which become 32 hex digits.
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

} // namespace kartavel
