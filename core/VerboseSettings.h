// The verbose settings live with the platform layer, below every library that reads them.
#pragma once

#include "platform/VerboseSettings.h"
