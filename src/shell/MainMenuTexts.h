#pragma once
// The captions and hints of the main window's menu and speed buttons, from the catalogue.
//
// The table names each control, the catalogue keys of its caption and hint (empty when it has
// none) and its German design text. Captioning looks every key up with the default "unnown", so
// a key missing from the language file is plain to see; the GUI applies the result by name. The
// station window's table has the same shape.

#include <functional>
#include <string>
#include <vector>

#include "shell/TextCatalogue.h"

namespace talvix {

struct ControlKeys {
    const char* name;
    const char* captionKey; // "" for the speed buttons, which show a glyph only
    const char* hintKey; // "" when the control has no hint
    const char* designText; // the caption of a menu item, the hint of a speed button
};

const std::vector<ControlKeys>& MainWindowControls();

struct ControlCaption {
    std::string name;
    std::string caption; // empty when the control has no caption key
    std::string hint; // empty when the control has no hint key
};

// GetText(key, "unnown") of the catalogue the window reads.
using CaptionLookup = std::function<std::string(const std::string& key)>;

// One lookup per key, in the order of the table.
std::vector<ControlCaption> CaptionControls(const std::vector<ControlKeys>& controls, const CaptionLookup& GetText);

std::vector<ControlCaption> CaptionMainWindow(const TextCatalogue& TextList);

} // namespace talvix
