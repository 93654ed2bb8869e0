/*
 * Describes each shown field of a generation-30 configuration as a FieldTable entry bound to a
 * byte offset. Offsets are taken from the block pointers in a Config30Layout, so the generic
 * showFields and storeChangedFields can fill the form and collect it. The optional device fields
 * are added only when DevSize reaches them, and ApplyConfig30States applies the same thresholds to
 * visibility. Creation dates are stored as 16-bit day numbers counted from day 0 in 1899 and shown
 * as dd.mm.yyyy.
 */
#include "maintenance/Config30Pages.h"

#include <chrono>
#include <cstdio>

#include "platform/Windows1252.h"

namespace talvix {

namespace {

using field::Width;

// 30 December 1899 is day 0; 1 January 1970 is day 25569.
constexpr int DayNumberOf1970 = 25569;

// Stops at the first zero byte or after size bytes, whichever comes first, then converts the
// Windows-1252 bytes to UTF-8.
std::string characters(ConstBytes record, std::size_t offset, std::size_t size)
{
    std::string bytes;
    for (std::size_t i = 0; i < size && record[offset + i] != 0; ++i)
        bytes += static_cast<char>(record[offset + i]);
    return Windows1252ToUtf8(bytes);
}

// The block header every block but the information header starts with: ID and Size.
void addBlockHeader(FieldTable& t, const std::string& block, std::size_t start)
{
    // ID is shown as four hex digits of the little-endian word; Size is the single byte at
    // start+2.
    t.push_back(field::label(block + "ID", [start](ConstBytes r) { return hexDigits(wordLE(r, start), 4); }));
    t.push_back(field::label(block + "Size", [start](ConstBytes r) { return std::to_string(r[start + 2]); }));
}

FieldBinding creationDate(std::size_t offset)
{
    // The day comes from an unsigned 16-bit word, so it ranges from 0 to 65535.
    auto show = [=](ConstBytes record, FormState& form) {
        const int day = wordLE(record, offset);
        form.setValue("CreationDate", day);
        form.setText("CreationDate", DayNumberText(day));
    };
    auto store = [=](const FormState& form, Bytes record) {
        // Only the numeric value is stored, truncated to 16 bits; the date text is never parsed
        // back.
        setWordLE(record, offset, static_cast<std::uint16_t>(form.value("CreationDate")));
    };
    return { { "CreationDate" }, show, store };
}

} // namespace

std::string DayNumberText(int dayNumber)
{
    using namespace std::chrono;
    // The day number is shifted to days since 1970, the epoch that sys_days counts from.
    const year_month_day date { sys_days { days { dayNumber - DayNumberOf1970 } } };
    // Day numbers up to 65535 give four-digit years, so "dd.mm.yyyy" and its terminator fit
    // easily.
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%02u.%04d", static_cast<unsigned>(date.day()),
        static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
    return text;
}

int DayNumberOf(std::int64_t daysSince1970)
{
    // Applies the inverse of the shift used by DayNumberText.
    return static_cast<int>(daysSince1970 + DayNumberOf1970);
}

FieldTable Config30Fields(const Config30Layout& layout)
{
    FieldTable t;
    // Common: TInfoBuf.
    t.push_back(field::label("ConfigSize", [](ConstBytes r) { return std::to_string(wordLE(r, 0)); }));
    t.push_back(field::label("OSNo", [](ConstBytes r) { return characters(r, 3, 5); }));
    t.push_back(field::label("OSVersion", [](ConstBytes r) { return characters(r, 8, 4); }));

    // System: TDevBuf.
    const std::size_t d = layout.DevBufPnt;
    addBlockHeader(t, "Dev", d);
    t.push_back(field::label("DevType", [d](ConstBytes r) { return std::to_string(r[d + 3]); }));
    // The same 9 bytes that CfgLoad overwrites with a serial number.
    t.push_back(field::text("ed_DevSerNo", d + 4, 9, 6));
    t.push_back(field::text("ed_DevName", d + 13, 21, 20));
    t.push_back(field::checkByte("DevApplAutomStart", d + 34));
    t.push_back(field::text("ed_DevSysPassword", d + 35, 9, 8));
    t.push_back(field::text("ed_DevApplPassword", d + 44, 9, 8));
    t.push_back(field::spin("se_DevOnTime", d + 53, Width::WordLE, { 5, 30000 }));
    t.push_back(field::spin("se_DevLightTime", d + 55, Width::WordLE, { 1, 30000 }));
    t.push_back(creationDate(d + 57));
    // The word at d+59 and d+60 is the last required field, which is why MinDevBufSize is 61.
    t.push_back(field::spin("se_DevBatCapacity", d + 59, Width::WordLE, { 0, 65535 }));
    // DevSize above 61 means byte d+61 lies inside the block. DevSize 62 adds only DevBatteryUse,
    // while 63 adds TalvixBaudrate too.
    if (layout.DevSize > 61)
        t.push_back(field::checkByte("DevBatteryUse", d + 61));
    if (layout.DevSize > 62)
        t.push_back(field::indexList("TalvixBaudrate", d + 62, 3));

    // Keyboard: TKeyboardBuf.
    const std::size_t k = layout.KeyboardBufPnt;
    addBlockHeader(t, "Keyboard", k);
    t.push_back(field::checkByte("KeyboardRepeat", k + 3));
    t.push_back(field::spin("se_KeyboardRepeatFirstTime", k + 4, Width::WordLE, { 0, 999 }));
    t.push_back(field::spin("se_KeyboardRepeatTime", k + 6, Width::WordLE, { 0, 999 }));
    t.push_back(field::checkByte("KeyboardClick", k + 8));
    t.push_back(field::checkByte("KeyboardLock", k + 9));
    t.push_back(field::checkByte("KeyboardNoDecoder", k + 10, true));
    t.push_back(field::hexNumber("ed_KeyMask", k + 11, 1));
    t.push_back(field::hexNumber("ed_OnMask", k + 12, 1));
    t.push_back(field::hexNumber("ed_OnRow", k + 13, 1));
    t.push_back(field::hexNumber("ed_RepeatMask", k + 14, 4));
    t.push_back(field::hexNumber("ed_ProtectMask", k + 18, 4));
    // The key table covers k+22 to k+53 and the shift table k+54 to k+85, so AlphaMode at k+86
    // makes 87 the keyboard minimum.
    t.push_back(field::hexTable("ed_KeyTable", k + 22, 32));
    t.push_back(field::hexTable("ed_ShiftTable", k + 54, 32));
    t.push_back(field::checkByte("KeyboardAlphaMode", k + 86));

    // Sound: TSoundBuf.
    const std::size_t s = layout.SoundBufPnt;
    addBlockHeader(t, "Sound", s);
    // The volume word at s+3 and s+4 makes 5 the sound minimum.
    t.push_back(field::spin("se_SoundVolume", s + 3, Width::WordLE, { 1, 6 }));

    // Display: TDisplayBuf.
    const std::size_t p = layout.DisplayBufPnt;
    addBlockHeader(t, "Display", p);
    t.push_back(field::spin("se_DisplayContrast", p + 3, Width::WordLE, { 0, 25 }));
    t.push_back(field::checkByte("DisplayLight", p + 5));
    t.push_back(field::checkByte("DisplayMirror", p + 6));
    t.push_back(field::checkByte("DisplayRotate", p + 7));
    t.push_back(field::checkByte("DisplayLCDBias", p + 8));
    t.push_back(field::spin("se_DisplayContrastBias", p + 9, Width::WordLE, { 0, 255 }));
    t.push_back(field::checkByte("DisplayReverse", p + 11));
    t.push_back(field::spin("se_DisplayColPixel", p + 12, Width::WordLE, { 0, 999 }));
    // The row pixel word ends at p+15, giving the display minimum of 16.
    t.push_back(field::spin("se_DisplayRowPixel", p + 14, Width::WordLE, { 0, 999 }));
    return t;
}

void ApplyConfig30States(FormState& form, const Config30Layout& layout)
{
    // A programmed serial number stays locked; only DevNameAltShiftPressed reopens it.
    form.setEnabled("ed_DevSerNo", form.text("ed_DevSerNo") == UnprogrammedSerialNumber);
    // These use the same DevSize thresholds as Config30Fields, so a hidden control never has a
    // field bound to bytes beyond its block.
    form.setVisible("DevBatteryUse", layout.DevSize > 61);
    form.setVisible("TalvixBaudrate", layout.DevSize > 62);
}

} // namespace talvix
