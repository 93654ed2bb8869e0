/*
 * Builds the shared field table that binds each control of the record editor's six pages to a
 * byte, bit group or word of TConfigBuf, and adds the page behaviour around it: list entries,
 * which controls are enabled or grey, and reactions to clicks and keys. Most entries come from the
 * field helpers. Two kinds of binding are written out here instead: the Codabar double-symbol bits
 * spread over two boxes, and counters derived from the length spins. The table is built once, on
 * first use, and every editor then reads the same one.
 */
#include "maintenance/ConfigRecordPages.h"

#include "maintenance/ConfigRecord.h"

namespace talvix {

namespace {

using field::Width;

constexpr std::size_t HW = HWConfigBuf;
constexpr std::size_t SW1 = SWConfigBuf1;
constexpr std::size_t SW2 = SWConfigBuf2;
constexpr std::size_t SW3 = SWConfigBuf3;
// The barcode format bytes start 18 bytes into the first software sub-record, at record byte 50.
constexpr std::size_t BCFormat = SW1 + 18;

// Codabar double symbol in bits 4-5 of BCFormat byte 0: 2 concatenated, 3 photo, 0 neither.
FieldBinding codabarDoubleSymbol()
{
    auto show = [](ConstBytes record, FormState& form) {
        // E.g. byte 0x25 gives 0x25 >> 4 & 3 = 2, so lb_CBConcat is ticked and lb_CBPhoto cleared;
        // bit values 0 and 1 tick neither box.
        const int bits = record[BCFormat] >> 4 & 3;
        form.setValue("lb_CBConcat", bits == 2 ? 1 : 0);
        form.setValue("lb_CBPhoto", bits == 3 ? 1 : 0);
    };
    auto store = [](const FormState& form, Bytes record) {
        // With both boxes ticked, concatenated wins. The mask 0xCF keeps every other bit of the
        // byte: 0xFF with only lb_CBPhoto ticked becomes 0xCF | 0x30 = 0xFF, and with neither box
        // ticked it becomes 0xCF.
        const int bits = form.value("lb_CBConcat") ? 2 : form.value("lb_CBPhoto") ? 3 : 0;
        record[BCFormat] = static_cast<std::uint8_t>((record[BCFormat] & 0xCF) | bits << 4);
    };
    return { { "lb_CBConcat", "lb_CBPhoto" }, show, store };
}

// Lx_25I / Lx_25S: how many of the three lengths lead without a 0, computed when they change.
FieldBinding leadingLengths(const std::string& lengths, std::size_t offset)
{
    // The three names carry suffixes 1 to 3, as addLengths gives them, so the count is bound to
    // the same spins as the length bytes.
    std::vector<std::string> controls { lengths + "1", lengths + "2", lengths + "3" };
    auto store = [=](const FormState& form, Bytes record) {
        int count = 0;
        // Counting stops at the first zero: lengths 8, 0, 12 give 1, and 8, 10, 12 give 3.
        while (count < 3 && form.value(controls[static_cast<std::size_t>(count)]) != 0)
            ++count;
        record[offset] = static_cast<std::uint8_t>(count);
    };
    // The show step does nothing: the count is never displayed, only derived from the spins when
    // they are stored.
    return { controls, [](ConstBytes, FormState&) {}, store };
}

void addLengths(FieldTable& table, const std::string& lengths, std::size_t offset)
{
    // Each code type has three consecutive length bytes; e.g. V_C39Lng2 is byte SW1 + 32, record
    // byte 64.
    for (std::size_t i = 0; i < 3; ++i)
        table.push_back(field::spin(lengths + std::to_string(i + 1), offset + i, Width::Byte, { 0, 255 }));
}

FieldTable makeFields()
{
    FieldTable t;
    // ts_ConfigSet0: hardware (dcFormShow).
    t.push_back(field::blankPadded("bx_DevName", HW, DevNameSize));
    t.push_back(field::list("L_MemSize", HW + 10, { 255, 0, 1 }));
    t.push_back(field::indexList("bx_ComType", HW + 11, 4));
    t.push_back(field::list("bx_BCRType", HW + 12, { 0, 1, 2, 6, 16, 32 }));
    // bx_DspType and bx_DspLight share byte 13, split by the masks 0x3F and 0xC0.
    t.push_back(field::list("bx_DspType", HW + 13, { 0, 1, 2 }, -1, 0x3F));
    t.push_back(field::list("bx_DspLight", HW + 13, { 0, 1, 2, 3 }, -1, 0xC0, 6));
    t.push_back(field::list("bx_DspSize", HW + 14, { 0, 32, 64, 80 }, 0));
    t.push_back(field::indexList("bx_KbdType", HW + 15, 10));
    // The mask 0xF0 confines the keyboard size to the high nibble of its byte.
    t.push_back(field::list("bx_KbdSize", HW + 16, { 0, 1, 2 }, -1, 0xF0, 4));

    // ts_ConfigSet1: serial line, protocol block, time-outs, manual protocol (coFormShow).
    t.push_back(field::indexList("L_Baudrate", SW1 + 46, 7));
    t.push_back(field::indexList("L_Parity", SW1 + 51, 4));
    // The five handshake values are single bits, all inside the mask 0x67; list positions 2 to 4,
    // the PROT entries, are the ones ApplyProtocolBlock treats as protocol.
    t.push_back(field::list("L_Handshake", SW1 + 53, { 1, 2, 4, 32, 64 }, 0, 0x67));
    t.push_back(field::indexList("bx_DspMarker", SW1 + 59, 3));
    t.push_back(field::checkBit("lb_AutoLogCS", SW1 + 60, 0x01));
    t.push_back(field::checkBit("lb_AutoLogMA", SW1 + 60, 0x02));
    // These radio buttons share the auto-login byte with the two check boxes above: bit 0x04 set
    // means lb_CSLogin, clear means lb_CSLogout.
    t.push_back(field::radioPair("lb_CSLogin", 0x04, "lb_CSLogout", 0, SW1 + 60, 0x04));
    t.push_back(field::checkByte("lb_ErrorDisplayed", SW1 + 61));
    t.push_back(field::checkByte("lb_TransByMemory", SW1 + 62));
    t.push_back(field::spin("V_RFBlockLng", SW2 + 7, Width::Byte, { 1, 255 }));
    t.push_back(field::spin("V_RSBlockLng", SW2 + 8, Width::Byte, { 1, 255 }));
    t.push_back(field::checkByte("lb_ScanLeaveClrBuffer", SW2 + 9));
    // The time-outs are 16-bit words stored high byte first and limited to 0..60 on the page.
    t.push_back(field::spin("V_TransTimeout", SW2 + 10, Width::WordBE, { 0, 60 }, 100));
    t.push_back(field::checkByte("lb_ProtCR", SW3 + 5));
    t.push_back(field::spin("V_PollAnswer", SW3 + 6, Width::Byte, { 0, 255 }));
    t.push_back(field::spin("V_HndShkTimeout", SW2 + 2, Width::WordBE, { 0, 60 }, 100));
    t.push_back(field::spin("V_RcvTimeout", SW2 + 4, Width::WordBE, { 0, 60 }, 100));
    t.push_back(field::indexList("bx_ManuelProtocol", SW2 + 14, 3));

    // ts_ConfigSet2: barcode types and options (bdFormShow). The three check-digit output boxes
    // set their bit when clear.
    t.push_back(field::checkBit("lb_C39CheckInc", BCFormat, 0x02, true));
    t.push_back(field::checkBit("lb_C39CheckReq", BCFormat, 0x04));
    t.push_back(field::checkBit("lb_Code39", BCFormat, 0x08));
    // Bits 0x10 and 0x20 of this byte belong to the Codabar binding built above, which is why the
    // check bits jump from 0x08 to 0x40.
    t.push_back(codabarDoubleSymbol());
    t.push_back(field::checkBit("lb_CBStartStopInc", BCFormat, 0x40));
    t.push_back(field::checkBit("lb_Codabar", BCFormat, 0x80));
    t.push_back(field::checkBit("lb_C25ICheckInc", BCFormat + 1, 0x02, true));
    t.push_back(field::checkBit("lb_C25ICheckReq", BCFormat + 1, 0x04));
    t.push_back(field::checkBit("lb_C25Int", BCFormat + 1, 0x08));
    t.push_back(field::checkBit("lb_C25sCheckInc", BCFormat + 1, 0x10, true));
    t.push_back(field::checkBit("lb_C25sCheckReq", BCFormat + 1, 0x20));
    t.push_back(field::checkBit("lb_C25std", BCFormat + 1, 0x40));
    t.push_back(field::checkBit("lb_C25Iata", BCFormat + 1, 0x80));
    t.push_back(field::checkBit("lb_5DigitAdd", BCFormat + 2, 0x01));
    t.push_back(field::checkBit("lb_2DigitAdd", BCFormat + 2, 0x02));
    t.push_back(field::checkBit("lb_EAN13", BCFormat + 2, 0x04));
    t.push_back(field::checkBit("lb_EAN8", BCFormat + 2, 0x08));
    t.push_back(field::checkBit("lb_UPCEtoA", BCFormat + 2, 0x10));
    t.push_back(field::checkBit("lb_UPCE", BCFormat + 2, 0x20));
    t.push_back(field::checkBit("lb_UPCA", BCFormat + 2, 0x80));
    t.push_back(field::checkBit("lb_Code11", BCFormat + 3, 0x01));
    t.push_back(field::checkBit("lb_Code93", BCFormat + 3, 0x04));
    t.push_back(field::checkBit("lb_Code128", BCFormat + 3, 0x10));
    t.push_back(field::checkBit("lb_AddCodesOnly", BCFormat + 3, 0x40));
    t.push_back(field::checkBit("lb_EANCheckDigitInc", BCFormat + 3, 0x80));

    // ts_ConfigSet3: barcode lengths (blFormShow).
    addLengths(t, "V_C25iLng", SW1 + 22);
    addLengths(t, "V_C25sLng", SW1 + 25);
    addLengths(t, "V_C25mLng", SW1 + 28);
    addLengths(t, "V_C39Lng", SW1 + 31);
    addLengths(t, "V_CBLng", SW1 + 34);
    addLengths(t, "V_C128Lng", SW1 + 37);
    addLengths(t, "V_C93Lng", SW1 + 40);
    addLengths(t, "V_C11Lng", SW1 + 43);
    // The count bytes SW1 + 49 and SW1 + 50 are derived from the same spins as the lengths at SW1
    // + 22 and SW1 + 25.
    t.push_back(leadingLengths("V_C25iLng", SW1 + 49));
    t.push_back(leadingLengths("V_C25sLng", SW1 + 50));

    // ts_ConfigSet4: scanner, program, transmission, destination, transfer lock, separators and
    // records (dmFormShow).
    t.push_back(field::spin("V_DecodeLedTime", SW1 + 63, Width::Byte, { 0, 10 }, 1, 255));
    t.push_back(field::checkByte("lb_DecodeRepeat", SW1 + 52));
    t.push_back(field::checkByte("lb_DecodeChar", SW2 + 13));
    t.push_back(field::radioPair("lb_ArtQuantity", 73, "lb_ArtOnly", 64, SW2 + 12));
    t.push_back(field::checkBit("lb_FuncCodes", SW2 + 6, 0x01));
    t.push_back(field::checkBit("lb_StandardCodes", SW2 + 6, 0x02));
    t.push_back(field::radioPair("lb_TransChargeCTS", 0, "lb_TransUserCmd", 1, SW1 + 48));
    t.push_back(field::radioPair("lb_DestMem", 0, "lb_DestCom", 1, SW1 + 47));
    t.push_back(field::checkBit("lb_TransLockXModem", SW1 + 64, 0x01));
    t.push_back(field::checkBit("lb_TransLockLSV2", SW1 + 64, 0x02));
    t.push_back(field::character("V_DecimalSeparator", SW3 + 2));
    // The field separator is one byte edited as hex, which is why FieldSeparatorKey lets only hex
    // digits and control characters through.
    t.push_back(field::hexNumber("V_FieldSeparator", SW3 + 3, 1));
    t.push_back(field::checkByte("lb_QuantityInc", SW1 + 54));
    t.push_back(field::checkByte("lb_HideDelRec", SW1 + 55));
    t.push_back(field::checkByte("lb_EditRec", SW3 + 4));

    // ts_ConfigSet5: beeper, switch-off time, country, language, light time (csFormShow).
    t.push_back(field::spin("V_BeepVolume", SW1 + 57, Width::Byte, { 0, 4 }));
    t.push_back(field::indexList("bx_GoodReadBeep", SW1 + 58, 7));
    t.push_back(field::spin("V_PwrOffTime", SW2 + 0, Width::WordBE, { 10, 9999 }));
    t.push_back(field::indexList("bx_Country", SW1 + 65, 9));
    t.push_back(field::indexList("bx_Language", SW1 + 66, 9));
    t.push_back(field::spin("V_LCDLightTime", SW3 + 0, Width::WordBE, { 0, 9999 }));
    return t;
}

} // namespace

const FieldTable& ConfigRecordFields()
{
    // A function-local static: built on the first call, with the language guaranteeing a single
    // initialization even when first calls run concurrently, and shared by every editor
    // afterwards.
    static const FieldTable fields = makeFields();
    return fields;
}

const std::vector<ListEntries>& ConfigRecordLists()
{
    // Each list's items are in index order; the control names are the ones the field table and the
    // state functions use.
    static const std::vector<ListEntries> lists {
        { "bx_DevName", { "Tarn", "Orb", "Kx80", "Fennic", "Marlow" } },
        { "L_MemSize", { "32 kByte", "128 kByte", "512 kByte" } },
        { "bx_ComType", { "RS-232", "RS-485", "IrDA", "IrDA/P" } },
        { "bx_BCRType", { "kein", "Lesestift", "Scanner", "Scanner/Sensor", "SE-900", "SE-923" } },
        { "bx_DspType", { "kein", "BT 21603", "PSC 929" } },
        { "bx_DspLight", { "kein", "fest ein", "fest aus", "schaltbar" } },
        { "bx_DspSize", { "kein", "2 x 16 Zeichen", "4 x 16 Zeichen", "4 x 20 Zeichen" } },
        { "bx_KbdType",
            { "keine", "xxx000", "xxx001", "xxx002", "xxx004", "xxx005", "xxx006", "xxx007", "xxx008", "xxx009" } },
        { "bx_KbdSize", { "null", "16 Tasten", "32 Tasten" } },
        { "L_Baudrate", { "300", "600", "1200", "2400", "4800", "9600", "19200" } },
        { "L_Parity", { "none", "even", "odd", "mark" } },
        { "L_Handshake", { "RTS/CTS", "XON/XOFF", "PROT/RF", "PROT/RS-485", "PROT/RS-232" } },
        { "bx_DspMarker", { "keine", "Asterix", "Zähler" } },
        { "bx_ManuelProtocol", { "none", "XModem", "LSV-2" } },
        { "bx_GoodReadBeep", { "single", "double", "triple", "quadruple", "SL", "SSL", "LSL" } },
        { "bx_Country",
            { "USA", "Grossbritannien", "Frankreich", "Deutschland", "Italien", "Schweden", "Dänemark/Norwegen",
                "Spanien", "Portugal" } },
        { "bx_Language",
            { "Englisch", "Deutsch", "Französisch", "Holländisch", "Dänisch", "Schwedisch", "Italienisch", "Spanisch",
                "Portugiesisch" } },
    };
    return lists;
}

const std::vector<std::string>& ProtocolBlockControls()
{
    // Four of these controls are also in the caption list, so they are disabled and greyed
    // together.
    static const std::vector<std::string> controls { "bx_DspMarker", "lb_ScanLeaveClrBuffer", "lb_AutoLogCS",
        "lb_AutoLogMA", "lb_CSLogin", "lb_CSLogout", "lb_ErrorDisplayed", "lb_TransByMemory", "V_RFBlockLng",
        "V_RSBlockLng", "V_TransTimeout" };
    return controls;
}

const std::vector<std::string>& ProtocolBlockCaptions()
{
    // lb_ProtCR and V_PollAnswer appear only here, so they are greyed but never disabled by
    // ApplyProtocolBlock.
    static const std::vector<std::string> captions { "lb_Proteckt", "lb_PTDisplay", "lb_PTAutoLogin",
        "lb_PTTransmission", "lb_PTBlockLength", "lb_PTLeave", "lb_PTColdStart", "lb_PTError", "lb_PTTimeout",
        "bx_DspMarker", "V_RFBlockLng", "V_RSBlockLng", "V_TransTimeout", "lb_ProtCR", "V_PollAnswer" };
    return captions;
}

void ApplyProtocolBlock(FormState& form)
{
    // Index 0 (RTS/CTS) and 1 (XON/XOFF) disable the block; 2 to 4, the PROT entries, enable it.
    const bool protocol = form.value("L_Handshake") > 1;
    for (const std::string& control : ProtocolBlockControls())
        form.setEnabled(control, protocol);
    for (const std::string& caption : ProtocolBlockCaptions())
        form.setGreyed(caption, !protocol);
}

void ApplyConfigRecordStates(FormState& form, bool TestMode)
{
    // The seven hardware lists open only in TestMode, while L_MemSize is closed and the device
    // name open in every mode. The protocol block is then set from the handshake already on the
    // page, so the form must be filled first.
    for (const char* list :
        { "bx_BCRType", "bx_ComType", "bx_DspSize", "bx_DspType", "bx_DspLight", "bx_KbdType", "bx_KbdSize" })
        form.setEnabled(list, TestMode);
    form.setEnabled("L_MemSize", false);
    form.setEnabled("bx_DevName", true);
    ApplyProtocolBlock(form);
}

void CodabarDoubleSymbolClicked(FormState& form, const std::string& control)
{
    // Any control other than lb_CBConcat is treated as lb_CBPhoto.
    const std::string other = control == "lb_CBConcat" ? "lb_CBPhoto" : "lb_CBConcat";
    // Ticking one box unticks the other, so after a click the two are exclusive; the start/stop
    // box follows the clicked box's new state.
    if (form.value(control)) {
        form.setValue(other, 0);
        form.setValue("lb_CBStartStopInc", 1);
    } else {
        form.setValue("lb_CBStartStopInc", 0);
    }
}

std::optional<char> FieldSeparatorKey(char typed)
{
    auto c = static_cast<unsigned char>(typed);
    // Only 0x5B..0x7F are shifted: 'a' to 'f' become 'A' to 'F', while 'g' becomes 'G' and is
    // refused; bytes from 0x80 up stay as they are and are refused.
    if (c > 'Z' && c < 0x80)
        c = static_cast<unsigned char>(c - 32);
    const bool hexDigit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    // Control characters below 0x20, such as backspace or tab, pass unchanged.
    if (hexDigit || c < 0x20)
        return static_cast<char>(c);
    return std::nullopt;
}

} // namespace talvix
