#pragma once
// Where the core's texts become QString and back. Texts are UTF-8; what a terminal sent may be
// Windows-1252, so shown texts pass through ToUtf8, which leaves valid UTF-8 as it is. File
// names are bytes in the file system's encoding.

#include <QFile>
#include <QString>

#include <string>

#include "platform/Windows1252.h"

namespace talvix {

inline QString toQString(const std::string& text)
{
    return QString::fromStdString(ToUtf8(text));
}

inline std::string fromQString(const QString& text)
{
    return text.toStdString();
}

inline std::string fileNameBytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

inline QString fileNameText(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace talvix
