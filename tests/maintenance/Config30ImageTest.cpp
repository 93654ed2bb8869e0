// The generation-30 file: where the blocks lie, which files are refused, and that reading and
// writing keep every byte.

#include <gtest/gtest.h>

#include "maintenance/Config30Image.h"
#include "maintenance/ConfigSamples.h"

using namespace talvix;
using namespace talvix::test;

TEST(Config30File, TheBlocksFollowEachOtherByTheirSizes)
{
    // Blocks of 70, 90, 6 and 20 bytes plus 3 more bytes, which the size also counts: 12, 82, 172,
    // 178, and Size 178 + 20 + 3 = 201.
    const Config30Read read = parseConfig30(ImageBytes({ 70, 90, 6, 20, 3 }));
    ASSERT_TRUE(read.image) << read.error;
    const Config30Layout& l = read.image->layout;
    EXPECT_EQ(l.DevBufPnt, 12u);
    EXPECT_EQ(l.KeyboardBufPnt, 82u);
    EXPECT_EQ(l.SoundBufPnt, 172u);
    EXPECT_EQ(l.DisplayBufPnt, 178u);
    EXPECT_EQ(l.Size, 201u);
    EXPECT_EQ(l.DevSize, 70u);
    EXPECT_EQ(read.image->DevTyp(), 2);
}

TEST(Config30File, RoundTripsOverGeneratedImages)
{
    std::mt19937 rng(1234);
    // A fixed seed; each generated image must parse and come back as exactly the same bytes.
    for (int i = 0; i < 500; ++i) {
        const std::string bytes = RandomImage(rng);
        const Config30Read read = parseConfig30(bytes);
        ASSERT_TRUE(read.image) << read.error;
        ASSERT_EQ(read.image->fileBytes(), bytes);
    }
}

// A file received by XModem is filled up to 128 bytes; a file may hold more than the configuration.
TEST(Config30File, BytesBeyondTheSizeAreNotPartOfIt)
{
    const std::string bytes = ImageBytes();
    // Both the padding and unrelated data after the size are dropped, and the buffer past the
    // configuration reads as zero.
    for (const std::string& file : { bytes + std::string(73, '\x1A'), bytes + std::string(2000, 'x') }) {
        const Config30Read read = parseConfig30(file);
        ASSERT_TRUE(read.image) << read.error;
        EXPECT_EQ(read.image->fileBytes(), bytes);
        EXPECT_EQ(read.image->ConfigBuffer[bytes.size()], 0);
    }
}

TEST(Config30File, TheLargestConfigurationFillsTheBuffer)
{
    // 12 + 4 * 250 + 12 = 1024, the largest size the buffer holds; one more byte is refused.
    const std::string bytes = ImageBytes({ 250, 250, 250, 250, 12 });
    ASSERT_EQ(bytes.size(), 1024u);
    const Config30Read read = parseConfig30(bytes);
    ASSERT_TRUE(read.image) << read.error;
    EXPECT_EQ(read.image->fileBytes(), bytes);
}

struct DamagedImage {
    const char* what;
    std::string bytes;
    std::string error;
};

class DamagedConfig30File : public ::testing::TestWithParam<DamagedImage> { };

TEST_P(DamagedConfig30File, IsRefusedWithItsReason)
{
    const Config30Read read = parseConfig30(GetParam().bytes);
    EXPECT_FALSE(read.image);
    EXPECT_NE(read.error.find(GetParam().error), std::string::npos) << read.error;
}

namespace {

// Writes the size field low byte first into bytes 0 and 1.
std::string withSize(std::string bytes, std::size_t size)
{
    bytes[0] = static_cast<char>(size & 0xFF);
    bytes[1] = static_cast<char>(size >> 8);
    return bytes;
}

// Sets one byte, used here for the block size fields.
std::string withByte(std::string bytes, std::size_t at, std::uint8_t value)
{
    bytes[at] = static_cast<char>(value);
    return bytes;
}

// The default image that every damaged case starts from.
const std::string Good = ImageBytes();

} // namespace

// Worked reasons: a size of 60 ends inside the device block that runs from 12 to 75; 169 ends
// before the display block at 167 can hold its header; a 17-byte display block at 167 needs 184
// bytes where the size gives 183; size bytes are at 14, 77 and 164 for the device, keyboard and
// sound blocks.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedConfig30File,
    ::testing::Values(DamagedImage { "empty", "", "holds 0 bytes" },
        DamagedImage { "header cut", Good.substr(0, 11), "holds 11 bytes" },
        DamagedImage { "size beyond the bytes read", Good.substr(0, Good.size() - 1), "does not fit" },
        DamagedImage { "size beyond 1024", withSize(Good + std::string(1200, '\0'), 1025), "does not fit" },
        DamagedImage { "size below the header", withSize(Good, 11), "does not fit" },
        DamagedImage {
            "size ends in the device block", withSize(Good, 60), "device block of 63 bytes at 12 runs past" },
        DamagedImage {
            "size ends before the display block", withSize(Good, 12 + 63 + 87 + 5 + 2), "display block starts beyond" },
        DamagedImage { "device block too short", withByte(Good, 14, 60), "device block of 60 bytes is shorter" },
        DamagedImage { "keyboard block too short", withByte(Good, 12 + 63 + 2, 86), "keyboard block of 86" },
        DamagedImage { "sound block of zero bytes", withByte(Good, 12 + 63 + 87 + 2, 0), "sound block of 0" },
        DamagedImage { "display block runs past the end", withByte(Good, 12 + 63 + 87 + 5 + 2, 17),
            "display block of 17 bytes at 167 runs past" }),
    CaseName<DamagedImage>);
