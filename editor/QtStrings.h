#pragma once
// Our texts are UTF-8 std::strings and string_views; Qt's are QStrings. The one conversion each way the
// widget layers share.

#include <QString>
#include <string>
#include <string_view>

inline QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStd(const QString& text)
{
    return text.toUtf8().toStdString();
}
