// The file of the configuration below generation 30 from any bytes: it is refused with a reason
// or read into a record that writes back to a file reading the same record; the pages show every
// record and store any edit without touching the bytes the file does not carry.

#include <array>

#include "FieldEdits.h"
#include "maintenance/ConfigRecord.h"
#include "maintenance/ConfigRecordPages.h"

using namespace talvix;

namespace {

constexpr std::array<std::size_t, 3> AlignmentBytes = { 99, 115, 123 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string text = input.ConsumeRandomLengthString(1024);
    const ConfigRecordRead read = parseConfigRecord(text);
    if (!read.record) {
        fuzz::check(!read.error.empty(), [] { return std::string("a refusal without a reason"); });
        return 0;
    }
    const TConfigBuf& record = *read.record;
    for (std::size_t i : AlignmentBytes)
        fuzz::check(
            record[i] == 0, [&] { return "alignment byte " + std::to_string(i) + " read from " + fuzz::shown(text); });

    const std::string written = formatConfigRecord(record);
    fuzz::check(written.size() == 54 + 2 + 178 + 2, [&] { return "written as " + fuzz::shown(written); });
    const ConfigRecordRead again = parseConfigRecord(written);
    fuzz::check(again.record && *again.record == record,
        [&] { return "the written file reads differently: " + fuzz::shown(written); });

    const TConfigBuf changed = fuzz::checkFieldEdits(record, ConfigRecordFields(), input, 24);
    for (std::size_t i : AlignmentBytes)
        fuzz::check(changed[i] == 0, [&] { return "an edit wrote alignment byte " + std::to_string(i); });
    const ConfigRecordRead editedRead = parseConfigRecord(formatConfigRecord(changed));
    fuzz::check(editedRead.record && *editedRead.record == changed,
        [] { return std::string("an edited record does not survive its file"); });
    return 0;
}
