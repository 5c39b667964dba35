#pragma once

#include "terminal/core/config/textformat.h"

#include <QByteArray>
#include <QString>

class TSYSResources;

// The texts a window writes at run time (result texts, messages, headings), looked up in the
// text table under one class id: the form's name, or empty for shared texts. A missing entry is
// added with the built-in text; without a table the built-in text is used as it stands.
class TFormTexts final
{
public:
    TFormTexts() = default;
    TFormTexts(TSYSResources *Resources, QByteArray ClassId);

    QString Get(const QByteArray &Name, const QString &Default) const;
    // The text filled with Args through the safe formatter; Default is the fallback format.
    QString Format(const QByteArray &Name, const QString &Default, const TextArgs &Args) const;

private:
    TSYSResources *m_resources = nullptr;
    QByteArray m_classId;
};
