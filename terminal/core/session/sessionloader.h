#pragma once

#include <QByteArray>

#include <functional>
#include <vector>

class QObject;

// Progress of the session loading: OnStart gets the number of steps, OnStep the step reached.
using TLoadProgressEvent = std::function<void(QObject *Sender, int Value)>;
// The loading is complete.
using TLoadDoneEvent = std::function<void(QObject *Sender)>;

// One query of the loading; on failure it may put a text into ErrMsg.
struct TLoadStep
{
    const char *Name = "";
    std::function<bool(QByteArray &ErrMsg)> Run;
};

// Runs the loading of an account after the login, with its progress:
//
//     OnStart(N + 1), OnStep(1)
//     query 1 ... query N, each tried up to 3 times; OnStep(k + 1) after query k, k < N
//     Summarise, OnStep(N + 1)
//     Finish, OnDone, a log line "0000000   <ms>"
//
// A query that fails three times ends the loading with False: its last text, or NoReplyText when
// it gave none (the caller shows the text; an empty message box would tell the user nothing).
// OnDone is not called then and the progress stays where it was. Every event may be unassigned.
class TSessionLoader final
{
public:
    static constexpr int Attempts = 3;

    TSessionLoader(QObject *Sender, QByteArray NoReplyText);

    TLoadProgressEvent OnStart;
    TLoadProgressEvent OnStep;
    TLoadDoneEvent OnDone;

    bool Run(const std::vector<TLoadStep> &Queries, const std::function<void()> &Summarise,
             const std::function<void()> &Finish, QByteArray &ErrMsg);

private:
    bool RunStep(const TLoadStep &Step, QByteArray &ErrMsg);

    QObject *m_sender;
    QByteArray m_noReplyText;
};
