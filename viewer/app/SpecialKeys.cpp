// The special keys' meta-object (moc output for the namespace) is built with this unit.
#include "viewer/app/SpecialKeys.h"
