#pragma once

#include <QString>

// The text a failed save of a chart file shows the user: the file and the system's reason for
// the failure, unknownReason (the text table's "未知错误") only when the system gave none. The
// template and the indicator definitions report through this one text.
QString FileSaveFailureText(const QString &fileName, const QString &reason, const QString &unknownReason);
