#pragma once
// Texts cross from the core (UTF-8 std::string) to the widgets (QString) only here.

#include <QString>
#include <string>

namespace talvix {

inline QString toQString(const std::string& text)
{
    return QString::fromStdString(text);
}

inline std::string toStdString(const QString& text)
{
    return text.toStdString();
}

} // namespace talvix
