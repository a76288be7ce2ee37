// Test programs that read target words install the command layer's target
// table before the first test, as the vantrel program does at start-up.
#include "commands/TargetTable.h"

namespace {

const bool kTargetTableInstalled = [] {
    vantrel::installTargetTable();
    return true;
}();

}  // namespace
