#pragma once
// What Kestrel's tests share: one application object for the whole run (KestrelTestSupport.cpp) and the
// server modules built beside the tests.

#include <QString>

inline QString ServerModule(const char* flavour)
{
    return QStringLiteral(KESTREL_SERVER_DIR "/server_%1.so").arg(QLatin1String(flavour));
}
