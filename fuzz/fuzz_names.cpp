// The chassis names file: read, then written and read back, which must give the same names.
//
// Input: the file's bytes.
#include "NameFile.h"

#include <QtCore/QBuffer>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer input(&bytes);
    const NameFile::Table table = NameFile::read(&input);
    for (auto model = table.cbegin(); model != table.cend(); ++model) {
        if (model.key().isEmpty())
            std::abort();
        for (auto serial = model->cbegin(); serial != model->cend(); ++serial) {
            if (serial.key().isEmpty() || serial.value().isEmpty())
                std::abort();
        }
    }

    QByteArray written;
    QBuffer output(&written);
    if (!output.open(QIODevice::WriteOnly) || !NameFile::write(&output, table))
        std::abort();
    output.close();
    QBuffer again(&written);
    if (NameFile::read(&again) != table)
        std::abort();
    return 0;
}
