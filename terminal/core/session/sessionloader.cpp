/*
 * Runs the loading queries one after another, then the summary and the finish, and reports
 * progress between them. Run stops at the first query that RunStep cannot complete, so each query
 * can rely on the earlier ones having succeeded.
 */
#include "terminal/core/session/sessionloader.h"

#include "public/log.h"

#include <QElapsedTimer>

TSessionLoader::TSessionLoader(QObject *Sender, QByteArray NoReplyText)
    : m_sender(Sender)
    , m_noReplyText(std::move(NoReplyText))
{
}

bool TSessionLoader::Run(const std::vector<TLoadStep> &Queries, const std::function<void()> &Summarise,
                         const std::function<void()> &Finish, QByteArray &ErrMsg)
{
    QElapsedTimer clock;
    clock.start();
    // The extra step is the summary: 4 queries give a total of 5.
    const int total = int(Queries.size()) + 1;
    if (OnStart)
        OnStart(m_sender, total);
    if (OnStep)
        OnStep(m_sender, 1);

    for (size_t i = 0; i < Queries.size(); ++i) {
        if (!RunStep(Queries[i], ErrMsg))
            return false;
        // The last query reports no step, because the next number is the total, due only after
        // Summarise. With 4 queries, steps 2 to 4 are reported here.
        if (i + 1 < Queries.size() && OnStep)
            OnStep(m_sender, int(i) + 2);
    }
    if (Summarise)
        Summarise();
    if (OnStep)
        OnStep(m_sender, total);
    if (Finish)
        Finish();
    if (OnDone)
        OnDone(m_sender);
    LogFmt("0000000   %d", clock.elapsed());
    return true;
}

bool TSessionLoader::RunStep(const TLoadStep &Step, QByteArray &ErrMsg)
{
    QByteArray text;
    for (int attempt = 1; attempt <= Attempts; ++attempt) {
        // Cleared so that a text from an earlier attempt is not taken for the last one's.
        text.clear();
        if (Step.Run(text))
            return true;
        LogFmt("Session loading: %s failed (attempt %d of %d)", Step.Name, attempt, Attempts);
    }
    ErrMsg = text.isEmpty() ? m_noReplyText : text;
    return false;
}
