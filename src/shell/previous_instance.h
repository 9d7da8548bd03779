// The single-instance guarantee: a named mutex marks the running instance.
#pragma once

#include "platform.h"

// Makes this process the only instance, or brings the earlier instance's window forward.
// `found` ends as 1 when an earlier instance was brought forward, else 0.
HRESULT CheckPreviousInstance(LPCWSTR className, LPCWSTR title, LONG* found);
