/*
 * Enters a COM apartment and leaves it only if entering succeeded.
 */
#include "win_com.h"

#include <objbase.h>

TarnComApartment::TarnComApartment()
{
    m_initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

TarnComApartment::~TarnComApartment()
{
    if (m_initialised)
        CoUninitialize();
}
