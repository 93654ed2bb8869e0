// The generation-30 file from any bytes: it is refused with a reason or read into blocks that lie
// inside the configuration and write back the same bytes; the pages show every such file and store
// any edit only inside the blocks' fields, never beyond the configuration's size.

#include "FieldEdits.h"
#include "maintenance/Config30Image.h"
#include "maintenance/Config30Pages.h"

using namespace talvix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string bytes = input.ConsumeRandomLengthString(1200);
    const Config30Read read = parseConfig30(bytes);
    if (!read.image) {
        fuzz::check(!read.error.empty(), [] { return std::string("a refusal without a reason"); });
        return 0;
    }
    const Config30Image& image = *read.image;
    const Config30Layout& l = image.layout;
    fuzz::check(l.Size >= InfoBufSize && l.Size <= std::min(bytes.size(), Config30BufferSize),
        [&] { return "size " + std::to_string(l.Size) + " taken from " + fuzz::shown(bytes.substr(0, 16)); });
    fuzz::check(l.DevBufPnt == InfoBufSize && l.DevBufPnt + MinDevBufSize <= l.KeyboardBufPnt
            && l.KeyboardBufPnt + MinKeyboardBufSize <= l.SoundBufPnt
            && l.SoundBufPnt + MinSoundBufSize <= l.DisplayBufPnt && l.DisplayBufPnt + MinDisplayBufSize <= l.Size,
        [&] { return "blocks outside the configuration in " + fuzz::shown(bytes.substr(0, l.Size)); });
    fuzz::checkEqual(image.fileBytes(), bytes.substr(0, l.Size), "the configuration written back");
    const Config30Read again = parseConfig30(image.fileBytes());
    fuzz::check(again.image && again.image->ConfigBuffer == image.ConfigBuffer,
        [] { return std::string("the written file reads differently"); });

    const auto changed = fuzz::checkFieldEdits(image.ConfigBuffer, Config30Fields(l), input, 80);
    // The header, the block headers and everything past the size stay.
    for (std::size_t i = 0; i < changed.size(); ++i) {
        const bool header = i < InfoBufSize || i >= l.Size || (i >= l.DevBufPnt && i < l.DevBufPnt + 4)
            || (i >= l.KeyboardBufPnt && i < l.KeyboardBufPnt + 3) || (i >= l.SoundBufPnt && i < l.SoundBufPnt + 3)
            || (i >= l.DisplayBufPnt && i < l.DisplayBufPnt + 3);
        fuzz::check(!header || changed[i] == image.ConfigBuffer[i],
            [&] { return "an edit changed byte " + std::to_string(i) + " outside the fields"; });
    }
    return 0;
}
