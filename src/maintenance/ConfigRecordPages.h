#pragma once
// The six pages of Tfm_Config over the record TConfigBuf: which control shows which field, and
// how the pages present themselves (what is enabled, what is grey) and react to the user.
//
// Pages, in the order they are filled: ts_ConfigSet0 hardware, ts_ConfigSet1 serial line and
// protocol block, ts_ConfigSet2 barcode types, ts_ConfigSet3 barcode lengths, ts_ConfigSet4
// scanner, program, transmission, separators and records, ts_ConfigSet5 beeper, times, country
// and language.

#include <optional>
#include <string>
#include <vector>

#include "maintenance/FieldBindings.h"
#include "maintenance/FormState.h"

namespace talvix {

// Every field of TConfigBuf that a page shows, in page order.
const FieldTable& ConfigRecordFields();

// The entries of the lists, as designed (the language file translates those with a
// translatable name).
struct ListEntries {
    std::string control;
    std::vector<std::string> items;
};
const std::vector<ListEntries>& ConfigRecordLists();

// The hardware lists are open only in TestMode; L_MemSize never; the protocol block follows the
// handshake (below).
void ApplyConfigRecordStates(FormState& form, bool TestMode);

// With a "PROT" handshake (L_Handshake index above 1) the protocol block's controls are enabled
// and its captions black; otherwise disabled and grey. Called whenever L_Handshake changes.
void ApplyProtocolBlock(FormState& form);
const std::vector<std::string>& ProtocolBlockControls();
const std::vector<std::string>& ProtocolBlockCaptions();

// The Codabar double-symbol boxes after the user set control (lb_CBConcat or lb_CBPhoto) to its
// new value: ticking one clears the other and ticks lb_CBStartStopInc, clearing one clears
// lb_CBStartStopInc.
void CodabarDoubleSymbolClicked(FormState& form, const std::string& control);

// A character typed into V_FieldSeparator: a character above "Z" is first shifted by 32; a hex
// digit or a control character passes, anything else is dropped (nothing) and the user is told
// FieldSeparatorRefusal.
inline constexpr const char* FieldSeparatorRefusal = "Nur Hex-Code zulässig!";
std::optional<char> FieldSeparatorKey(char typed);

} // namespace talvix
