// Placeholder until the hand-over file writer lands: writes nothing.
#include "HandoverFile.h"

bool WriteDemoHandoverFile(const std::string&) { return true; }
