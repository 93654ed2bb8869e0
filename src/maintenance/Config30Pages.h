#pragma once
// The five pages of Tfm_Config30 over a generation-30 configuration: which control shows which
// field of which block, and what the pages show or hide. The table is made for one layout,
// since the blocks lie where their sizes put them; fields a short device block does not have
// (BatType below 62 bytes, TalvixBaud below 63) are neither shown nor written.
//
// Pages: "Common" (the information header), "System" (device block), "Keyboard", "Sound",
// "Display".

#include <cstdint>
#include <string>

#include "maintenance/Config30Image.h"
#include "maintenance/FieldBindings.h"
#include "maintenance/FormState.h"

namespace talvix {

FieldTable Config30Fields(const Config30Layout& layout);

// The serial-number edit is open only for an unprogrammed terminal (six "0" shown); "Battery
// use" and the baud-rate group are shown only when the device block holds them.
void ApplyConfig30States(FormState& form, const Config30Layout& layout);

inline constexpr const char* UnprogrammedSerialNumber = "000000";

// CreationDate is a day number counted from 30 December 1899; shown as dd.mm.yyyy.
std::string DayNumberText(int dayNumber);
// The day number of a date (days since 1970-01-01 as LocalDateTime::dayNumber counts).
int DayNumberOf(std::int64_t daysSince1970);

} // namespace talvix
