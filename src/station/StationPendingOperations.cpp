// Entry points of automatic upload and configuration transfer, as the tick, the status evaluation
// and the transfer ends call them. Their modules are not part of the engine core; until they are
// in, these entry points have no effect.
#include "station/TMDIChild.h"

namespace talvix {

void TMDIChild::StartAutoUpload() { }

void TMDIChild::ReadConfig() { }

void TMDIChild::WriteConfig() { }

void TMDIChild::ShowConfigForm() { }

} // namespace talvix
