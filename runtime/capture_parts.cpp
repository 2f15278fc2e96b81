#include "runtime/capture_parts.h"
