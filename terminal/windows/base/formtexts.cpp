/*
 * Looks up window texts in a GBK table: names pass as bytes, while defaults are converted to GBK
 * and results back to QString.
 */
#include "terminal/windows/base/formtexts.h"

#include "public/gbktext.h"
#include "terminal/core/config/sysresources.h"

#include <utility>

TFormTexts::TFormTexts(TSYSResources *Resources, QByteArray ClassId)
    : m_resources(Resources)
    , m_classId(std::move(ClassId))
{
}

QString TFormTexts::Get(const QByteArray &Name, const QString &Default) const
{
    if (!m_resources)
        return Default;
    return FromGbk(m_resources->GetResource(m_classId, Name, ToGbk(Default)));
}

QString TFormTexts::Format(const QByteArray &Name, const QString &Default, const TextArgs &Args) const
{
    const QByteArray fallback = ToGbk(Default);
    // With no table the default serves as both the format and its fallback, so the arguments are
    // still filled in.
    if (!m_resources)
        return FromGbk(TextFormat::format(fallback, fallback, Args));
    return FromGbk(m_resources->FormatResource(m_classId, Name, fallback, Args));
}
