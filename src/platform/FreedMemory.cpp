#include "platform/FreedMemory.h"

#include <malloc.h>

namespace platform {

void keepFreedMemoryForReuse()
{
    constexpr int KeptBytes = 256 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, KeptBytes);
}

} // namespace platform
