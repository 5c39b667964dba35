/*
 * Passes the login window's requests on to the data module and its trading session, converting
 * between QString and the GBK bytes used there. Every request hands back a success flag and sets
 * ErrMsg whether it succeeded or not. The two functions at the end fill environments with pointers
 * into the data module, which therefore has to outlive them.
 */
#include "terminal/windows/login/appdmloginactions.h"

#include "public/gbktext.h"
#include "terminal/core/net/ipclienttrading.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"

bool TAppDMLoginActions::Login(const QByteArray &CustId, const QString &Password, int UserType, int &Line,
                               int &ServerIndex, QString &ErrMsg)
{
    // Comes before the login, so a client that Abandon was called on is resumed before it is used
    // again.
    m_dm.Trading().IPClient()->Resume();
    QByteArray error;
    // Account types other than practice and live send nothing and fail in the data module.
    const quint8 type = (UserType >= 0 && UserType <= 255) ? quint8(UserType) : quint8(255);
    // Without the range check the cast would wrap, and a type of 257 would arrive as 1 instead of
    // 255.
    const bool ok = m_dm.Login(CustId, ToGbk(Password), type, Line, ServerIndex, error);
    ErrMsg = FromGbk(error);
    return ok;
}

bool TAppDMLoginActions::LoadSessionData(QString &ErrMsg, const TProgressEvent &OnStart, const TDoneEvent &OnDone,
                                         const TProgressEvent &OnStep)
{
    QByteArray error;
    // The wrappers drop the sender argument and hold copies of the callbacks. Each tests its
    // callback first, so the caller may leave any of them empty.
    const bool ok = m_dm.LoadSessionData(
        error,
        [OnStart](QObject *, int value) {
            if (OnStart)
                OnStart(value);
        },
        [OnDone](QObject *) {
            if (OnDone)
                OnDone();
        },
        [OnStep](QObject *, int value) {
            if (OnStep)
                OnStep(value);
        });
    ErrMsg = FromGbk(error);
    return ok;
}

bool TAppDMLoginActions::ConnectForRegistration(QString &ErrMsg)
{
    m_dm.Trading().IPClient()->Resume();
    QByteArray error;
    const bool ok = m_dm.ConnectForRegistration(error);
    ErrMsg = FromGbk(error);
    return ok;
}

bool TAppDMLoginActions::RegisterAccount(TCustomerItem &Customer, QString &ErrMsg)
{
    TClientTrading &session = m_dm.Trading();
    // The session is switched to active before the request is made on it.
    session.SetActive(true);
    QByteArray error;
    const bool ok = session.RegisterAccount(Customer, error);
    ErrMsg = FromGbk(error);
    return ok;
}

void TAppDMLoginActions::Abandon()
{
    m_dm.Trading().IPClient()->Abandon();
}

TDlgEnv DlgEnvOf(TAppDM &DataModule)
{
    TDlgEnv env;
    env.Resources = &DataModule.Resources();
    env.TickStore = &DataModule.TickContainer();
    env.Products = &DataModule.Products();
    env.Customer = &DataModule.Customer();
    env.Session = &DataModule.Trading();
    env.ProgramFolder = DataModule.Folder();
    return env;
}

TLoginEnv LoginEnvOf(TAppDM &DataModule, TLoginActions &Actions)
{
    TLoginEnv env;
    env.Distribution = &DataModule.Distribution();
    env.Config = &DataModule.Config();
    env.Resources = &DataModule.Resources();
    env.Actions = &Actions;
    env.ProgramFolder = DataModule.Folder();
    // Built from the same data module, so the login window and its dialogs share one text table
    // and program folder.
    env.DialogEnv = DlgEnvOf(DataModule);
    return env;
}
