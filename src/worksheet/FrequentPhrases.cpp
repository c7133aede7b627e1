/*
 * Reads and writes the frequent-phrases section of the settings ini file, with each phrase kept as
 * a key that has an empty value. Write passes rows through Storable and then replaces the whole
 * section in one call.
 */
#include "worksheet/FrequentPhrases.h"

#include "core/Settings.h"
#include "platform/settings/IniFile.h"

#include <utility>
#include <vector>

QStringList FrequentPhrases::Read()
{
    return Settings().ini().readSection(QString::fromUtf8(SettingKeys::FrequentPhrases));
}

bool FrequentPhrases::Storable(const QString& text)
{
    return IniFile::isValidKeyName(text) && !text.contains(QLatin1Char('\n')) &&
           !text.contains(QLatin1Char('\r'));
}

bool FrequentPhrases::Write(const QStringList& rows, QStringList* refused)
{
    std::vector<std::pair<QString, QString>> entries;
    for (const QString& row : rows) {
        if (row.trimmed().isEmpty())
            continue;
        // Refused rows are collected only when the caller passes a list. Blank rows are dropped
        // without being reported.
        if (!Storable(row)) {
            if (refused)
                *refused << row;
            continue;
        }
        entries.emplace_back(row, QString());
    }
    return Settings().ini().replaceSection(QString::fromUtf8(SettingKeys::FrequentPhrases),
                                           entries);
}
