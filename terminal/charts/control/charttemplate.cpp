#include "terminal/charts/control/charttemplate.h"

#include "public/log.h"
#include "public/savefile.h"
#include "public/tools.h"

#include <QFile>

namespace {

// A template is a few names; anything much larger is not one.
constexpr qint64 MaxTemplateSize = 1 << 20;

} // namespace

QString ChartTemplateFileName()
{
    return GetAppFolder() + QStringLiteral("/chartind.dat");
}

bool SaveChartTemplate(const QString &fileName, const QList<QByteArray> &names, QString *error)
{
    QByteArray data;
    for (const QByteArray &name : names)
        data += name + "\r\n";
    return SaveFileContents(fileName, data, error);
}

QList<QByteArray> ReadChartTemplate(const QString &fileName)
{
    QFile file(fileName);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.read(MaxTemplateSize + 1);
    if (data.size() > MaxTemplateSize) {
        // Only whole lines count: the name the cap cuts through is left out with the rest.
        data.truncate(MaxTemplateSize);
        data.truncate(data.lastIndexOf('\n') + 1);
        Log(QStringLiteral("Chart template %1 is larger than %2 bytes: only the names in its first %2 bytes are read")
                .arg(fileName)
                .arg(MaxTemplateSize));
    }
    QList<QByteArray> names;
    if (!data.isEmpty()) {
        names = data.split('\n');
        if (names.last().isEmpty())
            names.removeLast();
        for (QByteArray &name : names) {
            if (name.endsWith('\r'))
                name.chop(1);
        }
    }
    if (names.isEmpty())
        names.append("MA");
    return names;
}
