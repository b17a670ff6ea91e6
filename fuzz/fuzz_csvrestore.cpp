// A Tarsel's CSV settings backup restored onto the simulator's demo chassis (see RestoreCheck).
//
// Input: the file's bytes.
#include "CsvSerializer.h"
#include "RestoreCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkRestore(CsvSerializer(), SearchDevice::Tarsel,
                 QByteArray(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
