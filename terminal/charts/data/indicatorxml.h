#pragma once

#include <QByteArray>
#include <QString>

class TIndicators;

// The XML object storage of "Chart.ind":
//
//   <StyleSheets>
//     <ChartIndicators>
//       <TIndicator>
//         <GroupName>..</GroupName> <SName>..</SName> <STitle>..</STitle> <MainWin>True</MainWin>
//         <SProgram>..</SProgram> <Remark>..</Remark>
//         <Parameters>(TIndParas)<TIndPara><SName>..</SName>..</TIndPara></Parameters>
//         <Serieses>(TIndSeries)<TIndSerie>..</TIndSerie></Serieses>
//       </TIndicator>
//     </ChartIndicators>
//   </StyleSheets>
//
// Empty strings have no element; MainWin, Parameters and Serieses are always written. Texts are
// written as real UTF-8 with LF line ends and read back as GBK with CR LF. Older files declare
// UTF-8 but hold GBK bytes: a file that is not valid UTF-8 as a whole is decoded as GBK.
class TIndicatorXml final
{
public:
    // Files larger than this are refused as corrupt; real files hold a few hundred kilobytes.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    struct LoadResult
    {
        bool found = false; // the document held "ChartIndicators"; the list was replaced
        bool ok = true;     // the document was read without an error
        QString error;      // parser or file error with its line and column
    };

    // Reads a document. When "ChartIndicators" is found the list is replaced by the definitions
    // read from it; a definition cut short by an error is left out, those before it are kept.
    // Parameters and series without a name are dropped.
    static LoadResult Read(const QByteArray &document, TIndicators &list);
    static QByteArray Write(const TIndicators &list);

    // Reads the file into the list (a missing file changes nothing and is not an error).
    // Problems are logged with the file name.
    static bool LoadFile(const QString &fileName, TIndicators &list);
    // Writes the file through a temporary file that is renamed over the old one. False with the
    // system's reason in *error when the file could not be written.
    static bool SaveFile(const QString &fileName, const TIndicators &list, QString *error = nullptr);

    // Text conversions between the 8-bit record strings and the file's UTF-8 text.
    static QString ToFileText(const QByteArray &gbk);
    static QByteArray FromFileText(const QString &text);
};
