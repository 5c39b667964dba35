#pragma once

#include "terminal/windows/login/frmloginx.h"
#include "terminal/windows/login/loginactions.h"

class TAppDM;

// The login actions of the running program: the data module's login, loading and registration
// connect, and the trading session's registration request.
class TAppDMLoginActions final : public TLoginActions
{
public:
    explicit TAppDMLoginActions(TAppDM &DataModule) : m_dm(DataModule) {}

    bool Login(const QByteArray &CustId, const QString &Password, int UserType, int &Line, int &ServerIndex,
               QString &ErrMsg) override;
    bool LoadSessionData(QString &ErrMsg, const TProgressEvent &OnStart, const TDoneEvent &OnDone,
                         const TProgressEvent &OnStep) override;
    bool ConnectForRegistration(QString &ErrMsg) override;
    bool RegisterAccount(TCustomerItem &Customer, QString &ErrMsg) override;
    void Abandon() override;

private:
    TAppDM &m_dm;
};

// What the login window and its dialogs use, taken from the data module.
TLoginEnv LoginEnvOf(TAppDM &DataModule, TLoginActions &Actions);
// What a dialog uses, taken from the data module.
TDlgEnv DlgEnvOf(TAppDM &DataModule);
