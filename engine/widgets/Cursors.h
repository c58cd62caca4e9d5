#pragma once
// The cursors of the document view by their identifiers: the standard ones and the document's own
// (rotation, copy-drag, the insert crosses).

#include <QCursor>

QCursor DocumentCursor(int cursor);
