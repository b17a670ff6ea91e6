// A Tarsel-X's XML settings backup restored onto the simulator's demo chassis (see RestoreCheck).
//
// Input: the file's bytes.
#include "RestoreCheck.h"
#include "XmlSerializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkRestore(XmlSerializer(), SearchDevice::TarselX,
                 QByteArray(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
