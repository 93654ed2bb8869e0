#pragma once
// A text of the catalogue by key, with the caller's default: the main window's GetText as
// engines and dialogs below the shell are handed it.

#include <functional>
#include <string>

namespace talvix {

using TextLookup = std::function<std::string(const std::string& Ident, const std::string& Default)>;

} // namespace talvix

namespace talvix {

// A catalogue text with "%s" in it, filled with value; a text without "%s" gets value appended,
// so a translation that forgot the placeholder still names it.
inline std::string FillPlaceholder(std::string text, const std::string& value)
{
    const std::size_t at = text.find("%s");
    return at == std::string::npos ? text + " " + value : text.replace(at, 2, value);
}

} // namespace talvix
