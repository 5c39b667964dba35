#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class TCustomerItem;

// What the login and registration windows ask of the data module and the trading session: the
// login with its line and server choice, the session loading with its progress, and the
// registration of a practice account. TAppDMLoginActions (appdmloginactions.h) does it with the
// one data module; tests put a scripted stand-in behind the windows.
class TLoginActions
{
public:
    using TProgressEvent = std::function<void(int Value)>;
    using TDoneEvent = std::function<void()>;

    virtual ~TLoginActions() = default;

    // Line in: the user's choice (0 automatic, 1 line A, 2 line B); out: the line used.
    // ServerIndex out: the server used (1 ... 5).
    virtual bool Login(const QByteArray &CustId, const QString &Password, int UserType, int &Line, int &ServerIndex,
                       QString &ErrMsg) = 0;
    // Loads the account in nine steps: OnStart(9), OnStep(1 ... 9), OnDone() at the end.
    virtual bool LoadSessionData(QString &ErrMsg, const TProgressEvent &OnStart, const TDoneEvent &OnDone,
                                 const TProgressEvent &OnStep) = 0;
    // Connects the trading session to the registration server.
    virtual bool ConnectForRegistration(QString &ErrMsg) = 0;
    // Switches the session on and sends the registration; the reply fills Customer.
    virtual bool RegisterAccount(TCustomerItem &Customer, QString &ErrMsg) = 0;
    // Ends the running login or registration at once (the user closed its window): its wait
    // returns unanswered, its connection is closed and nothing it would still get is used. The
    // next Login or ConnectForRegistration starts afresh.
    virtual void Abandon() = 0;
};
