// make-demo-suite [--handover] DIR: writes the demo suite folder (placeholder until the writers land).
#include "HandoverFile.h"

int main() { return 0; }
