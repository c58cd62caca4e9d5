#pragma once
// Our texts are UTF-8 std::strings and string_views; Qt's are QStrings. The one conversion the widget layers
// share.

#include <QString>
#include <string_view>

inline QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
