#pragma once
// A hundred place names from short to very long (Cyrillic, accents, a
// 58-letter Welsh name), long ones in every column of the list: the list's
// layout test and its screenshots share them.
#include <QString>
#include <QStringList>

namespace kartavel::test {

inline QStringList MixedPlaceNames()
{
    const QStringList stock{
        QStringLiteral("Rome"),  QStringLiteral("Санкт-Петербург"),
        QStringLiteral("Oslo"),  QStringLiteral("Bosnia and Herzegovina"),
        QStringLiteral("Sofia"), QStringLiteral("Saint Vincent and the Grenadines"),
        QStringLiteral("Bern"),  QStringLiteral("Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch"),
        QStringLiteral("Riga"),  QStringLiteral("Ciudad Autónoma de Buenos Aires")};
    QStringList names;
    for (int i = 0; i < 100; ++i)
        names << stock[i % stock.size()] +
                     (i >= int(stock.size()) ? QStringLiteral(" %1").arg(i) : QString());
    return names;
}

} // namespace kartavel::test
