// The chassis names file: read, then written and read back, which must give the same names.
//
// Input: the file's bytes.
#include "NameFile.h"

#include <QtCore/QBuffer>
#include <QtCore/QXmlStreamReader>
#include <cstdlib>

namespace {

QByteArray writeOut(const NameFile::Table &table)
{
    QByteArray bytes;
    QBuffer output(&bytes);
    if (!output.open(QIODevice::WriteOnly) || !NameFile::write(&output, table))
        std::abort();
    return bytes;
}

NameFile::Table readIn(QByteArray bytes)
{
    QBuffer input(&bytes);
    return NameFile::read(&input);
}

// Only characters that XML 1.0 can carry, surrogates in pairs.
bool xmlClean(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!(u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF)
              || (u >= 0xE000 && u <= 0xFFFD)))
            return false;
    }
    return true;
}

} // namespace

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

    // The file the program writes is always a complete document...
    const QByteArray written = writeOut(table);
    QXmlStreamReader check(written);
    while (!check.atEnd())
        check.readNext();
    if (check.hasError())
        std::abort();
    // ...whose names read back as they were, wherever XML could carry them...
    const NameFile::Table back = readIn(written);
    for (auto model = table.cbegin(); model != table.cend(); ++model) {
        for (auto serial = model->cbegin(); serial != model->cend(); ++serial) {
            if (xmlClean(model.key()) && xmlClean(serial.key()) && xmlClean(serial.value())
                && back.value(model.key()).value(serial.key()) != serial.value())
                std::abort();
        }
    }
    // ...and which, read and written again, stays what it is.
    if (readIn(writeOut(back)) != back)
        std::abort();
    return 0;
}
