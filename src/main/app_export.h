#pragma once
// Marks what the app module's shared library offers its programs.

#include <QtGlobal>

#if defined(TARN_BUILDING_APP)
#define TARN_APP_EXPORT Q_DECL_EXPORT
#else
#define TARN_APP_EXPORT Q_DECL_IMPORT
#endif
