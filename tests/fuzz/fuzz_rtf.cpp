// libs: vlm_public Qt6::Gui
// sources: terminal/windows/login/rtfreader.cpp
// The agreement text ("confirm.rtf") from the installation: any bytes are read into a document
// without fault, the document stays within what is shown, and every paragraph read is in it.
#include "terminal/windows/login/rtfreader.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    vlmfuzz::Quiet();
    vlmfuzz::WriteSeeds([] {
        return std::vector<QByteArray>{
            "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 \\'cb\\'ce\\'cc\\'e5;}}\\f0 \\'c8\\'eb\\'ca\\'d0 {\\b bold}\\par "
            "second}",
            "{\\rtf1 \\u20837?\\uc2\\u24066??\\i it\\i0\\ul under\\ulnone\\tab x\\line y\\~z\\{\\}\\\\}",
            "{\\rtf1{\\*\\generator x;}{\\info{\\title t}}{\\pict 0123}\\b a\\b0 a\\b a\\b0 a}",
        };
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 262144)
        return 0;
    const TRtfText text = TRtfReader::Parse(vlmfuzz::Bytes(data, size));
    QTextDocument doc;
    TRtfReader::ToDocument(text, doc);
    vlmfuzz::Check(doc.characterCount() <= TRtfReader::MaxShownChars + 16, "more shown than the cap");
    // Every paragraph read is there (within the cap).
    if (doc.characterCount() < TRtfReader::MaxShownChars)
        vlmfuzz::Check(doc.blockCount() >= std::max<qsizetype>(1, text.Paragraphs.size()), "a paragraph lost");
    return 0;
}
