#pragma once
// Units of the rulers and of the document's measurements shown to the user. The order is stored in settings
// and documents as a number: keep it.

enum TRulerUnit { ruCenti, ruMilli, ruInch, ruPixel, ruNone };
