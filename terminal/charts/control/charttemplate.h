#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The chart template: the names of the indicators a chart shows, one a line (GBK, each line
// ended by CR LF), kept as "chartind.dat" in the program folder. Every chart opened later
// starts with these indicators.

QString ChartTemplateFileName();

// Writes the names over the file through a temporary file, so a failed write keeps the old
// one. False with the reason in *error when the file could not be written.
bool SaveChartTemplate(const QString &fileName, const QList<QByteArray> &names, QString *error = nullptr);

// The names in the file; lines ended by LF alone are read too. A missing or empty file gives
// "MA". Only the first MiB is read (whole lines), and a larger file is logged.
QList<QByteArray> ReadChartTemplate(const QString &fileName);
