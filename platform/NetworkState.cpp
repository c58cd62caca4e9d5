/*
 * Asks the system's network information whether the machine is connected, loading a backend that
 * reports reachability when none is loaded yet.
 */
#include "platform/NetworkState.h"

#include <QCoreApplication>
#include <QNetworkInformation>

bool IsInternetConnected()
{
    if (!QCoreApplication::instance()) return true;
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    return QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected;
}
