/*
 * Converts between time_t and the 16-bit DOS date and time fields, using local time both ways.
 */
#include "archive/FXCDosTime.h"

void FXCDosTime::fromTime(std::time_t t, uint16_t& date, uint16_t& time)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    // Years before 1980 are clamped to 1980. Seconds are stored halved, so 31 is stored as 15 and
    // reads back as 30.
    const int year = tm.tm_year + 1900 < 1980 ? 1980 : tm.tm_year + 1900;
    date = static_cast<uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

std::time_t FXCDosTime::toTime(uint16_t date, uint16_t time)
{
    std::tm tm{};
    tm.tm_year = ((date >> 9) & 0x7F) + 80;
    tm.tm_mon = ((date >> 5) & 0x0F) - 1;
    tm.tm_mday = date & 0x1F;
    tm.tm_hour = (time >> 11) & 0x1F;
    tm.tm_min = (time >> 5) & 0x3F;
    tm.tm_sec = (time & 0x1F) * 2;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}
