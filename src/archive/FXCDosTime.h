#pragma once

#include <cstdint>
#include <ctime>

// MS-DOS date and time in local time, as the archive headers carry them.
class FXCDosTime
{
public:
    static void fromTime(std::time_t t, uint16_t& date, uint16_t& time);
    static std::time_t toTime(uint16_t date, uint16_t time);
};
