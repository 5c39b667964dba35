/*
 * Writes the message to Qt's warning output without added quotes.
 */
#include "terminal/charts/data/datalog.h"

#include <QDebug>

void DataLog(const QString &message)
{
    qWarning().noquote() << message;
}
