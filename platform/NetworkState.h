#pragma once
// Whether the machine has a network connection, as the system's network information reports it.

// False only when the system reports no connection at all; True when it reports one of any reach (a local
// network counts, as the content requests find out the rest) and when it cannot tell, for instance without a
// network manager or without an application object.
bool IsInternetConnected();
