#pragma once

// A program folder and a scripted set of login actions for the login and registration windows.
#include "public/gbktext.h"
#include "public/softdistribution.h"
#include "terminal/core/config/clientconfig.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/records/customer.h"
#include "terminal/windows/login/frmloginx.h"
#include "terminal/windows/login/loginactions.h"
#include "tests/support/tempdir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vlmtest {

// What the windows asked for, and what they get back.
class ScriptedLoginActions final : public TLoginActions
{
public:
    struct LoginCall
    {
        QByteArray custId;
        QString password;
        int userType = -1;
        int line = -1;
        int server = -1;
    };

    // Login
    bool loginOk = true;
    int lineUsed = 2;
    int serverUsed = 3;
    QString loginError = QStringLiteral("帐号或密码错误，登录失败.");
    // Loading
    bool loadOk = true;
    QString loadError = QStringLiteral("网络连接无效或操作超时网络连接无效或操作超时");
    int steps = 9;
    std::function<void(int)> duringStep; // called after each OnStep
    // Registration
    bool connectOk = true;
    QString connectError = QStringLiteral("网络连接无效或操作超时网络连接无效或操作超时");
    bool registerOk = true;
    QByteArray newId = "D123456";
    // Pumps events this long inside RegisterAccount, as the waiting request does.
    int registerWaitMs = 0;
    // Pumps events this long inside Login, as a waiting request does.
    int loginWaitMs = 0;
    std::function<void()> duringLogin;

    QList<LoginCall> logins;
    int abandons = 0;
    int loads = 0;
    int connects = 0;
    QList<TCustomerItem> registrations;

    bool Login(const QByteArray &CustId, const QString &Password, int UserType, int &Line, int &ServerIndex,
               QString &ErrMsg) override
    {
        logins.append({CustId, Password, UserType, Line, ServerIndex});
        m_abandoned = false;
        if (duringLogin)
            duringLogin();
        wait(loginWaitMs);
        if (m_abandoned) {
            ErrMsg = connectError;
            return false;
        }
        if (!loginOk) {
            ErrMsg = loginError;
            return false;
        }
        Line = lineUsed;
        ServerIndex = serverUsed;
        return true;
    }

private:
    bool m_abandoned = false;

public:
    bool LoadSessionData(QString &ErrMsg, const TProgressEvent &OnStart, const TDoneEvent &OnDone,
                         const TProgressEvent &OnStep) override
    {
        ++loads;
        if (OnStart)
            OnStart(steps);
        for (int i = 1; i <= steps; ++i) {
            if (!loadOk && i == 5) {
                ErrMsg = loadError;
                return false;
            }
            if (OnStep)
                OnStep(i);
            if (duringStep)
                duringStep(i);
        }
        if (OnDone)
            OnDone();
        return loadOk;
    }

    bool ConnectForRegistration(QString &ErrMsg) override
    {
        m_abandoned = false;
        ++connects;
        if (!connectOk)
            ErrMsg = connectError;
        return connectOk;
    }

    bool RegisterAccount(TCustomerItem &Customer, QString &ErrMsg) override
    {
        registrations.append(Customer);
        wait(registerWaitMs);
        if (m_abandoned || !registerOk) {
            ErrMsg = QStringLiteral("新建账户重复.");
            return false;
        }
        Customer.CustId = newId;
        return true;
    }

    void Abandon() override
    {
        ++abandons;
        m_abandoned = true;
    }

    // Pumps events like a waiting request, until the time is up or the request is given up.
    void wait(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!m_abandoned && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

// A program folder with a distribution, a configuration and a text table.
class LoginFolder
{
public:
    LoginFolder() : config(dir.path(), dir.file("user.key"))
    {
        distribution.SoftName = ToGbk(QStringLiteral("维尔莫拉交易终端"));
        distribution.CompHomepage = "www.example.com";
        distribution.TradeHostName = ToGbk(QStringLiteral("模拟服务器"));
        distribution.TradeHostName2 = ToGbk(QStringLiteral("实盘服务器"));
        distribution.UserRegType = 0;
    }

    TLoginEnv env()
    {
        TLoginEnv e;
        e.Distribution = &distribution;
        e.Config = &config;
        e.Resources = &resources;
        e.Actions = &actions;
        e.ProgramFolder = dir.path();
        e.DialogEnv.Resources = &resources;
        e.DialogEnv.ProgramFolder = dir.path();
        return e;
    }

    void writeFile(const QString &name, const QByteArray &bytes) const { vlmtest::WriteFile(dir.file(name), bytes); }

    // The configuration as the next start reads it.
    std::unique_ptr<TClientConfig> reloaded() const
    {
        auto c = std::make_unique<TClientConfig>(dir.path(), dir.file("user.key"));
        c->Load();
        return c;
    }

    ScratchDir dir;
    TSoftDistribution distribution;
    TClientConfig config;
    TSYSResources resources;
    ScriptedLoginActions actions;
};

} // namespace vlmtest
