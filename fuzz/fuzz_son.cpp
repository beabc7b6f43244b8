// Feeds arbitrary bytes to the tag-tree file reader and to the readable-text reader. Both must return false on
// bad input, leave the document empty, and never crash, hang or grow without bound.
#include "TZelSon.h"
#include "TZelSonText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    TZelSon son;
    if (son.LoadFromData(bytes)) {
        // Whatever loads must save and load back to the same tree.
        TZelSon again;
        if (!again.LoadFromData(son.SaveToData()) || !again.Root()->IsEqual(*son.Root()))
            std::abort();
    } else if (son.Root()->Count() != 0 || !son.Root()->Name().isEmpty()) {
        std::abort();
    }
    TZelSon text;
    if (TZelSonText::FromText(QString::fromUtf8(bytes), text)) {
        TZelSon again;
        if (!TZelSonText::FromText(TZelSonText::ToText(*text.Root()), again) || !again.Root()->IsEqual(*text.Root()))
            std::abort();
    }
    return 0;
}
